#pragma once

// The monthly attendance grid's rules that need no widget: its geometry,
// month arithmetic, which marks and students it takes from the shared
// stores, cell states and tap cycling, the records a save builds, and how
// the day slider and the scroll position follow each other.

#include "models/alumno.h"
#include "models/asistencia.h"
#include "utils/tipo_dia_escolar.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace AsistenciaMensualLogic {

inline constexpr int cellWidth = 44;
inline constexpr int rowHeight = 48;
inline constexpr int headerHeight = 56;
inline constexpr int studentColumnWidth = 280;
inline constexpr int boxSize = 30;
// A slider move smaller than this is not worth a rebuild.
inline constexpr double sliderFollowThreshold = 0.005;

// Day 1 of the month `delta` months after the month of `mes`.
QDate addMonths(const QDate& mes, int delta);
int daysInMonth(const QDate& mes);
bool sameMonth(const QDate& a, const QDate& b);

// The students of the list that belong to the group, in the list's order:
// the student store is shared and may hold another group.
QList<Alumno> filasDelGrupo(const QList<Alumno>& alumnos, const QString& grupoId);

// Student id -> day of the month -> mark, from the marks of the group in
// that year and month only (of two marks of one student and day the later
// in the list wins). Whatever month the store holds, the grid never shows
// or reuses another month's or group's marks.
using Marcas = QHash<QString, QMap<int, Asistencia>>;
Marcas marcasDelMes(const QList<Asistencia>& asistencias, const QString& grupoId, int year, int month);

// The teacher's edits since the last load, save or month change, in the
// order they were first made: students in the order of their first edit,
// and within a student the days in the order of their first edit.
class Pendientes {
public:
    bool isEmpty() const { return m_alumnos.isEmpty(); }
    void clear() { m_alumnos.clear(); }
    std::optional<EstadoAsistencia> get(const QString& alumnoId, int day) const;
    void set(const QString& alumnoId, int day, EstadoAsistencia estado);
    // (student id, [(day, state)...]) in edit order.
    const QList<std::pair<QString, QList<std::pair<int, EstadoAsistencia>>>>& entries() const { return m_alumnos; }
    int count() const;

private:
    QList<std::pair<QString, QList<std::pair<int, EstadoAsistencia>>>> m_alumnos;
};

// The pending edit, else the stored mark, else presente.
EstadoAsistencia estadoCelda(const Pendientes& pendientes, const Marcas& marcas, const QString& alumnoId, int day);
// Writes the state after the cell's current one into the pending edits.
void rotarEstado(Pendientes& pendientes, const Marcas& marcas, const QString& alumnoId, int day);

// One record per pending edit of a listed student (edits of anyone else
// are dropped), in edit order: the id of the stored mark of that student
// and day when there is one, else a new id; the day at local midnight.
QList<Asistencia> buildRecords(const Pendientes& pendientes, const Marcas& marcas, const QList<Alumno>& filas,
                               const QString& grupoId, int year, int month,
                               const std::function<QString()>& newId);

// Where "today" scrolls the day area: none outside the current month;
// else (day - 1) x 44, less 22 when above 0, clamped to 0..maxExtent.
std::optional<int> offsetHoy(const QDate& mes, const QDate& today, int maxExtent);
// The slider's value for a scroll offset (0..1); none while nothing scrolls.
std::optional<double> sliderForOffset(int offset, int maxExtent);
// The offset a slider value asks for; none while nothing scrolls.
std::optional<int> offsetForSlider(double value, int maxExtent);
bool sliderShouldFollow(double current, double next);

// Whether a point of a day cell (0..44, 0..48) falls in its centred box.
bool hitsBox(double x, double y);

// The looks of states and non-working days, as ARGB.
struct EstiloInhabil {
    quint32 background;
    quint32 iconColor;
    QString icon; // a Material icon name
};
EstiloInhabil estiloInhabil(TipoDiaEscolar tipo);
quint32 colorEstado(EstadoAsistencia estado);

} // namespace AsistenciaMensualLogic
