#pragma once

#include "models/centro_trabajo.h"
#include "models/grupo.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

// What the dashboard's top row shows.
struct DashboardHeaderState {
    QString greeting;
    QList<CentroTrabajo> centros; // the schools that are not deleted
    QList<Grupo> grupos;          // every group
    std::optional<CentroTrabajo> centro;
    std::optional<Grupo> grupo;
};

// The dashboard's top row: the greeting and, once any group exists, the
// school and group selectors.
class DashboardHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int schoolSelectorWidth = 280;
    static constexpr int groupSelectorWidth = 300;

    explicit DashboardHeader(const DashboardHeaderState& state, QWidget* parent = nullptr);

signals:
    // A school was chosen in the selector, also the one already shown.
    void escuelaElegida(const QString& centroId);
    void grupoElegido(const QString& grupoId);
};
