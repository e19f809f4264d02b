/*
 * Three clearing steps for the storage dialog. Each either forwards to the service that owns the
 * keys or removes keys directly from the preference store.
 */
#include "services/storage_actions.h"

#include "plugins/preference_store/preference_store_client.h"
#include "providers/theme_provider.h"
#include "services/platform.h"
#include "services/preferences_service.h"
#include "services/videoteca_service.h"

#include <QStringList>

namespace StorageActions {

QCoro::Task<void> clearVideoCache() {
    // The video library's service owns its cache keys.
    auto task = VideotecaService::clearCache();
    co_await std::move(task);
}

void resetAppPreferences() {
    auto& store = Platform::preferences();
    // Keys are removed rather than set, so each reader falls back to its own default.
    store.remove(ThemeProvider::preferenceKey);
    store.remove(PreferencesService::keyEstadoMexico);
    store.remove(PreferencesService::keyAutoSync);
}

void clearLocalRecord() {
    PreferencesService::clearLocalRecord();
}

} // namespace StorageActions
