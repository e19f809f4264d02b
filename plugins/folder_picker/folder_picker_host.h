#pragma once

#include <QObject>
#include <QPointer>

#include <QFileDialog>
class QWidget;

namespace plumaris::engine {
class BinaryMessenger;
class PluginRegistrar;
} // namespace plumaris::engine

namespace plumaris::plugins {

// Host half of the folder picker: the platform's folder dialog (a sheet on
// macOS, Qt's own dialog where the platform has none), window-modal over
// the window of `anchor`. The dialog is opened, not run in a nested event
// loop, and the call is answered when it closes.
class FolderPickerHost : public QObject {
    Q_OBJECT
public:
    FolderPickerHost(engine::BinaryMessenger* messenger, QWidget* anchor, QObject* parent = nullptr);
    ~FolderPickerHost() override;

    static void registerWith(engine::PluginRegistrar* registrar);

    // The dialog while it is open; for tests.
    QFileDialog* dialog() const { return m_dialog; }

private:
    engine::BinaryMessenger* m_messenger;
    QPointer<QWidget> m_anchor;
    QPointer<QFileDialog> m_dialog;
};

} // namespace plumaris::plugins
