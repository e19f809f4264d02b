/*
 * Activities kept in one strictly read list and filtered by group and trimester. A save replaces
 * an equal record in place or appends it, and deleting goes through that same save.
 */
#include "repositories/local_evidencia_repository.h"

#include "repositories/stored_list.h"

namespace {
// An empty or unreadable text is an error here, not an empty list.
constexpr bool kLenient = false;
}

QList<Evidencia> LocalEvidenciaRepository::getEvidenciasPorGrupoTrimestre(const QString& grupoId, int trimestre) {
    QList<Evidencia> result;
    const QList<Evidencia> all = StoredList::read<Evidencia>(storageKey, kLenient);
    for (const Evidencia& e : all) {
        if (!e.isDeleted && e.grupoId == grupoId && e.trimestre == trimestre)
            result.append(e);
    }
    return result;
}

void LocalEvidenciaRepository::saveEvidencia(const Evidencia& evidencia) {
    QList<Evidencia> list = StoredList::readForChange<Evidencia>(storageKey, kLenient);
    // Only the first record equal under the type's operator== is replaced.
    const qsizetype index = list.indexOf(evidencia);
    if (index >= 0)
        list[index] = evidencia;
    else
        list.append(evidencia);
    StoredList::write(storageKey, list);
}

void LocalEvidenciaRepository::deleteEvidencia(const Evidencia& evidencia) {
    // The copy goes through saveEvidencia, so it replaces the stored record instead of removing
    // it.
    saveEvidencia(evidencia.copyWith(true));
}
