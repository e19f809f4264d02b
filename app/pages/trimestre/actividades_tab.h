#pragma once

#include "models/alumno.h"
#include "models/evidencia.h"
#include "models/rasgo_evaluacion.h"
#include "pages/trimestre/panel_body.h"
#include "providers/calificacion_provider.h"

#include <QHash>
#include <QList>
#include <QSet>

class IconButton;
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
class ActividadRow : public QWidget {
    Q_OBJECT
public:
    ActividadRow(const Evidencia& evidencia, const RasgoEvaluacion& rasgo, const ActividadesState& state,
                 QWidget* parent = nullptr);

    QString evidenciaId() const { return m_evidenciaId; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // The trait menu as the chip opens it (shown with popup()).
    class QMenu* traitMenu() const { return m_menu; }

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
    QWidget* buildGradeTable(const ActividadesState& state, const QColor& color);

    QString m_evidenciaId;
    bool m_expanded = false;
    QWidget* m_header = nullptr;
    QWidget* m_body = nullptr;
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

signals:
    void nuevaActividad(const QString& campo);
    void renombrar(const QString& evidenciaId);
    void eliminar(const QString& evidenciaId);
    void reasignar(const QString& evidenciaId, const QString& rasgoId);
    void calificar(const QString& evidenciaId, const QString& alumnoId);
    void expansionCambiada(const QString& evidenciaId, bool expandida);

private:
    QWidget* buildCampo(const QString& campo, const ActividadesState& state, QWidget* parent);
};
