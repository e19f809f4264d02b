#pragma once

#include "models/alumno.h"
#include "models/asistencia.h"
#include "models/grupo.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QList>

class BusyButton;
class RollCallModel;

// The state chip of one student: the letter on a light tint of the state's
// colour, bordered in it. A click moves the student to the next state.
class EstadoChip : public QWidget {
    Q_OBJECT
public:
    explicit EstadoChip(EstadoAsistencia estado, QWidget* parent = nullptr);

    EstadoAsistencia estado() const { return m_estado; }
    void setEstado(EstadoAsistencia estado);
    QSize sizeHint() const override { return {44, 34}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    EstadoAsistencia m_estado;
};

// "Pase de Lista Rápido": every student of the selected group with a state
// for the selected day, starting from the day's marks (presente where there
// is none). The rows and their states are a RollCallModel; each row's chip
// shows and moves its state. Saving stores one mark per student, reusing
// the ids of the day's marks, then closes with a green bar. A failed save
// leaves it open. Shown with open(); deletes itself when closed.
class QuickRollCallDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int dialogWidth = 500;
    static constexpr int maxDialogHeight = 600;

    // `marksOfTheDay`: the group's marks of that day, by student id.
    QuickRollCallDialog(const Grupo& grupo, const QDate& day, const QList<Alumno>& alumnos,
                        const QHash<QString, Asistencia>& marksOfTheDay, QWidget* parent);

    EstadoAsistencia estadoDe(const QString& alumnoId) const;
    RollCallModel* model() const { return m_model; }
    bool isSaving() const { return m_saving; }
    void guardar();

signals:
    void saved();

private:
    void showEstados(int firstRow, int lastRow);

    Grupo m_grupo;
    QDate m_day;
    RollCallModel* m_model = nullptr;
    // The chip of each row of the model.
    QList<EstadoChip*> m_chips;
    BusyButton* m_save = nullptr;
    bool m_saving = false;
};
