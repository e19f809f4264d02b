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
};
