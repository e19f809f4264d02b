#pragma once

#include "models/calificacion.h"

#include <QList>
#include <QString>
#include <QStringList>

// Grades. Synchronous; an unreadable stored text is an error, also when reading.
class CalificacionRepository {
public:
    virtual ~CalificacionRepository() = default;

    // Every grade whose evidenciaId is one of `evidenciaIds`, in stored order.
    virtual QList<Calificacion> getCalificacionesPorEvidencias(const QStringList& evidenciaIds) = 0;
    // Replaces the stored grade of the same id in place, or appends.
    virtual void saveCalificacion(const Calificacion& calificacion) = 0;
};
