#pragma once

#include <QWidget>

// What the four cards above the tabs show.
struct SummaryState {
    qsizetype alumnos = 0;
    qsizetype rasgos = 0; // active traits of the group, all fields
    bool asistenciaCargando = true;
    double porcentajeAsistencia = -1; // negative: no data
    int trimestre = 1;
};

// The students, attendance, evaluations and report cards: one row of four
// when wider than 850 pixels, else one below the other. Only the report
// card reacts to a click.
class SummaryCards : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowThreshold = 850;

    explicit SummaryCards(QWidget* parent = nullptr);
    void set(const SummaryState& state);

signals:
    void reporteSolicitado();

private:
    QWidget* m_content = nullptr;
};
