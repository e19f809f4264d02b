#pragma once

#include "models/calendario_escolar.h"
#include "pages/dashboard/dashboard_logic.h"
#include "widgets/card.h"

#include <QDate>
#include <QList>
#include <QWidget>

// What the trimester cards show: the ranges of trimesters 1..3 (empty
// until loaded) on `today`; they react only while a group is selected.
struct TrimesterPanelState {
    QList<DateTimeRange> ranges;
    QDate today;
    bool grupoSelected = false;
};

// The trimester under way (or the third when none is), with the button that
// opens its grades.
class ActiveTrimesterCard : public Card {
    Q_OBJECT
public:
    explicit ActiveTrimesterCard(const DashboardLogic::TrimestreInfo& info, QWidget* parent = nullptr);

signals:
    void registrar();
};

// "Registro del Ciclo Escolar": the three trimester cards side by side, or a
// spinner while the ranges are not loaded. The cards react only while
// `tappable` (a group is selected).
class TrimesterGrid : public QWidget {
    Q_OBJECT
public:
    TrimesterGrid(const QList<DateTimeRange>& ranges, const QDate& today, bool tappable, QWidget* parent = nullptr);

signals:
    void trimestreElegido(int trimestre);
};
