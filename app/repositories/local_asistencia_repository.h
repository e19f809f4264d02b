#pragma once

#include "repositories/asistencia_repository.h"
#include "repositories/record_keys.h"

// Attendance under "asistencias", with the reading rules of the schools.
class LocalAsistenciaRepository : public AsistenciaRepository {
public:
    static inline const QString storageKey{RecordKeys::asistencias.storageKey};

    QList<Asistencia> getAsistenciasPorGrupoMes(const QString& grupoId, int year, int month) override;
    QList<Asistencia> getAsistenciasPorGrupoRango(const QString& grupoId, const QDateTime& start,
                                                  const QDateTime& end) override;
    void saveAsistencias(const QList<Asistencia>& asistencias) override;

private:
    // Every stored mark; an unreadable text reads as none.
    QList<Asistencia> getAllAsistencias();
};
