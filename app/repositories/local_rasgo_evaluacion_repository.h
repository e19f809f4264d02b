#pragma once

#include "repositories/rasgo_evaluacion_repository.h"

// Traits under "rasgos_evaluacion_" + group id, with the reading rules of the
// activities.
class LocalRasgoEvaluacionRepository : public RasgoEvaluacionRepository {
public:
    static inline const QString keyPrefix = QStringLiteral("rasgos_evaluacion_");

    QList<RasgoEvaluacion> getRasgos(const QString& grupoId) override;
    void saveRasgos(const QList<RasgoEvaluacion>& rasgos) override;
    void saveRasgo(const RasgoEvaluacion& rasgo) override;
    void deleteRasgo(const RasgoEvaluacion& rasgo) override;

private:
    static QString getKey(const QString& grupoId);
};
