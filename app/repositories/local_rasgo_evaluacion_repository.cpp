/*
 * Traits kept as one strictly read list per group, under a fixed prefix followed by the group id.
 * Reads return deleted traits too, and each single-trait save rewrites that group's whole list.
 */
#include "repositories/local_rasgo_evaluacion_repository.h"

#include "repositories/stored_list.h"

namespace {
constexpr bool kLenient = false;
}

QString LocalRasgoEvaluacionRepository::getKey(const QString& grupoId) { return keyPrefix + grupoId; }

QList<RasgoEvaluacion> LocalRasgoEvaluacionRepository::getRasgos(const QString& grupoId) {
    return StoredList::read<RasgoEvaluacion>(getKey(grupoId), kLenient);
}

void LocalRasgoEvaluacionRepository::saveRasgos(const QList<RasgoEvaluacion>& rasgos) {
    if (rasgos.isEmpty())
        return;
    StoredList::write(getKey(rasgos.first().grupoId), rasgos);
}

void LocalRasgoEvaluacionRepository::saveRasgo(const RasgoEvaluacion& rasgo) {
    QList<RasgoEvaluacion> list = StoredList::readForChange<RasgoEvaluacion>(getKey(rasgo.grupoId), kLenient);
    const qsizetype index = list.indexOf(rasgo);
    if (index >= 0)
        list[index] = rasgo;
    else
        list.append(rasgo);
    // The list holds at least rasgo, so saveRasgos always writes.
    saveRasgos(list);
}

void LocalRasgoEvaluacionRepository::deleteRasgo(const RasgoEvaluacion& rasgo) { saveRasgo(rasgo.markAsDeleted()); }
