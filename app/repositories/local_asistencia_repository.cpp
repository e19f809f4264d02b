#include "repositories/local_asistencia_repository.h"

#include "repositories/stored_list.h"

#include <QHash>
#include <QSet>

namespace {
constexpr bool kLenient = true;
}

QList<Asistencia> LocalAsistenciaRepository::getAllAsistencias() {
    return StoredList::read<Asistencia>(storageKey, kLenient);
}

QList<Asistencia> LocalAsistenciaRepository::getAsistenciasPorGrupoMes(const QString& grupoId, int year, int month) {
    QList<Asistencia> result;
    const QList<Asistencia> all = getAllAsistencias();
    for (const Asistencia& a : all) {
        if (a.grupoId != grupoId)
            continue;
        const QDate day = a.fecha.date();
        if (day.year() == year && day.month() == month)
            result.append(a);
    }
    return result;
}

QList<Asistencia> LocalAsistenciaRepository::getAsistenciasPorGrupoRango(const QString& grupoId,
                                                                         const QDateTime& start,
                                                                         const QDateTime& end) {
    // Calendar dates only: a start in the evening still includes its day.
    const QDate first = start.date();
    const QDate last = end.date();
    QList<Asistencia> result;
    const QList<Asistencia> all = getAllAsistencias();
    for (const Asistencia& a : all) {
        if (a.grupoId != grupoId)
            continue;
        const QDate day = a.fecha.date();
        if (day >= first && day <= last)
            result.append(a);
    }
    return result;
}

void LocalAsistenciaRepository::saveAsistencias(const QList<Asistencia>& asistencias) {
    const QList<Asistencia> stored = StoredList::readForChange<Asistencia>(storageKey, kLenient);
    // A mark whose id is already stored takes that entry's place, any other
    // goes at the end; of two given with one id the later wins, at the
    // place of the first. Only the given ids are hashed: a day's save
    // touches a few dozen marks of a list that holds a school year.
    QHash<QString, qsizetype> given;
    given.reserve(asistencias.size());
    QList<qsizetype> firstOfEach;
    for (qsizetype i = 0; i < asistencias.size(); ++i) {
        const auto found = given.find(asistencias[i].id);
        if (found == given.end()) {
            given.insert(asistencias[i].id, i);
            firstOfEach.append(i);
        } else {
            *found = i;
        }
    }
    QList<Asistencia> merged = stored;
    merged.reserve(stored.size() + firstOfEach.size());
    QSet<QString> replaced;
    for (qsizetype j = 0; j < stored.size(); ++j) {
        const auto found = given.constFind(stored[j].id);
        if (found == given.cend())
            continue;
        merged[j] = asistencias[*found];
        replaced.insert(stored[j].id);
    }
    for (const qsizetype i : firstOfEach) {
        const QString& id = asistencias[i].id;
        if (!replaced.contains(id))
            merged.append(asistencias[given.value(id)]);
    }
    StoredList::write(storageKey, merged);
}
