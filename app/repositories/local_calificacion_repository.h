#pragma once

#include "repositories/calificacion_repository.h"

// Grades under "calificaciones_data", with the reading rules of the activities.
class LocalCalificacionRepository : public CalificacionRepository {
public:
    static inline const QString storageKey = QStringLiteral("calificaciones_data");

    QList<Calificacion> getCalificacionesPorEvidencias(const QStringList& evidenciaIds) override;
    void saveCalificacion(const Calificacion& calificacion) override;
};
