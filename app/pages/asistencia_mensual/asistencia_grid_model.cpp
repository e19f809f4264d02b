/*
 * Table model of one group's attendance for one month: a row for each student in m_filas and a
 * column for each day of m_mes, where column c is day c + 1. A cell's state comes from the saved
 * marks (m_marcas) with the unsaved edits (m_pendientes) laid over them, both keyed by student id
 * and day number. Only working days (habil) show a state, and m_tipos caches each column's day
 * type from the calendar. The setters reset the whole model; rotar changes one cell and reports it
 * through dataChanged and pendientesChanged, and buildRecords turns the pending edits into records
 * to save.
 */
#include "pages/asistencia_mensual/asistencia_grid_model.h"

#include "services/platform.h"
#include "utils/asistencia_text.h"

#include <QColor>

namespace Logic = AsistenciaMensualLogic;

AsistenciaGridModel::AsistenciaGridModel(QObject* parent) : QAbstractTableModel(parent) {}

int AsistenciaGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_filas.size());
}

int AsistenciaGridModel::columnCount(const QModelIndex& parent) const {
    // A model with no month set has zero columns; March has 31.
    return parent.isValid() || !m_mes.isValid() ? 0 : m_mes.daysInMonth();
}

QDate AsistenciaGridModel::dateOf(int column) const {
    // Column 0 is day 1 of the month.
    return QDate(m_mes.year(), m_mes.month(), column + 1);
}

TipoDiaEscolar AsistenciaGridModel::tipoDia(int column) const {
    // Columns outside the cache, including every column when there is no calendar and m_tipos is
    // empty, count as working days.
    return column >= 0 && column < m_tipos.size() ? m_tipos.at(column) : TipoDiaEscolar::habil;
}

bool AsistenciaGridModel::isHoy(int column) const {
    return dateOf(column) == m_today;
}

EstadoAsistencia AsistenciaGridModel::estado(int row, int column) const {
    // row must be a valid index into m_filas; the day passed is column + 1.
    return Logic::estadoCelda(m_pendientes, m_marcas, m_filas.at(row).id, column + 1);
}

QVariant AsistenciaGridModel::data(const QModelIndex& index, int role) const {
    // Rejects indexes past the current rows or days before any role reads m_filas or dateOf.
    if (!index.isValid() || index.row() >= m_filas.size() || index.column() >= columnCount())
        return {};
    const int column = index.column();
    const TipoDiaEscolar tipo = tipoDia(column);
    const bool habil = tipo == TipoDiaEscolar::habil;
    switch (role) {
    case Qt::DisplayRole:
        return habil ? QVariant(letra(estado(index.row(), column))) : QVariant();
    case Qt::ForegroundRole:
        return habil ? QVariant(QColor::fromRgba(Logic::colorEstado(estado(index.row(), column)))) : QVariant();
    case Qt::ToolTipRole:
        // Only non-working days get a tooltip, and only when a calendar is set.
        return habil || !m_calendario ? QVariant() : QVariant(m_calendario->obtenerTooltipInhabil(dateOf(column)));
    case EstadoRole:
        return habil ? QVariant(int(estado(index.row(), column))) : QVariant();
    case PendingRole:
        // True only on working days that have an unsaved edit for this student and day.
        return habil && m_pendientes.get(m_filas.at(index.row()).id, column + 1).has_value();
    case TipoDiaRole:
        return int(tipo);
    case HoyRole:
        return isHoy(column);
    default:
        return {};
    }
}

QVariant AsistenciaGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers show a 1-based number, with the student's full name as the tooltip.
    if (orientation == Qt::Vertical) {
        if (section < 0 || section >= m_filas.size())
            return {};
        if (role == Qt::DisplayRole)
            return section + 1;
        if (role == Qt::ToolTipRole)
            return m_filas.at(section).nombreCompleto();
        return {};
    }
    if (section < 0 || section >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return section + 1;
    case WeekdayRole:
        return AsistenciaText::weekdayLetter(dateOf(section).dayOfWeek());
    case HoyRole:
        return isHoy(section);
    case Qt::ToolTipRole:
        // Day headers ask the calendar for a tooltip on every day, not only on non-working ones.
        return m_calendario ? QVariant(m_calendario->obtenerTooltipInhabil(dateOf(section))) : QVariant();
    case TipoDiaRole:
        return int(tipoDia(section));
    default:
        return {};
    }
}

// Must run again whenever m_mes or m_calendario changes, which setMonth, setCalendario and setAll
// do; without a month or a calendar it leaves m_tipos empty.
void AsistenciaGridModel::computeTipos() {
    m_tipos.clear();
    if (!m_mes.isValid() || !m_calendario)
        return;
    for (int column = 0; column < m_mes.daysInMonth(); ++column)
        m_tipos.append(m_calendario->getTipoDia(dateOf(column)));
}

void AsistenciaGridModel::setMonth(const QDate& mes) {
    beginResetModel();
    // Any day of the month selects it, so dateOf always builds dates in that month.
    m_mes = QDate(mes.year(), mes.month(), 1);
    computeTipos();
    endResetModel();
}

void AsistenciaGridModel::setFilas(const QList<Alumno>& filas) {
    beginResetModel();
    m_filas = filas;
    endResetModel();
}

void AsistenciaGridModel::setMarcas(const Logic::Marcas& marcas) {
    beginResetModel();
    m_marcas = marcas;
    endResetModel();
}

void AsistenciaGridModel::setCalendario(const CalendarioSEP& calendario) {
    beginResetModel();
    m_calendario = calendario;
    computeTipos();
    endResetModel();
}

void AsistenciaGridModel::setToday(const QDate& today) {
    beginResetModel();
    m_today = today;
    endResetModel();
}

// Replaces every input inside one reset. computeTipos runs only after both the month and the
// calendar have been set.
void AsistenciaGridModel::setAll(const QDate& mes, const QList<Alumno>& filas, const Logic::Marcas& marcas,
                                 const CalendarioSEP& calendario, const QDate& today) {
    beginResetModel();
    m_mes = QDate(mes.year(), mes.month(), 1);
    m_filas = filas;
    m_marcas = marcas;
    m_calendario = calendario;
    m_today = today;
    computeTipos();
    endResetModel();
}

bool AsistenciaGridModel::rotar(int row, int column) {
    // Out-of-range cells and non-working days return false and emit nothing.
    if (row < 0 || row >= m_filas.size() || column < 0 || column >= columnCount())
        return false;
    if (tipoDia(column) != TipoDiaEscolar::habil)
        return false;
    // The edit is kept in m_pendientes, with m_marcas used as the saved state; only this cell is
    // reported as changed.
    Logic::rotarEstado(m_pendientes, m_marcas, m_filas.at(row).id, column + 1);
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell);
    emit pendientesChanged();
    return true;
}

void AsistenciaGridModel::clearPendientes() {
    // When nothing is pending there is no reset and no signal, so the repeated calls from loading
    // and from month changes cost nothing.
    if (m_pendientes.isEmpty())
        return;
    beginResetModel();
    m_pendientes.clear();
    endResetModel();
    emit pendientesChanged();
}

QList<Asistencia> AsistenciaGridModel::buildRecords(const QString& grupoId) const {
    // Each new record's id comes from the platform's UUID generator, passed in as a callable.
    return Logic::buildRecords(m_pendientes, m_marcas, m_filas, grupoId, m_mes.year(), m_mes.month(),
                               [] { return Platform::random().uuid(); });
}
