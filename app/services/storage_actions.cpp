#include "services/storage_actions.h"

#include "plugins/preference_store/preference_store_client.h"
#include "providers/theme_provider.h"
#include "services/platform.h"
#include "services/preferences_service.h"

#include <QStringList>

namespace {

const QString kVideoCache = QStringLiteral("videoteca_cache_v1");
const QString kVideoLastDownload = QStringLiteral("videoteca_last_download_v1");

} // namespace

namespace StorageActions {

QCoro::Task<void> clearVideoCache() {
    // Until the video library's service owns its cache, its two keys go here.
    Platform::preferences().remove(kVideoCache);
    Platform::preferences().remove(kVideoLastDownload);
    co_return;
}

void resetAppPreferences() {
    auto& store = Platform::preferences();
    store.remove(ThemeProvider::preferenceKey);
    store.remove(PreferencesService::keyEstadoMexico);
    store.remove(PreferencesService::keyAutoSync);
}

void clearLocalRecord() {
    PreferencesService::clearLocalRecord();
}

} // namespace StorageActions
