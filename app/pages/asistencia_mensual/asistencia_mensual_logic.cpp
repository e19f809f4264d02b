/*
 * Holds the widget-free rules of the monthly grid. These cover month arithmetic, picking the
 * group's students and one month's marks, a cell's effective state, tap cycling, the records a
 * save builds, scroll and slider conversion, the box hit test and the colours. A cell's state is
 * looked up in order: the pending edit, then the stored mark, then presente. Pendientes keeps its
 * edits as a list of per-student lists that is searched linearly, which preserves first-edit
 * order. buildRecords reads that order and reuses stored marks' ids.
 */
#include "pages/asistencia_mensual/asistencia_mensual_logic.h"

#include "utils/asistencia_text.h"

#include <QTime>

#include <algorithm>
#include <cmath>

namespace AsistenciaMensualLogic {

QDate addMonths(const QDate& mes, int delta) {
    // Moving to day 1 first avoids Qt's day clamping: 31 January plus one month gives 1 February.
    return QDate(mes.year(), mes.month(), 1).addMonths(delta);
}

int daysInMonth(const QDate& mes) {
    return mes.daysInMonth();
}

bool sameMonth(const QDate& a, const QDate& b) {
    return a.year() == b.year() && a.month() == b.month();
}

QList<Alumno> filasDelGrupo(const QList<Alumno>& alumnos, const QString& grupoId) {
    QList<Alumno> filas;
    for (const Alumno& alumno : alumnos)
        if (alumno.grupoId == grupoId && !alumno.isDeleted)
            filas.append(alumno);
    return filas;
}

Marcas marcasDelMes(const QList<Asistencia>& asistencias, const QString& grupoId, int year, int month) {
    Marcas marcas;
    for (const Asistencia& a : asistencias) {
        const QDate day = a.fecha.date();
        // Only the date part of the mark's time is compared, so its time of day plays no part.
        if (a.grupoId != grupoId || day.year() != year || day.month() != month)
            continue;
        // insert replaces any earlier mark of the same student and day.
        marcas[a.alumnoId].insert(day.day(), a);
    }
    return marcas;
}

std::optional<EstadoAsistencia> Pendientes::get(const QString& alumnoId, int day) const {
    for (const auto& [id, days] : m_alumnos) {
        if (id != alumnoId)
            continue;
        for (const auto& [d, estado] : days)
            if (d == day)
                return estado;
        // Each student appears only once, so once the student's list lacks the day, the search can
        // stop.
        return std::nullopt;
    }
    return std::nullopt;
}

void Pendientes::set(const QString& alumnoId, int day, EstadoAsistencia estado) {
    for (auto& [id, days] : m_alumnos) {
        if (id != alumnoId)
            continue;
        for (auto& [d, e] : days) {
            if (d == day) {
                e = estado;
                return;
            }
        }
        // A repeated edit keeps its first position; a new day goes at the end of that student's
        // list, and a new student at the end of the list.
        days.append({day, estado});
        return;
    }
    m_alumnos.append({alumnoId, {{day, estado}}});
}

// Counts (student, day) pairs, so editing the same cell again adds nothing.
int Pendientes::count() const {
    int n = 0;
    for (const auto& entry : m_alumnos)
        n += int(entry.second.size());
    return n;
}

EstadoAsistencia estadoCelda(const Pendientes& pendientes, const Marcas& marcas, const QString& alumnoId, int day) {
    if (const auto pending = pendientes.get(alumnoId, day))
        return *pending;
    const auto it = marcas.constFind(alumnoId);
    if (it != marcas.constEnd()) {
        const auto mark = it->constFind(day);
        if (mark != it->constEnd())
            return mark->estado;
    }
    // A cell with no edit and no stored mark shows presente.
    return EstadoAsistencia::presente;
}

void rotarEstado(Pendientes& pendientes, const Marcas& marcas, const QString& alumnoId, int day) {
    // The next state is taken from the cell's effective state, so repeated taps keep cycling
    // instead of starting again from the stored mark.
    pendientes.set(alumnoId, day, AsistenciaText::nextEstado(estadoCelda(pendientes, marcas, alumnoId, day)));
}

QList<Asistencia> buildRecords(const Pendientes& pendientes, const Marcas& marcas, const QList<Alumno>& filas,
                               const QString& grupoId, int year, int month,
                               const std::function<QString()>& newId) {
    QList<Asistencia> records;
    const QDate first(year, month, 1);
    for (const auto& [alumnoId, days] : pendientes.entries()) {
        const bool listed = std::any_of(filas.begin(), filas.end(),
                                        [&id = alumnoId](const Alumno& a) { return a.id == id; });
        if (!listed)
            continue;
        const auto stored = marcas.constFind(alumnoId);
        for (const auto& [day, estado] : days) {
            // Days outside the month are dropped: day 31 in April, for example.
            if (day < 1 || day > first.daysInMonth())
                continue;
            QString id;
            if (stored != marcas.constEnd()) {
                const auto mark = stored->constFind(day);
                if (mark != stored->constEnd())
                    id = mark->id;
            }
            // A stored mark of that student and day lends its id to the record; otherwise newId
            // supplies a fresh one.
            if (id.isEmpty())
                id = newId();
            records.append(Asistencia(id, grupoId, alumnoId, QDateTime(QDate(year, month, day), QTime(0, 0)), estado));
        }
    }
    return records;
}

std::optional<int> offsetHoy(const QDate& mes, const QDate& today, int maxExtent) {
    if (!sameMonth(mes, today))
        return std::nullopt;
    // Today the 10th gives 9 x 44 = 396, less 22, which is 374. The 1st stays at 0.
    int offset = (today.day() - 1) * cellWidth;
    if (offset > 0)
        offset -= cellWidth / 2;
    return std::clamp(offset, 0, std::max(0, maxExtent));
}

std::optional<double> sliderForOffset(int offset, int maxExtent) {
    if (maxExtent <= 0)
        return std::nullopt;
    // An offset of 500 with a maximum of 1000 gives 0.5.
    return std::clamp(double(offset) / double(maxExtent), 0.0, 1.0);
}

std::optional<int> offsetForSlider(double value, int maxExtent) {
    if (maxExtent <= 0)
        return std::nullopt;
    // 0.3333 x 1844 = 614.6, which rounds to 615.
    return int(std::lround(std::clamp(value, 0.0, 1.0) * maxExtent));
}

bool sliderShouldFollow(double current, double next) {
    return std::abs(next - current) > sliderFollowThreshold;
}

bool hitsBox(double x, double y) {
    const double left = (cellWidth - boxSize) / 2.0;
    const double top = (rowHeight - boxSize) / 2.0;
    // The box spans x in [7, 37) and y in [9, 39) of the 44 x 48 cell.
    return x >= left && x < left + boxSize && y >= top && y < top + boxSize;
}

EstiloInhabil estiloInhabil(TipoDiaEscolar tipo) {
    switch (tipo) {
    case TipoDiaEscolar::vacaciones:
        return {0xFFFFF3E0, 0xFFFFCC80, QStringLiteral("beach_access")};
    case TipoDiaEscolar::consejoTecnico:
        return {0xFFF3E5F5, 0xFFCE93D8, QStringLiteral("groups")};
    case TipoDiaEscolar::festivo:
        return {0xFFE0F2F1, 0xFF80CBC4, QStringLiteral("celebration")};
    case TipoDiaEscolar::fueraDeCiclo:
        return {0xFFEEEEEE, 0xFFBDBDBD, QStringLiteral("close")};
    case TipoDiaEscolar::finDeSemana:
    case TipoDiaEscolar::excepcion:
    case TipoDiaEscolar::habil:
        break;
    }
    // Weekends, exceptions and working days all get the grey "block" look.
    return {0xFFF5F5F5, 0xFFE0E0E0, QStringLiteral("block")};
}

quint32 colorEstado(EstadoAsistencia estado) {
    switch (estado) {
    case EstadoAsistencia::presente:
        return 0xFF43A047;
    case EstadoAsistencia::falta:
        return 0xFFE53935;
    case EstadoAsistencia::retardo:
        return 0xFFFFA000;
    case EstadoAsistencia::justificado:
        return 0xFF1E88E5;
    }
    // Reached only by a value outside the four enum cases; it gets the colour of presente.
    return 0xFF43A047;
}

} // namespace AsistenciaMensualLogic
