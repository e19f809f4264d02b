#pragma once

#include "repositories/calificacion_repository.h"
#include "repositories/record_keys.h"

// Grades under "calificaciones_data", with the reading rules of the activities.
class LocalCalificacionRepository : public CalificacionRepository {
public:
    static inline const QString storageKey{RecordKeys::calificaciones.storageKey};

    QList<Calificacion> getCalificacionesPorEvidencias(const QStringList& evidenciaIds) override;
    void saveCalificacion(const Calificacion& calificacion) override;
};
