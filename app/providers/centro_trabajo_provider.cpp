/*
 * Keeps the school list in memory on top of a repository. Each change goes to the repository
 * first, and then the whole list is reloaded from it. The first load is queued on the event loop
 * by the constructor and guarded there. Later loads and changes let repository failures reach
 * their caller.
 */
#include "providers/centro_trabajo_provider.h"

#include "repositories/local_centro_trabajo_repository.h"
#include "services/logging_service.h"

#include <QTimer>

#include <exception>

CentroTrabajoProvider::CentroTrabajoProvider(std::unique_ptr<CentroTrabajoRepository> repository,
                                             QObject* parent)
    : QObject(parent)
    , m_repository(repository ? std::move(repository) : std::make_unique<LocalCentroTrabajoRepository>()) {
    QTimer::singleShot(0, this, &CentroTrabajoProvider::firstLoad);
}

CentroTrabajoProvider::~CentroTrabajoProvider() = default;

void CentroTrabajoProvider::firstLoad() {
    // Runs from the event loop, where nobody could catch for us.
    try {
        // loadCentros is public as well; when a caller invokes it directly, a failure is thrown to
        // that caller instead of being logged.
        loadCentros();
    } catch (const std::exception& e) {
        LoggingService::log(QStringLiteral("Error al cargar las escuelas"), LogLevel::error,
                            QString::fromUtf8(e.what()));
    } catch (...) {
        LoggingService::log(QStringLiteral("Error al cargar las escuelas"), LogLevel::error);
    }
}

void CentroTrabajoProvider::loadCentros() {
    m_isLoading = true;
    emit changed();
    m_centros = m_repository->getCentros();
    m_isLoading = false;
    emit changed();
}

void CentroTrabajoProvider::addCentro(const CentroTrabajo& centro) {
    m_repository->addCentro(centro);
    loadCentros();
}

void CentroTrabajoProvider::updateCentro(const CentroTrabajo& centro) {
    m_repository->updateCentro(centro);
    loadCentros();
}

void CentroTrabajoProvider::deleteCentro(const QString& id) {
    m_repository->deleteCentro(id);
    loadCentros();
}
