#pragma once

#include "models/alumno.h"
#include "pages/trimestre/panel_body.h"
#include "pages/trimestre/trimestre_logic.h"

#include <QList>

struct CalificacionesState {
    QList<Alumno> alumnos;
    QList<TrimestreLogic::PromediosAlumno> promedios; // one per student, same order
    bool fallida = false;
};

// Tab 2, "Calificaciones": each student's five field averages as chips.
class CalificacionesTab : public PanelBody {
    Q_OBJECT
public:
    explicit CalificacionesTab(QWidget* parent = nullptr);
    void set(const CalificacionesState& state);
    // Only the grades changed: the chips show the new averages in place.
    // False when the tab does not show one line per given student (the
    // caller then sets the whole state).
    bool setPromedios(const QList<TrimestreLogic::PromediosAlumno>& promedios);

private:
    // Per student, the five chips in the fields' order.
    QList<QList<QWidget*>> m_chips;
};
