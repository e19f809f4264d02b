#pragma once

#include <QCborMap>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace plumaris::engine {
class BinaryMessenger;
class PluginRegistrar;
} // namespace plumaris::engine

namespace plumaris::plugins {

// Host half of the window management: acts on the top-level window of
// `anchor` (the engine's view), looked up at every call, so the plug-in may
// be registered before the view sits in its window.
class WindowManagerHost : public QObject {
    Q_OBJECT
public:
    WindowManagerHost(engine::BinaryMessenger* messenger, QWidget* anchor, QObject* parent = nullptr);
    ~WindowManagerHost() override;

    static void registerWith(engine::PluginRegistrar* registrar);

    // Applies waitUntilReadyToShow's options in their fixed order. Returns
    // an error text for options it cannot read (and applies none then).
    static QString applyOptions(QWidget* window, const QCborMap& options);
    // Shows the window now, or when the first screen appears if there is
    // none yet.
    static void showWindow(QWidget* window);
    // Centres the window on the available area of its screen.
    static void centerWindow(QWidget* window);

private:
    QWidget* window() const;

    engine::BinaryMessenger* m_messenger;
    QPointer<QWidget> m_anchor;
};

} // namespace plumaris::plugins
