/*
 * Declares the trait store whose keys are keyPrefix directly followed by a group id, built by
 * getKey, so each group's traits are stored and rewritten under their own key.
 */
#pragma once

#include "repositories/rasgo_evaluacion_repository.h"
#include "repositories/record_keys.h"

// Traits under "rasgos_evaluacion_" + group id, with the reading rules of the
// activities.
class LocalRasgoEvaluacionRepository : public RasgoEvaluacionRepository {
public:
    static inline const QString keyPrefix{RecordKeys::rasgos.groupKeyPrefix};

    QList<RasgoEvaluacion> getRasgos(const QString& grupoId) override;
    void saveRasgos(const QList<RasgoEvaluacion>& rasgos) override;
    void saveRasgo(const RasgoEvaluacion& rasgo) override;
    void deleteRasgo(const RasgoEvaluacion& rasgo) override;

private:
    static QString getKey(const QString& grupoId);
};
