#pragma once

#include "models/rasgo_evaluacion.h"

#include <QList>
#include <QString>

// Evaluation traits, one stored list per group. Synchronous; an unreadable
// stored text is an error, also when reading.
class RasgoEvaluacionRepository {
public:
    virtual ~RasgoEvaluacionRepository() = default;

    // Every stored trait of the group, deleted ones included.
    virtual QList<RasgoEvaluacion> getRasgos(const QString& grupoId) = 0;
    // Replaces the list of the first trait's group with `rasgos`; an empty
    // list writes nothing. Callers pass the traits of one group.
    virtual void saveRasgos(const QList<RasgoEvaluacion>& rasgos) = 0;
    // Replaces the trait of the same id in its group's list in place, or appends.
    virtual void saveRasgo(const RasgoEvaluacion& rasgo) = 0;
    // Stores rasgo.markAsDeleted().
    virtual void deleteRasgo(const RasgoEvaluacion& rasgo) = 0;
};
