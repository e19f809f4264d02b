/*
 * Schools kept in one stored list. Reads skip soft-deleted entries and show unreadable text as no
 * schools. Each change reads the whole list, edits it and writes it back, and it throws before
 * writing when the text cannot be read.
 */
#include "repositories/local_centro_trabajo_repository.h"

#include "repositories/stored_list.h"

namespace {
constexpr bool kLenient = true;
}

QList<CentroTrabajo> LocalCentroTrabajoRepository::getCentros() {
    QList<CentroTrabajo> result;
    const QList<CentroTrabajo> all = StoredList::read<CentroTrabajo>(storageKey, kLenient);
    for (const CentroTrabajo& centro : all) {
        if (!centro.isDeleted)
            result.append(centro);
    }
    return result;
}

void LocalCentroTrabajoRepository::addCentro(const CentroTrabajo& centro) {
    QList<CentroTrabajo> list = StoredList::readForChange<CentroTrabajo>(storageKey, kLenient);
    list.append(centro);
    StoredList::write(storageKey, list);
}

void LocalCentroTrabajoRepository::updateCentro(const CentroTrabajo& centro) {
    QList<CentroTrabajo> list = StoredList::readForChange<CentroTrabajo>(storageKey, kLenient);
    // The match uses the type's equality; when nothing matches, nothing is written.
    const qsizetype index = list.indexOf(centro);
    if (index < 0)
        return;
    list[index] = centro;
    StoredList::write(storageKey, list);
}

void LocalCentroTrabajoRepository::deleteCentro(const QString& id) {
    QList<CentroTrabajo> list = StoredList::readForChange<CentroTrabajo>(storageKey, kLenient);
    // Only the first school with this id is marked deleted and written; an unknown id writes
    // nothing.
    for (CentroTrabajo& centro : list) {
        if (centro.id == id) {
            CentroTrabajo deleted = centro;
            deleted.isDeleted = true;
            centro = deleted;
            StoredList::write(storageKey, list);
            return;
        }
    }
}
