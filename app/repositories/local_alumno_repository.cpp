/*
 * Stores students as one list under a single key through StoredList. Each change reads the whole
 * list, edits it and writes it all back. A deletion keeps the record but replaces it with a copy
 * whose personal fields are emptied and whose deleted flag is set, so reads must filter on
 * isDeleted.
 */
#include "repositories/local_alumno_repository.h"

#include "repositories/stored_list.h"

namespace {
// Passed to every read and readForChange in this file.
constexpr bool kLenient = true;
}

Alumno LocalAlumnoRepository::deletedCopy(const Alumno& a) {
    // The four std::nullopt arguments are the cleared fields, and true is the deleted flag.
    return Alumno(a.id, a.grupoId, a.apellidoPaterno, a.apellidoMaterno, a.nombres, a.genero, std::nullopt,
                  std::nullopt, std::nullopt, std::nullopt, true);
}

QList<Alumno> LocalAlumnoRepository::getAlumnos(const QString& grupoId) {
    QList<Alumno> result;
    const QList<Alumno> all = StoredList::read<Alumno>(storageKey, kLenient);
    for (const Alumno& alumno : all) {
        if (!alumno.isDeleted && alumno.grupoId == grupoId)
            result.append(alumno);
    }
    return result;
}

void LocalAlumnoRepository::addAlumno(const Alumno& alumno) {
    QList<Alumno> list = StoredList::readForChange<Alumno>(storageKey, kLenient);
    list.append(alumno);
    StoredList::write(storageKey, list);
}

void LocalAlumnoRepository::updateAlumno(const Alumno& alumno) {
    QList<Alumno> list = StoredList::readForChange<Alumno>(storageKey, kLenient);
    // Matched by Alumno's equality; for an unknown student nothing is written.
    const qsizetype index = list.indexOf(alumno);
    if (index < 0)
        return;
    list[index] = alumno;
    StoredList::write(storageKey, list);
}

void LocalAlumnoRepository::deleteAlumno(const QString& id) {
    QList<Alumno> list = StoredList::readForChange<Alumno>(storageKey, kLenient);
    for (Alumno& alumno : list) {
        if (alumno.id == id) {
            // Only the first entry with the id is changed, and the list is written at once.
            alumno = deletedCopy(alumno);
            StoredList::write(storageKey, list);
            return;
        }
    }
}

void LocalAlumnoRepository::deleteAlumnosPorGrupo(const QString& grupoId) {
    QList<Alumno> list = StoredList::readForChange<Alumno>(storageKey, kLenient);
    bool changed = false;
    for (Alumno& alumno : list) {
        // Skipping students that are already deleted keeps changed false when nothing new is
        // deleted, which avoids a needless write.
        if (alumno.grupoId == grupoId && !alumno.isDeleted) {
            alumno = deletedCopy(alumno);
            changed = true;
        }
    }
    if (changed)
        StoredList::write(storageKey, list);
}
