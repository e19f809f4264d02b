/*
 * Groups kept in one stored list, shown per school or all at once with soft-deleted entries
 * hidden. Each change rereads the list for change, edits it and writes the whole list back, and
 * unreadable text stops the change before anything is written.
 */
#include "repositories/local_grupo_repository.h"

#include "repositories/stored_list.h"

namespace {
constexpr bool kLenient = true;
}

QList<Grupo> LocalGrupoRepository::getGrupos(const QString& centroTrabajoId) {
    QList<Grupo> result;
    const QList<Grupo> all = StoredList::read<Grupo>(storageKey, kLenient);
    for (const Grupo& grupo : all) {
        if (!grupo.isDeleted && grupo.centroTrabajoId == centroTrabajoId)
            result.append(grupo);
    }
    return result;
}

QList<Grupo> LocalGrupoRepository::getAllGruposActive() {
    QList<Grupo> result;
    const QList<Grupo> all = StoredList::read<Grupo>(storageKey, kLenient);
    for (const Grupo& grupo : all) {
        if (!grupo.isDeleted)
            result.append(grupo);
    }
    return result;
}

void LocalGrupoRepository::addGrupo(const Grupo& grupo) {
    QList<Grupo> list = StoredList::readForChange<Grupo>(storageKey, kLenient);
    list.append(grupo);
    StoredList::write(storageKey, list);
}

void LocalGrupoRepository::updateGrupo(const Grupo& grupo) {
    QList<Grupo> list = StoredList::readForChange<Grupo>(storageKey, kLenient);
    // The match uses the type's equality; an unmatched group is dropped without a write.
    const qsizetype index = list.indexOf(grupo);
    if (index < 0)
        return;
    list[index] = grupo;
    StoredList::write(storageKey, list);
}

void LocalGrupoRepository::deleteGrupo(const QString& id) {
    QList<Grupo> list = StoredList::readForChange<Grupo>(storageKey, kLenient);
    // Marks only the first group with this id; an unknown id leaves the stored text untouched.
    for (Grupo& grupo : list) {
        if (grupo.id == id) {
            Grupo deleted = grupo;
            deleted.isDeleted = true;
            grupo = deleted;
            StoredList::write(storageKey, list);
            return;
        }
    }
}

void LocalGrupoRepository::deleteGruposPorEscuela(const QString& centroTrabajoId) {
    QList<Grupo> list = StoredList::readForChange<Grupo>(storageKey, kLenient);
    // Groups already deleted are skipped, and with no match nothing is written, though unreadable
    // text still throws from the read above.
    bool changed = false;
    for (Grupo& grupo : list) {
        if (grupo.centroTrabajoId == centroTrabajoId && !grupo.isDeleted) {
            Grupo deleted = grupo;
            deleted.isDeleted = true;
            grupo = deleted;
            changed = true;
        }
    }
    if (changed)
        StoredList::write(storageKey, list);
}
