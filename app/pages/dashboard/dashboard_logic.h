#pragma once

// The dashboard's rules that need no widget: trimester cards, the week of
// the attendance strip, day counts and percentages, and the looks of day
// types and attendance states. Dates are calendar dates throughout, so a
// change of daylight-saving time can never skip or repeat a day.

#include "models/alumno.h"
#include "models/asistencia.h"
#include "models/calendario_escolar.h"
#include "models/centro_trabajo.h"
#include "models/grupo.h"
#include "utils/tipo_dia_escolar.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace DashboardLogic {


// "28 Ago - 30 Nov": days without leading zeros, months abbreviated.
QString formatRange(const DateTimeRange& range);

// What a trimester card shows.
struct TrimestreInfo {
    int numero = 0;
    QString title;  // "1er Trimestre", "2do Trimestre", "3er Trimestre"
    QString dates;  // formatRange of its range
    QString status; // "En curso", "Finalizado" or "Próximo"
    QColor color;
    QString icon; // the digit icon
    bool isCurrent = false;
    DateTimeRange range;
};

// The card of trimester n (1..3) for `today`; none while the three ranges
// are not loaded (or for another n). Whole days are compared: the first
// and last day both belong to the trimester.
std::optional<TrimestreInfo> getTriInfo(const QList<DateTimeRange>& ranges, int n, const QDate& today);

// The first trimester (1..3) whose range holds `today`; 3 when none does
// (before the year, between two trimesters, after the third). 0 while the
// ranges are not loaded.
int activeTrimester(const QList<DateTimeRange>& ranges, const QDate& today);

// The Monday of the strip for a moment of the week: Saturday and Sunday
// give the Monday just before them.
QDate weekMonday(const QDate& base);
// Monday to Friday of that week.
QList<QDate> weekDays(const QDate& base);

// Green 700 from 90 up, orange 700 from 70, red 700 below.
QColor percentColor(int percent);

// A student counts as present when the mark is presente or justificado.
bool countsAsPresent(EstadoAsistencia estado);

// The mark of each listed student of the group on that day, by student id:
// of two marks of one student and day the later in the list wins. Marks of
// other groups, other days and unlisted students are left out.
QHash<QString, Asistencia> marksOfDay(const QList<Asistencia>& marks, const QString& grupoId,
                                      const QList<Alumno>& alumnos, const QDate& day);

struct DayCounts {
    int asistentes = 0;  // presente or justificado
    int ausentes = 0;    // falta
    int retardos = 0;    // retardo
    int sinRegistro = 0; // no mark at all
    int records() const { return asistentes + ausentes + retardos; }
};
DayCounts countDay(const QList<Alumno>& alumnos, const QHash<QString, Asistencia>& marksOfTheDay);

// "Asistencia Hoy" or "Asistencia 7/3".
QString daySummaryTitle(const QDate& selected, const QDate& today);

// How the strip shows a day that is not a school day.
struct DayTypeStyle {
    QString label; // may hold a line break
    QString icon;
    QColor accent;
    QColor background;
};
DayTypeStyle dayTypeStyle(TipoDiaEscolar tipo);

// The roll call's state chip and its legend.
QColor estadoChipColor(EstadoAsistencia estado);
QColor estadoLegendColor(EstadoAsistencia estado);
QString estadoWord(EstadoAsistencia estado);

// One mark per listed student, in list order, for the day of a roll call:
// the id of the student's existing mark of that day when there is one,
// else a new one; the state the dialog holds (presente when it holds none).
QList<Asistencia> buildRollCall(const QList<Alumno>& alumnos, const QHash<QString, Asistencia>& existing,
                                const QHash<QString, EstadoAsistencia>& estados, const QString& grupoId,
                                const QDate& day);

// The selection the dashboard keeps after the stores changed: the selected
// school when the list still holds it (by id), else the first school, else
// none; then the selected group among that school's groups (all groups
// when there is no school), else the first of them, else none.
struct Selection {
    std::optional<CentroTrabajo> centro;
    std::optional<Grupo> grupo;
};
Selection syncSelections(const QList<Grupo>& grupos, const QList<CentroTrabajo>& centros,
                         const std::optional<CentroTrabajo>& centro, const std::optional<Grupo>& grupo);

// The groups the group selector offers for a school (all when none).
QList<Grupo> gruposDe(const QList<Grupo>& grupos, const std::optional<CentroTrabajo>& centro);

} // namespace DashboardLogic
