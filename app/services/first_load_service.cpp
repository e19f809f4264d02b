#include "services/first_load_service.h"

#include "providers/app_stores.h"
#include "providers/centro_trabajo_provider.h"
#include "providers/grupo_provider.h"
#include "services/demo_seeder_service.h"
#include "services/sync_service.h"

#include <QDebug>

#include <exception>

namespace {

bool recordIsEmpty() {
    AppStores& stores = AppStores::current();
    return stores.grupos().grupos().isEmpty() && stores.centros().centros().isEmpty();
}

} // namespace

FirstLoadService::FirstLoadService(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("firstLoadService"));
}

void FirstLoadService::reloadStores() {
    AppStores& stores = AppStores::current();
    stores.grupos().loadAllGrupos();
    stores.centros().loadCentros();
}

void FirstLoadService::askForCalendar() {
    const QList<CentroTrabajo>& centros = AppStores::current().centros().centros();
    emit calendarNeeded(centros.isEmpty() ? std::nullopt : std::optional<QString>(centros.first().id));
}

QCoro::Task<FirstLoadService::Outcome> FirstLoadService::run(QPointer<FirstLoadService> self) {
    try {
        if (!self)
            co_return Outcome::abandoned;
        self->reloadStores();
        self->askForCalendar();
        if (!recordIsEmpty())
            co_return Outcome::kept;

        // The start gate starts an upload as the dashboard opens; a download
        // asked for meanwhile would answer "busy" and the demo school would
        // hide the teacher's own record.
        co_await SyncService::waitUntilIdle();
        if (!self)
            co_return Outcome::abandoned;
        const bool downloaded = co_await SyncService::downloadCloudData();
        if (!self)
            co_return Outcome::abandoned;
        if (downloaded) {
            // The downloaded calendars replace the built-in one.
            self->reloadStores();
            self->askForCalendar();
            if (!recordIsEmpty())
                co_return Outcome::restored;
        }
        // A failed download counts as an empty cloud. The seeder reports a
        // partial school by its result; what it wrote is shown all the same.
        DemoSeederService::seedDemoSchool();
        self->reloadStores();
        if (!AppStores::current().centros().centros().isEmpty())
            self->askForCalendar();
        co_return Outcome::seeded;
    } catch (const std::exception& e) {
        qWarning().noquote() << "First load:" << QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << "First load: unknown error";
    }
    co_return Outcome::failed;
}
