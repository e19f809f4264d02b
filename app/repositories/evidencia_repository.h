#pragma once

#include "models/evidencia.h"

#include <QList>
#include <QString>

// Activities. Synchronous. Unlike schools or attendance, an unreadable
// stored text is an error here, also when reading.
class EvidenciaRepository {
public:
    virtual ~EvidenciaRepository() = default;

    // The group's activities of that trimester that are not deleted.
    virtual QList<Evidencia> getEvidenciasPorGrupoTrimestre(const QString& grupoId, int trimestre) = 0;
    // Replaces the stored activity of the same id in place, or appends.
    virtual void saveEvidencia(const Evidencia& evidencia) = 0;
    // Stores the activity's copy with isDeleted true.
    virtual void deleteEvidencia(const Evidencia& evidencia) = 0;
};
