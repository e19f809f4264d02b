#pragma once

#include "models/calendario_escolar.h"
#include "utils/tipo_dia_escolar.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

// Classifies the days of one calendar. Built once from the calendar's
// special events; later changes of the calendar are not followed. A
// malformed event is skipped (and logged once per run) so that one bad
// downloaded row cannot stop every screen that draws days.
class CalendarioSEP {
public:
    explicit CalendarioSEP(CalendarioEscolar calendario);

    const CalendarioEscolar& calendario() const { return m_calendario; }

    // The time of day plays no part.
    TipoDiaEscolar getTipoDia(const QDate& fecha) const;
    TipoDiaEscolar getTipoDia(const QDateTime& fecha) const { return getTipoDia(fecha.date()); }
    bool isHabil(const QDate& fecha) const { return getTipoDia(fecha) == TipoDiaEscolar::habil; }
    bool isHabil(const QDateTime& fecha) const { return isHabil(fecha.date()); }
    // The text naming the day's type; for an exception, its reason.
    QString obtenerTooltipInhabil(const QDate& fecha) const;
    QString obtenerTooltipInhabil(const QDateTime& fecha) const { return obtenerTooltipInhabil(fecha.date()); }
    std::optional<QString> getMotivoExcepcion(const QDate& fecha) const;
    std::optional<QString> getMotivoExcepcion(const QDateTime& fecha) const { return getMotivoExcepcion(fecha.date()); }

private:
    void addEvento(const EventoEspecial& evento);

    CalendarioEscolar m_calendario;
    // The first and last day whose local midnight lies within the moments
    // t1Inicio and t3Fin: a year that starts at 10:00 on a Monday starts on
    // the Tuesday, one that ends at 10:00 on a Wednesday ends that day.
    QDate m_inicioCiclo;
    QDate m_finCiclo;
    // Vacation ranges (first and last day) rather than every day: a range
    // comes from the cloud and its length is not ours to trust.
    QList<std::pair<QDate, QDate>> m_vacaciones;
    QSet<QDate> m_consejoTecnico;
    QSet<QDate> m_festivos;
    QHash<QDate, QString> m_excepciones;
};
