#pragma once

#include "models/centro_trabajo.h"
#include "models/grupo.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

// The dashboard's top row: the greeting and, once any group exists, the
// school and group selectors.
class DashboardHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int schoolSelectorWidth = 280;
    static constexpr int groupSelectorWidth = 300;

    // `centros`: the schools that are not deleted; `grupos`: every group.
    DashboardHeader(const QString& greeting, const QList<CentroTrabajo>& centros, const QList<Grupo>& grupos,
                    const std::optional<CentroTrabajo>& centro, const std::optional<Grupo>& grupo,
                    QWidget* parent = nullptr);

signals:
    // A school was chosen in the selector, also the one already shown.
    void escuelaElegida(const QString& centroId);
    void grupoElegido(const QString& grupoId);
};
