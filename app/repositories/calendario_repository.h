#pragma once

#include "models/calendario_escolar.h"

#include <QList>
#include <QString>

#include <optional>

// School-year calendars. Synchronous; failures throw (see CentroTrabajoRepository).
class CalendarioRepository {
public:
    virtual ~CalendarioRepository() = default;

    virtual QList<CalendarioEscolar> getAllCalendarios() = 0;
    // Replaces the stored calendar of the same id in place, or appends.
    virtual void saveCalendario(const CalendarioEscolar& calendario) = 0;
    // The best active calendar of that school, if any.
    virtual std::optional<CalendarioEscolar> getCalendarioEscuela(const QString& centroTrabajoId) = 0;
    // The best active state calendar for `estado`, else for "Federal", else
    // among all state calendars; none when no active state calendar is stored.
    virtual std::optional<CalendarioEscolar> getCalendarioEstatal(const QString& estado) = 0;
};
