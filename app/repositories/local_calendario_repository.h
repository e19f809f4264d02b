#pragma once

#include "repositories/calendario_repository.h"
#include "repositories/record_keys.h"

// Calendars under "calendarios_escolares", with the reading rules of the
// schools. "Today" for the choice of the best calendar is the platform clock's.
class LocalCalendarioRepository : public CalendarioRepository {
public:
    static inline const QString storageKey{RecordKeys::calendarios.storageKey};
    static inline const QString federal = QStringLiteral("Federal");

    QList<CalendarioEscolar> getAllCalendarios() override;
    void saveCalendario(const CalendarioEscolar& calendario) override;
    std::optional<CalendarioEscolar> getCalendarioEscuela(const QString& centroTrabajoId) override;
    std::optional<CalendarioEscolar> getCalendarioEstatal(const QString& estado) override;

private:
    // Among several, the one running today with the latest start, else the
    // one ending latest; ties go to the first stored.
    static std::optional<CalendarioEscolar> selectBestCalendario(const QList<CalendarioEscolar>& candidatos);
};
