#pragma once

#include "models/rasgo_evaluacion.h"
#include "pages/trimestre/panel_body.h"

#include <QHash>
#include <QList>

struct RasgosState {
    QList<RasgoEvaluacion> rasgos;  // the group's active traits, stored order
    QHash<QString, qint64> sumas;   // field -> sum of its active weights
    bool fallida = false;           // the failure text, no add, edit or delete
};

// Tab 1, "Rasgos a Evaluar": per formative field its traits with their
// weights, the sum chip and the add, edit and delete buttons.
class RasgosTab : public PanelBody {
    Q_OBJECT
public:
    explicit RasgosTab(QWidget* parent = nullptr);
    void set(const RasgosState& state);

signals:
    void agregar(const QString& campo);
    void editar(const QString& rasgoId);
    void eliminar(const QString& rasgoId);

private:
    QWidget* buildCampo(const QString& campo, const RasgosState& state, QWidget* parent);
};
