#include "services/sign_out_service.h"

#include "services/account_service.h"
#include "services/preferences_service.h"
#include "services/sync_service.h"

QCoro::Task<bool> SignOutService::secureUnsentChanges(QPointer<QObject> context,
                                                      ConfirmDiscard confirmDiscard) {
    // A download still writing keys would bring the record back after a
    // wipe, and an upload would send it under a session that is ending.
    co_await SyncService::waitUntilIdle();
    if (SyncService::hasUnsentChanges()) {
        const bool uploaded = co_await SyncService::uploadLocalData();
        if (!context)
            co_return false;
        if (!uploaded || SyncService::hasUnsentChanges()) {
            bool discard = false;
            if (confirmDiscard) {
                auto ask = confirmDiscard();
                discard = co_await std::move(ask);
            }
            if (!discard || !context)
                co_return false;
            co_await SyncService::waitUntilIdle();
        }
    }
    co_return bool(context);
}

QCoro::Task<bool> SignOutService::signOutSafely(QPointer<QObject> context, ConfirmDiscard confirmDiscard) {
    auto secure = secureUnsentChanges(context, std::move(confirmDiscard));
    if (!co_await std::move(secure) || !context)
        co_return false;
    PreferencesService::clearAllUserData();
    // Ends the session here at once, whether or not the service answers.
    auto signOut = AccountService::signOut();
    co_await std::move(signOut);
    co_return true;
}
