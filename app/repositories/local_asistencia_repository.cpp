#include "repositories/local_asistencia_repository.h"

#include "repositories/stored_list.h"

#include <QHash>

namespace {
constexpr bool kLenient = true;
}

QList<Asistencia> LocalAsistenciaRepository::getAllAsistencias() {
    return StoredList::read<Asistencia>(storageKey, kLenient);
}

QList<Asistencia> LocalAsistenciaRepository::getAsistenciasPorGrupoMes(const QString& grupoId, int year, int month) {
    QList<Asistencia> result;
    for (const Asistencia& a : getAllAsistencias()) {
        const QDate day = a.fecha.date();
        if (a.grupoId == grupoId && day.year() == year && day.month() == month)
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
    for (const Asistencia& a : getAllAsistencias()) {
        const QDate day = a.fecha.date();
        if (a.grupoId == grupoId && day >= first && day <= last)
            result.append(a);
    }
    return result;
}

void LocalAsistenciaRepository::saveAsistencias(const QList<Asistencia>& asistencias) {
    const QList<Asistencia> stored = StoredList::readForChange<Asistencia>(storageKey, kLenient);
    // An ordered table from id to mark: a mark whose id is already in it
    // takes that entry's place, any other goes at the end. Stored marks go
    // in first, so changed marks keep their position.
    QList<Asistencia> merged;
    merged.reserve(stored.size() + asistencias.size());
    QHash<QString, qsizetype> position;
    position.reserve(stored.size() + asistencias.size());
    auto enter = [&merged, &position](const Asistencia& a) {
        const auto found = position.constFind(a.id);
        if (found != position.constEnd()) {
            merged[*found] = a;
        } else {
            position.insert(a.id, merged.size());
            merged.append(a);
        }
    };
    for (const Asistencia& a : stored)
        enter(a);
    for (const Asistencia& a : asistencias)
        enter(a);
    StoredList::write(storageKey, merged);
}
