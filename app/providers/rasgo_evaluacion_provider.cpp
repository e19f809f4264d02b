/*
 * Keeps every trait of one group in memory, deleted ones included, and filters on isActive()
 * whenever active traits are asked for. A load that finds no stored traits creates and saves the
 * defaults before the second changed(). Changes write to the repository first and then patch the
 * list in place. A delete swaps in the trait's deleted copy, so the list keeps its length.
 */
#include "providers/rasgo_evaluacion_provider.h"

#include "providers/campos_formativos.h"
#include "repositories/local_rasgo_evaluacion_repository.h"
#include "services/platform.h"

RasgoEvaluacionProvider::RasgoEvaluacionProvider(std::unique_ptr<RasgoEvaluacionRepository> repository,
                                                 QObject* parent)
    : QObject(parent)
    , m_repository(repository ? std::move(repository) : std::make_unique<LocalRasgoEvaluacionRepository>()) {}

RasgoEvaluacionProvider::~RasgoEvaluacionProvider() = default;

// Builds a new filtered copy on each call, so the caller gets no reference into the store.
QList<RasgoEvaluacion> RasgoEvaluacionProvider::rasgos() const {
    QList<RasgoEvaluacion> activos;
    for (const RasgoEvaluacion& rasgo : m_rasgos)
        if (rasgo.isActive())
            activos.append(rasgo);
    return activos;
}

void RasgoEvaluacionProvider::loadRasgos(const QString& grupoId) {
    m_isLoading = true;
    emit changed();
    m_rasgos = m_repository->getRasgos(grupoId);
    if (m_rasgos.isEmpty())
        initDefaultRasgos(grupoId);
    m_isLoading = false;
    emit changed();
}

void RasgoEvaluacionProvider::initDefaultRasgos(const QString& grupoId) {
    QList<RasgoEvaluacion> defaults;
    // Two traits for each of the five fields give ten traits, each weighted 50, so sumPuntosCampo
    // returns 100 for each field right after the defaults are made.
    for (const QString& campo : camposFormativos()) {
        defaults.append(RasgoEvaluacion(Platform::random().uuid(), grupoId, campo, nombreExamen, 50));
        defaults.append(RasgoEvaluacion(Platform::random().uuid(), grupoId, campo, nombreProyectos, 50));
    }
    // Saved before m_rasgos is set, so if saving throws, m_rasgos keeps the empty list that
    // getRasgos returned.
    m_repository->saveRasgos(defaults);
    m_rasgos = std::move(defaults);
}

void RasgoEvaluacionProvider::addRasgo(const QString& grupoId, const QString& campoFormativo,
                                       const QString& nombre, int porcentaje) {
    const RasgoEvaluacion rasgo(Platform::random().uuid(), grupoId, campoFormativo, nombre, porcentaje);
    m_repository->saveRasgo(rasgo);
    // Appended even when grupoId differs from the loaded group.
    m_rasgos.append(rasgo);
    emit changed();
}

void RasgoEvaluacionProvider::updateRasgo(const RasgoEvaluacion& rasgo) {
    m_repository->saveRasgo(rasgo);
    const qsizetype index = m_rasgos.indexOf(rasgo);
    if (index >= 0) {
        m_rasgos[index] = rasgo;
        emit changed();
    }
}

void RasgoEvaluacionProvider::deleteRasgo(const RasgoEvaluacion& rasgo) {
    m_repository->deleteRasgo(rasgo);
    const qsizetype index = m_rasgos.indexOf(rasgo);
    if (index >= 0) {
        // The result of markAsDeleted replaces the entry, so allRasgos() still shows the trait
        // while rasgos(), sumPuntosCampo and getRasgosPorCampo skip it.
        m_rasgos[index] = rasgo.markAsDeleted();
        emit changed();
    }
}

qint64 RasgoEvaluacionProvider::sumPuntosCampo(const QString& campoFormativo) const {
    qint64 suma = 0;
    for (const RasgoEvaluacion& rasgo : m_rasgos)
        if (rasgo.isActive() && rasgo.campoFormativo == campoFormativo)
            suma += rasgo.porcentaje;
    return suma;
}

QList<RasgoEvaluacion> RasgoEvaluacionProvider::getRasgosPorCampo(const QString& campoFormativo) const {
    QList<RasgoEvaluacion> result;
    for (const RasgoEvaluacion& rasgo : m_rasgos)
        if (rasgo.isActive() && rasgo.campoFormativo == campoFormativo)
            result.append(rasgo);
    return result;
}
