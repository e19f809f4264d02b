/*
 * Keeps the attendance of one group and month in memory, read from a repository that defaults to a
 * local one. loadAsistencias replaces the list and notifies before and after.
 * saveAsistenciasChanges writes first and then reloads that month, so the list matches the store.
 * getMapaAsistencias indexes the list by student and day on demand.
 */
#include "providers/asistencia_provider.h"

#include "repositories/local_asistencia_repository.h"

AsistenciaProvider::AsistenciaProvider(std::unique_ptr<AsistenciaRepository> repository, QObject* parent)
    : QObject(parent)
    , m_repository(repository ? std::move(repository) : std::make_unique<LocalAsistenciaRepository>()) {}

AsistenciaProvider::~AsistenciaProvider() = default;

void AsistenciaProvider::loadAsistencias(const QString& grupoId, int year, int month) {
    m_isLoading = true;
    emit changed();
    m_asistencias = m_repository->getAsistenciasPorGrupoMes(grupoId, year, month);
    m_isLoading = false;
    emit changed();
}

MapaAsistencias AsistenciaProvider::getMapaAsistencias() const {
    MapaAsistencias mapa;
    for (const Asistencia& asistencia : m_asistencias)
        mapa[asistencia.alumnoId].insert(asistencia.fecha.date().day(), asistencia);
    return mapa;
}

void AsistenciaProvider::saveAsistenciasChanges(const QList<Asistencia>& asistencias, const QString& grupoId,
                                                int year, int month) {
    m_repository->saveAsistencias(asistencias);
    loadAsistencias(grupoId, year, month);
}

QList<Asistencia> AsistenciaProvider::getAsistenciasPorRango(const QString& grupoId, const QDateTime& start,
                                                             const QDateTime& end) {
    return m_repository->getAsistenciasPorGrupoRango(grupoId, start, end);
}
