#include "providers/rasgo_evaluacion_provider.h"

#include "providers/campos_formativos.h"
#include "repositories/local_rasgo_evaluacion_repository.h"
#include "services/platform.h"

RasgoEvaluacionProvider::RasgoEvaluacionProvider(std::unique_ptr<RasgoEvaluacionRepository> repository,
                                                 QObject* parent)
    : QObject(parent)
    , _repository(repository ? std::move(repository) : std::make_unique<LocalRasgoEvaluacionRepository>()) {}

RasgoEvaluacionProvider::~RasgoEvaluacionProvider() = default;

QList<RasgoEvaluacion> RasgoEvaluacionProvider::rasgos() const {
    QList<RasgoEvaluacion> activos;
    for (const RasgoEvaluacion& rasgo : _rasgos)
        if (rasgo.isActive())
            activos.append(rasgo);
    return activos;
}

void RasgoEvaluacionProvider::loadRasgos(const QString& grupoId) {
    _isLoading = true;
    emit changed();
    _rasgos = _repository->getRasgos(grupoId);
    if (_rasgos.isEmpty())
        _initDefaultRasgos(grupoId);
    _isLoading = false;
    emit changed();
}

void RasgoEvaluacionProvider::_initDefaultRasgos(const QString& grupoId) {
    QList<RasgoEvaluacion> defaults;
    for (const QString& campo : camposFormativos()) {
        defaults.append(RasgoEvaluacion(Platform::random().uuid(), grupoId, campo, nombreExamen, 50));
        defaults.append(RasgoEvaluacion(Platform::random().uuid(), grupoId, campo, nombreProyectos, 50));
    }
    _repository->saveRasgos(defaults);
    _rasgos = std::move(defaults);
}

void RasgoEvaluacionProvider::addRasgo(const QString& grupoId, const QString& campoFormativo,
                                       const QString& nombre, int porcentaje) {
    const RasgoEvaluacion rasgo(Platform::random().uuid(), grupoId, campoFormativo, nombre, porcentaje);
    _repository->saveRasgo(rasgo);
    _rasgos.append(rasgo);
    emit changed();
}

void RasgoEvaluacionProvider::updateRasgo(const RasgoEvaluacion& rasgo) {
    _repository->saveRasgo(rasgo);
    const qsizetype index = _rasgos.indexOf(rasgo);
    if (index >= 0) {
        _rasgos[index] = rasgo;
        emit changed();
    }
}

void RasgoEvaluacionProvider::deleteRasgo(const RasgoEvaluacion& rasgo) {
    _repository->deleteRasgo(rasgo);
    const qsizetype index = _rasgos.indexOf(rasgo);
    if (index >= 0) {
        _rasgos[index] = rasgo.markAsDeleted();
        emit changed();
    }
}

int RasgoEvaluacionProvider::sumPuntosCampo(const QString& campoFormativo) const {
    int suma = 0;
    for (const RasgoEvaluacion& rasgo : _rasgos)
        if (rasgo.isActive() && rasgo.campoFormativo == campoFormativo)
            suma += rasgo.porcentaje;
    return suma;
}

QList<RasgoEvaluacion> RasgoEvaluacionProvider::getRasgosPorCampo(const QString& campoFormativo) const {
    QList<RasgoEvaluacion> result;
    for (const RasgoEvaluacion& rasgo : _rasgos)
        if (rasgo.isActive() && rasgo.campoFormativo == campoFormativo)
            result.append(rasgo);
    return result;
}
