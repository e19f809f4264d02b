/*
 * Implements the dashboard's widget-free rules as free functions that take store data and dates
 * and return plain values, which the page turns into panel states. getTriInfo and activeTrimester
 * read the first three ranges through holds, which compares calendar dates only. weekDays builds
 * on weekMonday, marksOfDay produces the hash that countDay and buildRollCall read, and
 * syncSelections narrows the groups through gruposDe. Apart from the constant tables in
 * getTriInfo, no function keeps anything between calls.
 */
#include "pages/dashboard/dashboard_logic.h"

#include "services/platform.h"
#include "utils/asistencia_text.h"
#include "widgets/material_colors.h"

#include <QSet>
#include <QTime>

namespace DashboardLogic {

// Only the date parts are printed, so the times of day in the range never change the text.
QString formatRange(const DateTimeRange& range) {
    const QDate start = range.start.date();
    const QDate end = range.end.date();
    return QString::number(start.day()) + QLatin1Char(' ') + AsistenciaText::monthAbbrev(start.month()) + QStringLiteral(" - ") +
           QString::number(end.day()) + QLatin1Char(' ') + AsistenciaText::monthAbbrev(end.month());
}

namespace {

// Both ends are inclusive, because only dates are compared. With a range from 28 Aug 08:00 to 30
// Nov 00:00, both 28 Aug and 30 Nov are held.
bool holds(const DateTimeRange& range, const QDate& day) {
    return day >= range.start.date() && day <= range.end.date();
}

} // namespace

// The size check keeps every at(n - 1) below in bounds. The three tables share the same index, so
// n = 2 gives "2do Trimestre", the second colour and "looks_two".
std::optional<TrimestreInfo> getTriInfo(const QList<DateTimeRange>& ranges, int n, const QDate& today) {
    if (ranges.size() < 3 || n < 1 || n > 3)
        return std::nullopt;
    // Built once on the first call and shared by every later call.
    static const QStringList titles{QStringLiteral("1er Trimestre"), QStringLiteral("2do Trimestre"),
                                    QStringLiteral("3er Trimestre")};
    static const QList<QRgb> colors{0xFF4A90E2, 0xFFF5A623, 0xFF7ED321};
    static const QStringList icons{QStringLiteral("looks_one"), QStringLiteral("looks_two"),
                                   QStringLiteral("looks_3")};
    TrimestreInfo info;
    info.numero = n;
    info.range = ranges.at(n - 1);
    info.title = titles.at(n - 1);
    info.color = QColor::fromRgba(colors.at(n - 1));
    info.icon = icons.at(n - 1);
    info.dates = formatRange(info.range);
    // For a range of 28 Aug to 30 Nov: today 1 Dec is not held and is after the end, so
    // "Finalizado". Today 1 Aug is neither, so "Próximo".
    info.isCurrent = holds(info.range, today);
    if (info.isCurrent)
        info.status = QStringLiteral("En curso");
    else if (today > info.range.end.date())
        info.status = QStringLiteral("Finalizado");
    else
        info.status = QStringLiteral("Próximo");
    return info;
}

// The trimesters are tried in order, so if two ranges overlap, the lower number wins. Ranges after
// the third are never read.
int activeTrimester(const QList<DateTimeRange>& ranges, const QDate& today) {
    if (ranges.size() < 3)
        return 0;
    for (int i = 0; i < 3; ++i) {
        if (holds(ranges.at(i), today))
            return i + 1;
    }
    return 3;
}

// Qt numbers Monday 1 to Sunday 7. A Sunday therefore steps back 6 days and a Saturday 5, both to
// the Monday of their own week.
QDate weekMonday(const QDate& base) {
    return base.addDays(-(base.dayOfWeek() - 1));
}

// The list always holds exactly five dates. A Saturday base gives the Monday to Friday just past.
QList<QDate> weekDays(const QDate& base) {
    const QDate monday = weekMonday(base);
    QList<QDate> days;
    for (int i = 0; i < 5; ++i)
        days.append(monday.addDays(i));
    return days;
}

// Both bounds are inclusive: 90 gives green, 89 and 70 give orange, 69 and any negative value give
// red.
QColor percentColor(int percent) {
    if (percent >= 90)
        return QColor::fromRgba(MaterialColors::green700);
    if (percent >= 70)
        return QColor::fromRgba(MaterialColors::orange700);
    return QColor::fromRgba(MaterialColors::red700);
}

bool countsAsPresent(EstadoAsistencia estado) {
    return estado == EstadoAsistencia::presente || estado == EstadoAsistencia::justificado;
}

// The student ids go into a set first, so each mark costs one hash lookup. QHash::insert replaces
// an existing key, which is how the later of two marks wins. The mark's date alone is compared
// with day, so its time of day does not matter.
QHash<QString, Asistencia> marksOfDay(const QList<Asistencia>& marks, const QString& grupoId,
                                      const QList<Alumno>& alumnos, const QDate& day) {
    QSet<QString> listed;
    for (const Alumno& a : alumnos)
        listed.insert(a.id);
    QHash<QString, Asistencia> result;
    for (const Asistencia& m : marks) {
        if (m.grupoId == grupoId && m.fecha.date() == day && listed.contains(m.alumnoId))
            result.insert(m.alumnoId, m);
    }
    return result;
}

// Each listed student is counted once. A student without an entry goes to sinRegistro, and marks
// of students not in alumnos are never looked at. For 30 students with 25 marks, sinRegistro is 5.
DayCounts countDay(const QList<Alumno>& alumnos, const QHash<QString, Asistencia>& marksOfTheDay) {
    DayCounts counts;
    for (const Alumno& a : alumnos) {
        const auto found = marksOfTheDay.constFind(a.id);
        if (found == marksOfTheDay.constEnd()) {
            ++counts.sinRegistro;
            continue;
        }
        switch (found->estado) {
        case EstadoAsistencia::presente:
        case EstadoAsistencia::justificado:
            ++counts.asistentes;
            break;
        case EstadoAsistencia::falta:
            ++counts.ausentes;
            break;
        case EstadoAsistencia::retardo:
            ++counts.retardos;
            break;
        }
    }
    return counts;
}

// Full dates are compared, so the same day and month of another year is not "Hoy". No year is
// printed and neither part is zero-padded.
QString daySummaryTitle(const QDate& selected, const QDate& today) {
    if (selected == today)
        return QStringLiteral("Asistencia Hoy");
    return QStringLiteral("Asistencia ") + QString::number(selected.day()) + QLatin1Char('/') +
           QString::number(selected.month());
}

// Weekend, exception and school days leave the switch and share the "Inhábil" look below, as does
// any value the switch does not name. The labels with "\n" wrap onto two lines.
DayTypeStyle dayTypeStyle(TipoDiaEscolar tipo) {
    using namespace MaterialColors;
    auto style = [](const char16_t* label, const char16_t* icon, QRgb accent, QRgb background) {
        return DayTypeStyle{QString::fromUtf16(label), QString::fromUtf16(icon), QColor::fromRgba(accent),
                            QColor::fromRgba(background)};
    };
    switch (tipo) {
    case TipoDiaEscolar::vacaciones:
        return style(u"Vacaciones", u"beach_access", orange200, orange50);
    case TipoDiaEscolar::consejoTecnico:
        return style(u"Consejo\nTécnico", u"groups", purple200, purple50);
    case TipoDiaEscolar::festivo:
        return style(u"Festivo", u"celebration", teal200, teal50);
    case TipoDiaEscolar::fueraDeCiclo:
        return style(u"Fuera de\nCiclo", u"close", grey400, grey200);
    case TipoDiaEscolar::finDeSemana:
    case TipoDiaEscolar::excepcion:
    case TipoDiaEscolar::habil:
        break;
    }
    return style(u"Inhábil", u"block", grey300, grey100);
}

// The chip uses the 600/700 shades, while estadoLegendColor below uses the base shades for the
// same states. The return after the switch covers any value the switch does not name.
QColor estadoChipColor(EstadoAsistencia estado) {
    switch (estado) {
    case EstadoAsistencia::presente:
        return QColor::fromRgba(MaterialColors::green600);
    case EstadoAsistencia::falta:
        return QColor::fromRgba(MaterialColors::red600);
    case EstadoAsistencia::retardo:
        return QColor::fromRgba(MaterialColors::orange700);
    case EstadoAsistencia::justificado:
        return QColor::fromRgba(MaterialColors::blue600);
    }
    return QColor::fromRgba(MaterialColors::green600);
}

QColor estadoLegendColor(EstadoAsistencia estado) {
    switch (estado) {
    case EstadoAsistencia::presente:
        return QColor::fromRgba(MaterialColors::green);
    case EstadoAsistencia::falta:
        return QColor::fromRgba(MaterialColors::red);
    case EstadoAsistencia::retardo:
        return QColor::fromRgba(MaterialColors::orange);
    case EstadoAsistencia::justificado:
        return QColor::fromRgba(MaterialColors::blue);
    }
    return QColor::fromRgba(MaterialColors::green);
}

QString estadoWord(EstadoAsistencia estado) {
    switch (estado) {
    case EstadoAsistencia::presente:
        return QStringLiteral("Presente");
    case EstadoAsistencia::falta:
        return QStringLiteral("Falta");
    case EstadoAsistencia::retardo:
        return QStringLiteral("Retardo");
    case EstadoAsistencia::justificado:
        return QStringLiteral("Justificado");
    }
    return QStringLiteral("Presente");
}


// Every mark gets the midnight of day as its time, the same moment the page queries by. Reusing
// the existing mark's id lets a save replace that day's mark instead of adding a second one.
// Students who are in existing but not in alumnos get no entry.
QList<Asistencia> buildRollCall(const QList<Alumno>& alumnos, const QHash<QString, Asistencia>& existing,
                                const QHash<QString, EstadoAsistencia>& estados, const QString& grupoId,
                                const QDate& day) {
    const QDateTime fecha(day, QTime(0, 0));
    QList<Asistencia> list;
    list.reserve(alumnos.size());
    for (const Alumno& alumno : alumnos) {
        const auto mark = existing.constFind(alumno.id);
        const QString id = mark != existing.constEnd() ? mark->id : Platform::random().uuid();
        list.append(Asistencia(id, grupoId, alumno.id, fecha, estados.value(alumno.id, EstadoAsistencia::presente)));
    }
    return list;
}

// Matches are made by id, but the records are taken from the lists, so renamed entries come
// through. For example: the old school A is missing from [B, C], so B is chosen. Group g1 belonged
// to A and is not among B's groups [g3, g4], so g3 is chosen.
Selection syncSelections(const QList<Grupo>& grupos, const QList<CentroTrabajo>& centros,
                         const std::optional<CentroTrabajo>& centro, const std::optional<Grupo>& grupo) {
    Selection result;
    if (centro) {
        for (const CentroTrabajo& c : centros) {
            if (c.id == centro->id) {
                result.centro = c;
                break;
            }
        }
    }
    if (!result.centro && !centros.isEmpty())
        result.centro = centros.first();
    const QList<Grupo> candidatos = gruposDe(grupos, result.centro);
    if (grupo) {
        for (const Grupo& g : candidatos) {
            if (g.id == grupo->id) {
                result.grupo = g;
                break;
            }
        }
    }
    if (!result.grupo && !candidatos.isEmpty())
        result.grupo = candidatos.first();
    return result;
}

// Without a school the whole list comes back unfiltered; otherwise the store order of the matching
// groups is kept.
QList<Grupo> gruposDe(const QList<Grupo>& grupos, const std::optional<CentroTrabajo>& centro) {
    if (!centro)
        return grupos;
    QList<Grupo> result;
    for (const Grupo& g : grupos) {
        if (g.centroTrabajoId == centro->id)
            result.append(g);
    }
    return result;
}

} // namespace DashboardLogic
