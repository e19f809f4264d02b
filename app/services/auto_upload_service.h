#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

// The automatic upload of the class record: every ten minutes while it
// exists, and whenever the application is paused or hidden. Each time it
// reads the automatic-upload setting and, when it is on, asks the sync
// service for an upload of what changed; the sync busy flag keeps two
// uploads from overlapping. The dashboard owns one, so the timer lives
// exactly as long as the dashboard.
//
// The platform reports no hidden application on Linux; whoever watches
// the main window reports its minimising and hiding as the window being
// away, which counts as hidden.
class AutoUploadService : public QObject {
    Q_OBJECT
public:
    static constexpr int intervalMs = 600 * 1000;

    enum class Lifecycle { resumed, inactive, hidden, paused };

    explicit AutoUploadService(QObject* parent = nullptr);

    QTimer* timer() const { return m_timer; }

    // Paused and hidden ask for the upload; the other states do not.
    void onLifecycleChanged(Lifecycle state);
    // The application's state as the platform reports it.
    void onApplicationStateChanged(Qt::ApplicationState state);
    // The main window minimised or hidden (true) or back (false). Minimising
    // can bring both a state change and a hide: only the first report of
    // an away window asks for the upload.
    void setWindowAway(bool away);
    bool isWindowAway() const { return m_windowAway; }
    // Another window is followed from now on: its state as it is asks for
    // nothing.
    void resetWindowAway(bool away) { m_windowAway = away; }
    // The window closes. Its hiding asked for the upload already, unless it
    // was away before (minimised, and that upload failed or came before a
    // change): the upload still owed goes now, so that the end can wait for
    // it. Nothing owed asks for nothing.
    // A transfer that runs is not enough: one that began while the window
    // was on the screen (a manual upload, the start gate's, a tick's, a
    // download) read each list when its turn came, and a change saved after
    // that is still owed. Then the answer is true, and the caller calls
    // again once the sync is idle, when the owed upload can go. A transfer
    // this service began with the window away read everything the teacher
    // saved, so it owes nothing more.
    bool onWindowClosing();

    static Lifecycle lifecycleOf(Qt::ApplicationState state);

signals:
    // A tick or a state change asked for an upload; it runs when the
    // setting is on.
    void uploadAsked();

private:
    void askForUpload();
    static QCoro::Task<void> upload(QPointer<AutoUploadService> self);

    QTimer* m_timer = nullptr;
    bool m_windowAway = false;
    // An upload this service began while the window was away is running.
    bool m_awayUploadRunning = false;
};
