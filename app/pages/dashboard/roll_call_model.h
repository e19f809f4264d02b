#pragma once

#include "models/alumno.h"
#include "models/asistencia.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

// The quick roll call's rows: one per listed student, in the list's order,
// with the state the teacher gives each for the day. A student starts from
// the day's mark, or presente without one. A student listed twice is one
// student: both rows show and change the same state.
//
// Columns: the student's full name, and the state (its letter shown, in
// the chip's colour; the state itself under estadoRole, which setData
// takes too).
class RollCallModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { nombreColumn = 0, estadoColumn = 1 };
    static constexpr int columns = 2;
    enum Role {
        alumnoIdRole = Qt::UserRole + 1,
        // The state as the int of its EstadoAsistencia, on either column.
        estadoRole,
        // Whether the student is shown with the girls' avatar.
        femeninoRole,
    };

    // `marksOfTheDay`: the group's marks of that day, by student id.
    RollCallModel(const QList<Alumno>& alumnos, const QHash<QString, Asistencia>& marksOfTheDay,
                  QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The state column takes a state (an int of EstadoAsistencia, not a
    // text) under Qt::EditRole or estadoRole; anything else is refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    const Alumno& alumno(int row) const { return m_alumnos.at(row); }
    EstadoAsistencia estado(int row) const;
    // Presente for a student not listed.
    EstadoAsistencia estadoDe(const QString& alumnoId) const;
    // Moves the student of that row to the next state of the cycle
    // presente, falta, retardo, justificado.
    void advance(int row);

    // What saving stores: one mark per listed student, in list order, for
    // that day at 00:00, reusing the id of the student's mark of the day.
    QList<Asistencia> rollCall(const QString& grupoId, const QDate& day) const;

private:
    void setEstado(const QString& alumnoId, EstadoAsistencia estado);

    QList<Alumno> m_alumnos;
    QHash<QString, Asistencia> m_marks;
    QHash<QString, EstadoAsistencia> m_estados;
};
