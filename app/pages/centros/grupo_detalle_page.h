#pragma once

#include "models/alumno.h"
#include "models/grupo.h"

#include <QWidget>

class ConfirmDialog;
class QDialog;
class QLabel;
class QStackedLayout;
class QTabWidget;
class QVBoxLayout;
class RasgosEvaluacionTabView;

// The right panel for one group: "Volver a Escuela", the group's name, and
// two tabs, the enrolled students and the evaluation-traits matrix. It
// lists only its own group's students whatever scope the student store
// holds.
class GrupoDetallePage : public QWidget {
    Q_OBJECT
public:
    explicit GrupoDetallePage(Grupo grupo, QWidget* parent = nullptr);

    const Grupo& grupo() const { return m_grupo; }
    QTabWidget* tabs() const { return m_tabs; }
    QLabel* countLabel() const { return m_count; }
    QList<QWidget*> alumnoCards() const { return m_cards; }
    RasgosEvaluacionTabView* rasgosView() const { return m_rasgos; }

    QDialog* openAddAlumno();
    QDialog* openEditAlumno(const Alumno& alumno);
    ConfirmDialog* confirmDeleteAlumno(const Alumno& alumno);

signals:
    void volver();

private:
    void loadAlumnos();
    void rebuild();
    void deleteAlumno(const Alumno& alumno);
    QWidget* alumnoCard(const Alumno& alumno);

    Grupo m_grupo;
    QTabWidget* m_tabs;
    QStackedLayout* m_stack;
    QLabel* m_count;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    QList<QWidget*> m_cards;
    RasgosEvaluacionTabView* m_rasgos = nullptr;
};
