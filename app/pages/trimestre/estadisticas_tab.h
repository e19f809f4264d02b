#pragma once

#include "pages/trimestre/panel_body.h"
#include "pages/trimestre/trimestre_logic.h"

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
};
