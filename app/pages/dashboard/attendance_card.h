#pragma once

#include "models/alumno.h"
#include "models/asistencia.h"
#include "models/grupo.h"
#include "utils/calendario_sep.h"
#include "widgets/card.h"

#include <QDate>
#include <QList>

#include <optional>

class WeekStrip;

// What the attendance card shows: the selected group's students and the
// group's marks of the days it shows (the five weekdays and the selected
// day), whatever scope the shared stores hold.
struct AttendanceCardModel {
    Grupo grupo;
    bool loading = false;
    QList<Alumno> alumnos;
    QList<Asistencia> marks;
    QDate today;
    QDate selectedDate;
    QDate weekBase;
};

// "Vista General": the week strip of the selected group beside the summary
// of the selected day, with the roll call, the suspension of the day (or
// its lifting) and the way to the full attendance grid.
class AttendanceCard : public Card {
    Q_OBJECT
public:
    AttendanceCard(const AttendanceCardModel& model, const CalendarioSEP& util, QWidget* parent = nullptr);

    WeekStrip* weekStrip() const { return m_strip; }

signals:
    // Move the strip by whole weeks (-1 back, +1 forward).
    void weekMoved(int weeks);
    void daySelected(const QDate& date);
    void tomarAsistencia();
    void suspenderClase();
    void reanudarClases();
    void verPaseCompleto();

private:
    QWidget* buildSummary(const AttendanceCardModel& model, const CalendarioSEP& util);

    WeekStrip* m_strip = nullptr;
};
