/*
 * Grades kept as one JSON list and read strictly. A missing key means no grades, but empty or
 * unreadable text throws RepositoryError, both when filtering and before a save. A save replaces
 * an equal stored grade or appends it.
 */
#include "repositories/local_calificacion_repository.h"

#include "repositories/stored_list.h"

#include <QSet>

namespace {
constexpr bool kLenient = false;
}

QList<Calificacion> LocalCalificacionRepository::getCalificacionesPorEvidencias(const QStringList& evidenciaIds) {
    // A set of the wanted ids, so each lookup is cheap and duplicate ids count once.
    const QSet<QString> wanted(evidenciaIds.cbegin(), evidenciaIds.cend());
    QList<Calificacion> result;
    const QList<Calificacion> all = StoredList::read<Calificacion>(storageKey, kLenient);
    for (const Calificacion& c : all) {
        if (wanted.contains(c.evidenciaId))
            result.append(c);
    }
    return result;
}

void LocalCalificacionRepository::saveCalificacion(const Calificacion& calificacion) {
    QList<Calificacion> list = StoredList::readForChange<Calificacion>(storageKey, kLenient);
    const qsizetype index = list.indexOf(calificacion);
    if (index >= 0)
        list[index] = calificacion;
    else
        list.append(calificacion);
    StoredList::write(storageKey, list);
}
