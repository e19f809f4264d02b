#pragma once

#include "models/alumno.h"
#include "models/evidencia.h"
#include "models/rasgo_evaluacion.h"
#include "pages/trimestre/trimestre_logic.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <optional>
#include <QSet>
#include <QString>
#include <QWidget>

class AppBar;
class CalificacionDialog;
class ConfirmDialog;
class NuevaActividadDialog;
class PanelBody;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class TrimestreRasgoDialog;
class RenombrarActividadDialog;
class SummaryCards;
class TrimestreTabBar;

// The class record of one group in one trimester: the summary cards above
// four tabs (activities with their grades, the group's traits, the field
// averages of each student, the statistics).
//
// It keeps no copy of the records: every rebuild reads the traits,
// activities, students and grades stores, which it loads once when it
// opens (the grades again after an activity is created or re-assigned and
// after a trait is edited). A change of the traits, activities or students
// builds the tab again, with the same rows unfolded and the same scroll
// position; a change of the grades alone sets the new grades, means and
// averages into the widgets already shown, which then show what a rebuild
// would. A store whose load failed counts as empty here and the tabs built
// on it say so; every write is caught, and a failed one leaves its dialog
// open.
class TrimestrePage : public QWidget {
    Q_OBJECT
public:
    TrimestrePage(QString grupoId, QString grupoNombre, int trimestre, QWidget* parent = nullptr);
    ~TrimestrePage() override;

    const QString& grupoId() const { return m_grupoId; }
    const QString& grupoNombre() const { return m_grupoNombre; }
    int trimestre() const { return m_trimestre; }

    // 0 activities, 1 traits, 2 grades, 3 statistics.
    int selectedTab() const { return m_tab; }
    // The body shows only the progress indicator.
    bool isLoading() const;
    bool isLoadFinished() const { return !m_loadPending; }
    // Negative: no attendance data.
    double porcentajeAsistencia() const { return m_porcentajeAsistencia; }
    bool isAsistenciaLoading() const { return m_asistenciaCargando; }
    const TrimestreLogic::FallosCarga& fallos() const { return m_fallos; }

signals:
    // The first load sequence ended (well or not).
    void loadFinished();
    // The tab was built anew (not after a change of the grades alone).
    void rebuilt();

private:
    // `grades`: only the grades changed, what the tab shows of them is
    // updated in place.
    enum Part { cards = 1, tab = 2, grades = 4 };

    // Loading.
    void loadData();
    void loadCalificaciones();
    void scheduleCalificaciones();
    void loadAsistenciaStats();
    void showLoadFailure();

    // What the screen shows, with failed stores counted as empty.
    QList<RasgoEvaluacion> rasgosActivos() const;
    QList<Evidencia> evidencias() const;
    QList<Alumno> alumnos() const;
    const TablaCalificaciones& calificaciones() const;
    std::optional<Evidencia> evidenciaPorId(const QString& id) const;
    std::optional<RasgoEvaluacion> rasgoPorId(const QString& id) const;
    std::optional<Alumno> alumnoPorId(const QString& id) const;
    // Activity id -> the mean of its loaded grades, for the activities shown.
    QHash<QString, double> medias(const QList<Evidencia>& lista) const;

    // Building.
    void scheduleRebuild(int parts);
    void rebuild();
    void selectTab(int index);
    void buildTab();
    void fillTab();
    void refreshGrades();

    // Activities tab.
    void showAddEvidenciaDialog(const QString& campo);
    void crearEvidencia(QPointer<NuevaActividadDialog> dialog);
    void showEditEvidenciaDialog(const QString& evidenciaId);
    void renombrarEvidencia(QPointer<RenombrarActividadDialog> dialog, const QString& evidenciaId);
    void confirmDeleteEvidencia(const QString& evidenciaId);
    void reasignarEvidencia(const QString& evidenciaId, const QString& rasgoId);
    void setExpanded(const QString& evidenciaId, bool expanded);

    // Grades.
    void showGradeInput(const QString& evidenciaId, const QString& alumnoId);
    void saveGrade(QPointer<CalificacionDialog> dialog, const QString& evidenciaId, const QString& alumnoId);

    // Traits tab.
    void showAddRasgoDialog(const QString& campo);
    void showEditRasgoDialog(const QString& rasgoId);
    void guardarRasgo(QPointer<TrimestreRasgoDialog> dialog, const QString& campo, const QString& rasgoId);
    void confirmDeleteRasgo(const QString& rasgoId);

    // Runs a store write once the busy state just set on `busy` (a dialog,
    // a window of its own) is on the screen.
    void afterPaint(QWidget* busy, const std::function<void()>& work);

    const QString m_grupoId;
    const QString m_grupoNombre;
    const int m_trimestre;

    // State.
    int m_tab = 0;
    double m_porcentajeAsistencia = -1;
    bool m_asistenciaCargando = true;
    bool m_loadPending = true;
    TrimestreLogic::FallosCarga m_fallos;
    QSet<QString> m_expandidas;

    // Bookkeeping.
    int m_pendingParts = 0;
    int m_heldParts = 0; // asked for while a store was loading
    bool m_calificacionesPending = false;

    // Widgets.
    AppBar* m_appBar = nullptr;
    QStackedLayout* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    SummaryCards* m_cards = nullptr;
    TrimestreTabBar* m_tabBar = nullptr;
    QVBoxLayout* m_tabHost = nullptr;
    PanelBody* m_tabContent = nullptr;
    int m_tabContentIndex = -1;
};
