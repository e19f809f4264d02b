/*
 * Stores school calendars as one list under a single key and picks which calendar applies. School
 * lookups keep the active calendars of that school. State lookups keep the active calendars with
 * no school and narrow them to the state, then to the federal ones, then to all. Each candidate
 * set goes through selectBestCalendario, which prefers a calendar running today and otherwise the
 * one ending last.
 */
#include "repositories/local_calendario_repository.h"

#include "repositories/stored_list.h"
#include "services/platform.h"

namespace {
constexpr bool kLenient = true;
}

QList<CalendarioEscolar> LocalCalendarioRepository::getAllCalendarios() {
    return StoredList::read<CalendarioEscolar>(storageKey, kLenient);
}

void LocalCalendarioRepository::saveCalendario(const CalendarioEscolar& calendario) {
    QList<CalendarioEscolar> list = StoredList::readForChange<CalendarioEscolar>(storageKey, kLenient);
    // Found by CalendarioEscolar's equality; a match is overwritten in place, and anything else is
    // appended.
    const qsizetype index = list.indexOf(calendario);
    if (index >= 0)
        list[index] = calendario;
    else
        list.append(calendario);
    StoredList::write(storageKey, list);
}

std::optional<CalendarioEscolar> LocalCalendarioRepository::getCalendarioEscuela(const QString& centroTrabajoId) {
    QList<CalendarioEscolar> candidatos;
    const QList<CalendarioEscolar> all = getAllCalendarios();
    for (const CalendarioEscolar& c : all) {
        if (c.isActive && c.centroTrabajoId == centroTrabajoId)
            candidatos.append(c);
    }
    return selectBestCalendario(candidatos);
}

std::optional<CalendarioEscolar> LocalCalendarioRepository::getCalendarioEstatal(const QString& estado) {
    QList<CalendarioEscolar> estatales;
    const QList<CalendarioEscolar> all = getAllCalendarios();
    for (const CalendarioEscolar& c : all) {
        if (c.isActive && !c.centroTrabajoId)
            estatales.append(c);
    }
    if (estatales.isEmpty())
        return std::nullopt;
    auto ofState = [&estatales](const QString& name) {
        QList<CalendarioEscolar> result;
        for (const CalendarioEscolar& c : estatales) {
            if (c.estadoMexico == name)
                result.append(c);
        }
        return result;
    };
    if (auto best = selectBestCalendario(ofState(estado)))
        return best;
    if (auto best = selectBestCalendario(ofState(federal)))
        return best;
    return selectBestCalendario(estatales);
}

std::optional<CalendarioEscolar>
LocalCalendarioRepository::selectBestCalendario(const QList<CalendarioEscolar>& candidatos) {
    if (candidatos.isEmpty())
        return std::nullopt;
    // A single candidate is returned without looking at the date, even when today lies outside it.
    if (candidatos.size() == 1)
        return candidatos.first();
    const QDate today = Platform::clock().now().toLocalTime().date();
    // Strictly later wins, so among equal dates the first stored stays.
    const CalendarioEscolar* current = nullptr;
    for (const CalendarioEscolar& c : candidatos) {
        // A calendar counts as running today when today falls from its t1Inicio date to its t3Fin
        // date, both included. If two calendars both cover today, the one whose t1Inicio falls
        // later is chosen.
        if (c.t1Inicio.date() <= today && c.t3Fin.date() >= today
            && (!current || c.t1Inicio.date() > current->t1Inicio.date()))
            current = &c;
    }
    if (current)
        return *current;
    // When none is running today, the calendar whose t3Fin is latest is chosen, and among ties the
    // first stored one.
    const CalendarioEscolar* latest = &candidatos.first();
    for (const CalendarioEscolar& c : candidatos) {
        if (c.t3Fin.date() > latest->t3Fin.date())
            latest = &c;
    }
    return *latest;
}
