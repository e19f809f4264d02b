/*
 * A table model of one group's roll call for a day: one row per student, with a name column and a
 * state column. It keeps one state per student id, seeded from the day's marks or presente, and
 * changes it only through setEstado. setData with an int and advance both lead there, and each
 * real change emits dataChanged across the student's row. rollCall passes the students, the marks
 * as given and the current states to DashboardLogic::buildRollCall.
 */
#include "pages/dashboard/roll_call_model.h"
#include "utils/asistencia_text.h"

#include "pages/dashboard/dashboard_logic.h"

#include <QColor>

#include <optional>

namespace Logic = DashboardLogic;

namespace {

// Only an exact Int is read: a QVariant holding the text "2" or true is refused even though toInt
// would convert it. The int must also equal one of the listed states; anything else gives nullopt,
// and setData then returns false.
std::optional<EstadoAsistencia> estadoFrom(const QVariant& value) {
    // A number in a text, or a truth value, is no state.
    if (value.typeId() != QMetaType::Int)
        return std::nullopt;
    const int n = value.toInt();
    for (EstadoAsistencia estado : estadosAsistencia()) {
        if (static_cast<int>(estado) == n)
            return estado;
    }
    return std::nullopt;
}

} // namespace

RollCallModel::RollCallModel(const QList<Alumno>& alumnos, const QHash<QString, Asistencia>& marksOfTheDay,
                             QObject* parent)
    : QAbstractTableModel(parent), m_alumnos(alumnos), m_marks(marksOfTheDay) {
    // Keyed by student id: a student with a mark takes its state, the rest presente. Two students
    // with the same id share one entry.
    for (const Alumno& alumno : alumnos) {
        const auto mark = marksOfTheDay.constFind(alumno.id);
        m_estados.insert(alumno.id, mark != marksOfTheDay.constEnd() ? mark->estado : EstadoAsistencia::presente);
    }
}

int RollCallModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_alumnos.size());
}

int RollCallModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns;
}

// Goes through the row's id, so rows with the same id always show the same state.
EstadoAsistencia RollCallModel::estado(int row) const {
    return estadoDe(m_alumnos.at(row).id);
}

EstadoAsistencia RollCallModel::estadoDe(const QString& alumnoId) const {
    // Ids the model never held read as presente.
    return m_estados.value(alumnoId, EstadoAsistencia::presente);
}

// The three custom roles answer on either column. Standard roles split by column: the name column
// answers only Display, with the full name. The state column gives the letter, the state as an
// int, its word as the tooltip, its colour and centring.
QVariant RollCallModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Alumno& alumno = m_alumnos.at(index.row());
    switch (role) {
    case alumnoIdRole:
        return alumno.id;
    case femeninoRole:
        // Compared in lower case, so any capitalisation of femenino counts.
        return alumno.genero.toLower() == QStringLiteral("femenino");
    case estadoRole:
        return static_cast<int>(estadoDe(alumno.id));
    default:
        break;
    }
    const EstadoAsistencia estado = estadoDe(alumno.id);
    if (index.column() == nombreColumn) {
        if (role == Qt::DisplayRole)
            return alumno.nombreCompleto();
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return letra(estado);
    case Qt::EditRole:
        return static_cast<int>(estado);
    case Qt::ToolTipRole:
        return Logic::estadoWord(estado);
    case Qt::ForegroundRole:
        return Logic::estadoChipColor(estado);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

QVariant RollCallModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case nombreColumn:
        return QStringLiteral("Alumno");
    case estadoColumn:
        return QStringLiteral("Estado");
    default:
        return {};
    }
}

Qt::ItemFlags RollCallModel::flags(const QModelIndex& index) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Only the state column can be edited.
    if (index.column() == estadoColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

// Refuses the name column, any role other than Edit or estadoRole, and values that are no state.
// It returns true even when the state was already that value, since setEstado then does nothing.
bool RollCallModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        index.column() != estadoColumn || (role != Qt::EditRole && role != estadoRole))
        return false;
    const auto estado = estadoFrom(value);
    if (!estado)
        return false;
    setEstado(m_alumnos.at(index.row()).id, *estado);
    return true;
}

void RollCallModel::advance(int row) {
    // Out-of-range rows are ignored. The next state comes from AsistenciaText::nextEstado applied
    // to the current one.
    if (row < 0 || row >= m_alumnos.size())
        return;
    const QString& id = m_alumnos.at(row).id;
    setEstado(id, AsistenciaText::nextEstado(estadoDe(id)));
}

void RollCallModel::setEstado(const QString& alumnoId, EstadoAsistencia estado) {
    const auto it = m_estados.find(alumnoId);
    // Unknown ids and unchanged states emit nothing. The loop below signals every row with this
    // id, because such rows share one state.
    if (it == m_estados.end() || *it == estado)
        return;
    *it = estado;
    for (int row = 0; row < m_alumnos.size(); ++row) {
        if (m_alumnos.at(row).id == alumnoId) {
            // estadoRole is read on either column.
            emit dataChanged(index(row, nombreColumn), index(row, estadoColumn),
                             {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole, Qt::ForegroundRole, estadoRole});
        }
    }
}

QList<Asistencia> RollCallModel::rollCall(const QString& grupoId, const QDate& day) const {
    // The original marks are kept as given so that buildRollCall can reuse the day's existing
    // marks alongside the current states.
    return Logic::buildRollCall(m_alumnos, m_marks, m_estados, grupoId, day);
}
