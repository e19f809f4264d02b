#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>

#include <functional>

// Signing out without losing what has not reached the cloud: waits for a
// transfer that is running, tries an upload when something is unsent, and
// asks (through `confirmDiscard`, which the screen supplies) before
// discarding what still is; then wipes the local record and ends the
// session (locally even when offline). Returns false when the teacher chose
// to stay or `context` went away before the record was wiped. A failing
// wipe throws (PreferenceStoreError) and nothing after it runs.
class SignOutService {
public:
    SignOutService() = delete;

    // Answers true to discard the unsent changes and sign out.
    using ConfirmDiscard = std::function<QCoro::Task<bool>()>;

    static QCoro::Task<bool> signOutSafely(QPointer<QObject> context, ConfirmDiscard confirmDiscard);

    // The first half of signOutSafely, for any step that could lose what
    // has not reached the cloud (linking another account as well): waits
    // for a running transfer, uploads when something is unsent, and when
    // that leaves something unsent asks `confirmDiscard`. True to go on
    // (nothing unsent, or the teacher accepted the loss), with no transfer
    // running; false to stop, also when `context` went away meanwhile.
    static QCoro::Task<bool> secureUnsentChanges(QPointer<QObject> context, ConfirmDiscard confirmDiscard);
};
