#pragma once

#include "models/alumno.h"
#include "models/evidencia.h"
#include "models/rasgo_evaluacion.h"
#include "pages/trimestre/panel_body.h"
#include "providers/calificacion_provider.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>

#include <memory>
#include <optional>

class IconButton;
class Pill;
class QVBoxLayout;

struct ActividadesState {
    QList<RasgoEvaluacion> rasgos; // the group's active traits
    QList<Evidencia> evidencias;   // the trimester's activities
    QList<Alumno> alumnos;
    TablaCalificaciones calificaciones;
    // Activity id -> the mean of its loaded grades, as its chip shows it.
    QHash<QString, double> medias;
    QSet<QString> expandidas; // activity ids
    // The failure text in place of the cards (no add, rename, delete or
    // re-assign), or in place of each grade table (no grade entry).
    bool fallida = false;
    bool tablaFallida = false;
};

// One activity: date, name, trait chip (a menu of the field's traits),
// mean chip, rename, delete, and the student grade table when expanded.
// The table is built when the row is first unfolded, from the tab's state
// as it is then; a folded row costs only its head.
class ActividadRow : public QWidget {
    Q_OBJECT
public:
    ActividadRow(const Evidencia& evidencia, const RasgoEvaluacion& rasgo,
                 std::shared_ptr<const ActividadesState> state, QWidget* parent = nullptr);

    QString evidenciaId() const { return m_evidenciaId; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // The trait menu as the chip opens it (shown with popup()), made at
    // first use; none while the tab offers no changes.
    class QMenu* traitMenu();
    // Shows the tab state's grades and mean, repainting only the boxes
    // whose grade changed.
    void refreshCalificaciones();

signals:
    void expansionCambiada(const QString& evidenciaId, bool expandida);
    void renombrar(const QString& evidenciaId);
    void eliminar(const QString& evidenciaId);
    void reasignar(const QString& evidenciaId, const QString& rasgoId);
    void calificar(const QString& evidenciaId, const QString& alumnoId);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    struct GradeLine {
        QString alumnoId;
        Pill* box;
        std::optional<double> shown;
    };

    void buildGradeTable();
    std::optional<double> calificacion(const QString& alumnoId) const;

    std::shared_ptr<const ActividadesState> m_state;
    QString m_evidenciaId;
    QString m_campo;
    QColor m_color;
    bool m_expanded = false;
    QWidget* m_header = nullptr;
    QWidget* m_body = nullptr;
    Pill* m_trait = nullptr;
    Pill* m_mean = nullptr;
    std::optional<double> m_meanShown;
    QList<GradeLine> m_lines;
    IconButton* m_arrow = nullptr;
    QMenu* m_menu = nullptr;
};

// Tab 0, "Registro de Evidencias / Actividades": one card per formative
// field with its activities.
class ActividadesTab : public PanelBody {
    Q_OBJECT
public:
    explicit ActividadesTab(QWidget* parent = nullptr);
    void set(const ActividadesState& state);
    // Only the grades changed: the rows on the screen show the new grades
    // and means in place.
    void setCalificaciones(const TablaCalificaciones& calificaciones, const QHash<QString, double>& medias);

signals:
    void nuevaActividad(const QString& campo);
    void renombrar(const QString& evidenciaId);
    void eliminar(const QString& evidenciaId);
    void reasignar(const QString& evidenciaId, const QString& rasgoId);
    void calificar(const QString& evidenciaId, const QString& alumnoId);
    void expansionCambiada(const QString& evidenciaId, bool expandida);

private:
    QWidget* buildCampo(const QString& campo, QWidget* parent);

    // Shared with the rows, which build their tables from it later.
    std::shared_ptr<ActividadesState> m_state;
    QList<ActividadRow*> m_rows;
};
