#include "providers/centro_trabajo_provider.h"

#include "repositories/local_centro_trabajo_repository.h"
#include "services/logging_service.h"

#include <QTimer>

#include <exception>

CentroTrabajoProvider::CentroTrabajoProvider(std::unique_ptr<CentroTrabajoRepository> repository,
                                             QObject* parent)
    : QObject(parent)
    , _repository(repository ? std::move(repository) : std::make_unique<LocalCentroTrabajoRepository>()) {
    QTimer::singleShot(0, this, &CentroTrabajoProvider::_firstLoad);
}

CentroTrabajoProvider::~CentroTrabajoProvider() = default;

void CentroTrabajoProvider::_firstLoad() {
    // Runs from the event loop, where nobody could catch for us.
    try {
        loadCentros();
    } catch (const std::exception& e) {
        LoggingService::log(QStringLiteral("Error al cargar las escuelas"), LogLevel::error,
                            QString::fromUtf8(e.what()));
    } catch (...) {
        LoggingService::log(QStringLiteral("Error al cargar las escuelas"), LogLevel::error);
    }
}

void CentroTrabajoProvider::loadCentros() {
    _isLoading = true;
    emit changed();
    _centros = _repository->getCentros();
    _isLoading = false;
    emit changed();
}

void CentroTrabajoProvider::addCentro(const CentroTrabajo& centro) {
    _repository->addCentro(centro);
    loadCentros();
}

void CentroTrabajoProvider::updateCentro(const CentroTrabajo& centro) {
    _repository->updateCentro(centro);
    loadCentros();
}

void CentroTrabajoProvider::deleteCentro(const QString& id) {
    _repository->deleteCentro(id);
    loadCentros();
}
