#pragma once

#include "repositories/evidencia_repository.h"
#include "repositories/record_keys.h"

// Activities under "evidencias_data". A missing key reads as none; an empty
// or unreadable text throws RepositoryError.
class LocalEvidenciaRepository : public EvidenciaRepository {
public:
    static inline const QString storageKey{RecordKeys::evidencias.storageKey};

    QList<Evidencia> getEvidenciasPorGrupoTrimestre(const QString& grupoId, int trimestre) override;
    void saveEvidencia(const Evidencia& evidencia) override;
    void deleteEvidencia(const Evidencia& evidencia) override;
};
