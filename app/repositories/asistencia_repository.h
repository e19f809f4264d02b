#pragma once

#include "models/asistencia.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Attendance marks. Synchronous; failures throw (see CentroTrabajoRepository).
class AsistenciaRepository {
public:
    virtual ~AsistenciaRepository() = default;

    // The group's marks whose fecha falls in that year and month (1..12).
    virtual QList<Asistencia> getAsistenciasPorGrupoMes(const QString& grupoId, int year, int month) = 0;
    // The group's marks whose calendar date lies from start's date to end's
    // date, both included; times of day play no part.
    virtual QList<Asistencia> getAsistenciasPorGrupoRango(const QString& grupoId, const QDateTime& start,
                                                          const QDateTime& end) = 0;
    // Merge by id: a given mark replaces the stored one of its id in place,
    // others are appended in order; within `asistencias` the later of two
    // marks with one id wins, at the first one's position.
    virtual void saveAsistencias(const QList<Asistencia>& asistencias) = 0;
};
