#pragma once

#include "models/calendario_escolar.h"
#include "repositories/calendario_repository.h"
#include "utils/calendario_sep.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The school-year calendar that applies: the school's own calendar, else
// the calendar of the teacher's state (or the "Federal" one, or the best
// state calendar), else the built-in calendar. Also keeps the days the
// teacher suspends, which turn the loaded calendar into the school's own.
//
// Synchronous. loadCalendario() notifies when it starts and when the
// calendar is set, and never fails: any error ends in the built-in
// calendar. A save of the school calendar notifies once; its failure is
// thrown to the caller and the loaded calendar stays as it was.
class CalendarioProvider : public QObject {
    Q_OBJECT
public:
    static inline const QString tipoExcepcion = QStringLiteral("excepcion");

    // Without a repository the store makes a LocalCalendarioRepository.
    explicit CalendarioProvider(std::unique_ptr<CalendarioRepository> repository = nullptr,
                                QObject* parent = nullptr);
    ~CalendarioProvider() override;

    // The calendar chosen by the last load or save; none before the first.
    const std::optional<CalendarioEscolar>& calendario() const { return m_calendario; }
    // calendario(), or a new built-in calendar while none is loaded.
    CalendarioEscolar activeCalendario() const;
    // A new classifier over activeCalendario() on every call.
    CalendarioSEP util() const;

    // The school of the last loadCalendario (a reload by state keeps it);
    // none when that load named no school.
    const std::optional<QString>& centroCargado() const { return m_centroCargado; }

    // An empty school id counts as none.
    void loadCalendario(const std::optional<QString>& centroTrabajoId, const QString& estado);
    // Reloads the state's calendar unless a school calendar is loaded.
    void loadCalendarioByEstado(const QString& estado);

    // Suspends classes on that day of the school (one suspension per day:
    // the newest reason wins) and saves the calendar as the school's own.
    // Nothing happens while no calendar is loaded.
    void addExcepcion(const QString& centroTrabajoId, const QDate& fecha, const QString& motivo);
    // Takes every suspension of that day away and saves the calendar (also
    // when there was none). Nothing happens while no calendar is loaded.
    void removeExcepcion(const QString& centroTrabajoId, const QDate& fecha);

    // Stores `calendario` as the school's own calendar and makes it the
    // loaded one. It keeps its id and creation time only when it already is
    // that school's calendar; any other (built-in, state, another school's)
    // becomes a new calendar with a new id, created now, leaving the stored
    // original untouched. A calendar taken from another school brings along
    // none of that school's suspended days.
    void saveCalendarioEscuela(const QString& centroTrabajoId, const CalendarioEscolar& calendario);

    // "yyyy-MM-dd" as the suspension events store their day.
    static QString textoDia(const QDate& fecha);

signals:
    void changed();

private:
    // The loaded calendar's events as the school may take them: without
    // another school's suspensions.
    QList<EventoEspecial> eventosParaEscuela(const QString& centroTrabajoId) const;
    void guardarEscuela(const QString& centroTrabajoId, const CalendarioEscolar& calendario,
                         bool eventosDeLaEscuela);

    std::unique_ptr<CalendarioRepository> m_repository;
    std::optional<CalendarioEscolar> m_calendario;
    std::optional<QString> m_centroCargado;
};
