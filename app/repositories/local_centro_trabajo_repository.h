#pragma once

#include "repositories/centro_trabajo_repository.h"
#include "repositories/record_keys.h"

// Schools under "centros_trabajo". A missing, empty or unreadable text reads
// as no schools; a change refuses to overwrite a text it cannot read.
class LocalCentroTrabajoRepository : public CentroTrabajoRepository {
public:
    static inline const QString storageKey{RecordKeys::centrosTrabajo.storageKey};

    QList<CentroTrabajo> getCentros() override;
    void addCentro(const CentroTrabajo& centro) override;
    void updateCentro(const CentroTrabajo& centro) override;
    void deleteCentro(const QString& id) override;
};
