#pragma once

#include "models/alumno.h"
#include "pages/asistencia_mensual/asistencia_mensual_logic.h"
#include "utils/calendario_sep.h"

#include <QAbstractTableModel>
#include <QDate>

#include <optional>

// The month's grid: one row per student of the group, one column per day.
// It holds the marks it was given (only the group's marks of the month
// shown) and the teacher's pending edits; the view paints from its roles.
class AsistenciaGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        EstadoRole = Qt::UserRole + 1, // int of EstadoAsistencia (working days)
        PendingRole,                   // bool: the cell holds a pending edit
        TipoDiaRole,                   // int of TipoDiaEscolar
        HoyRole,                       // bool: the column is today's
        WeekdayRole,                   // header: "L", "M", "Mi", ...
    };

    explicit AsistenciaGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // Display: the state's letter on a working day; ToolTip: the day's
    // type text on any other day; Foreground: the state's colour.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Horizontal: the day number (Display), WeekdayRole, HoyRole, ToolTip.
    // Vertical: the row number (Display) and the student's full name
    // (ToolTip).
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Replace what the grid shows (each resets the model).
    void setMonth(const QDate& mes);
    void setFilas(const QList<Alumno>& filas);
    void setMarcas(const AsistenciaMensualLogic::Marcas& marcas);
    void setCalendario(const CalendarioSEP& calendario);
    void setToday(const QDate& today);
    // All at once, with one reset.
    void setAll(const QDate& mes, const QList<Alumno>& filas, const AsistenciaMensualLogic::Marcas& marcas,
                const CalendarioSEP& calendario, const QDate& today);

    const QDate& mes() const { return m_mes; }
    QDate dateOf(int column) const;
    const QList<Alumno>& filas() const { return m_filas; }
    const Alumno& alumnoAt(int row) const { return m_filas.at(row); }
    TipoDiaEscolar tipoDia(int column) const;
    bool isHoy(int column) const;
    EstadoAsistencia estado(int row, int column) const;

    // A tap on the cell's box: cycles the state of a working day; false
    // (and nothing changes) for any other day.
    bool rotar(int row, int column);
    const AsistenciaMensualLogic::Pendientes& pendientes() const { return m_pendientes; }
    bool hasPendientes() const { return !m_pendientes.isEmpty(); }
    void clearPendientes();
    // The records a save writes now.
    QList<Asistencia> buildRecords(const QString& grupoId) const;

signals:
    void pendientesChanged();

private:
    QDate m_mes;
    QDate m_today;
    QList<Alumno> m_filas;
    AsistenciaMensualLogic::Marcas m_marcas;
    AsistenciaMensualLogic::Pendientes m_pendientes;
    std::optional<CalendarioSEP> m_calendario;
    QList<TipoDiaEscolar> m_tipos; // per column, computed once per month
    void computeTipos();
};
