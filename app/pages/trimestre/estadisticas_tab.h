#pragma once

#include "pages/trimestre/panel_body.h"
#include "pages/trimestre/trimestre_logic.h"

#include <QList>

class Pill;
class ProgressStrip;
class QLabel;

struct EstadisticasState {
    TrimestreLogic::EstadisticasGrupo estadisticas;
    double porcentajeAsistencia = -1; // negative: no data
    bool fallida = false;
};

// Tab 3, "Estadísticas": the group mean, the attendance, the performance
// buckets and the mean per field; two columns when wider than 800 pixels.
class EstadisticasTab : public PanelBody {
    Q_OBJECT
public:
    static constexpr int twoColumnThreshold = 800;

    explicit EstadisticasTab(QWidget* parent = nullptr);
    void set(const EstadisticasState& state);
    // Only the grades changed: the group mean, the buckets and the field
    // means show the new figures in place. False when the tab shows none
    // (the caller then sets the whole state).
    bool setEstadisticas(const TrimestreLogic::EstadisticasGrupo& estadisticas);

private:
    QLabel* m_media = nullptr;
    ProgressStrip* m_mediaBar = nullptr;
    QList<Pill*> m_cuentas;       // one per bucket, in order
    QList<Pill*> m_camposValor;   // one per field, in order
    QList<ProgressStrip*> m_camposBarra;
};
