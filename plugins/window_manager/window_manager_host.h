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
//
// Once the library asks for it (setPreventClose), a close of the window
// hides it and asks the library first; the program ends when the library
// answers. The window is hidden, not destroyed: it owns the engine and the
// channels the library still needs to finish.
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

    // Whether a close is waiting for the library's answer.
    bool isClosing() const { return m_closing; }

signals:
    // The library answered a close: the program ends now.
    void ending();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window() const;
    void setPreventClose(QWidget* window, bool prevent);
    void askTheLibraryToClose(QWidget* window);
    void end();

    engine::BinaryMessenger* m_messenger;
    QPointer<QWidget> m_anchor;
    // The window whose closes are held, while setPreventClose is on.
    QPointer<QWidget> m_heldWindow;
    bool m_closing = false;
    bool m_ending = false;
    // Tells the answer to this close from a late one to a close called off.
    quint64 m_closeCount = 0;
};

} // namespace plumaris::plugins
