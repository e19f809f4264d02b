#pragma once

#include "pages/dashboard/attendance_card.h"
#include "pages/dashboard/dashboard_header.h"
#include "pages/dashboard/tools_panel.h"
#include "pages/dashboard/trimester_cards.h"
#include "utils/calendario_sep.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class EmptyRecordCard;
class QVBoxLayout;
class ResponsiveRow;
class SupportBanner;

// What the attendance card shows and the calendar its days are read in.
struct AttendancePanelState {
    AttendanceCardModel model;
    CalendarioSEP util;
};

// The dashboard's content below the title bar, centred up to 1200 wide:
// the top row, the support banner, then either the empty-record card (no
// group at all) or the attendance card beside the active trimester and the
// tools, over the trimester grid.
//
// Each panel is set on its own from its state, and only it is built anew;
// the others stay as they are. What the teacher asks for leaves as intent
// signals: the page holds the selection and decides.
class DashboardBody : public QWidget {
    Q_OBJECT
public:
    explicit DashboardBody(QWidget* parent = nullptr);

    // The top row; no group at all shows the empty-record card in place of
    // the rest.
    void setHeader(const DashboardHeaderState& state);
    // None while no group is selected.
    void setAttendance(const std::optional<AttendancePanelState>& state);
    // The active trimester card and the trimester grid.
    void setTrimesters(const TrimesterPanelState& state);

    DashboardHeader* header() const { return m_header; }
    // None while no group is selected or none exists.
    AttendanceCard* attendanceCard() const;
    ActiveTrimesterCard* activeTrimesterCard() const { return m_active; }
    TrimesterGrid* trimesterGrid() const { return m_grid; }

signals:
    void escuelaElegida(const QString& centroId);
    void grupoElegido(const QString& grupoId);
    void contactarSoporte();
    void administrarEscuelas();
    void weekMoved(int weeks);
    void daySelected(const QDate& date);
    void tomarAsistencia();
    void suspenderClase();
    void reanudarClases();
    void verPaseCompleto();
    // A trimester card, or the active trimester card's button.
    void trimestreElegido(int trimestre);
    void toolChosen(ToolsPanel::Tool tool);

private:
    void showGroupPanels();

    bool m_sinGrupos = false;
    QVBoxLayout* m_column = nullptr;
    ResponsiveRow* m_row = nullptr;
    QWidget* m_side = nullptr;
    ResponsiveRow* m_sideColumn = nullptr;
    EmptyRecordCard* m_empty = nullptr;
    QPointer<DashboardHeader> m_header;
    QPointer<AttendanceCard> m_card;
    QPointer<ActiveTrimesterCard> m_active;
    QPointer<TrimesterGrid> m_grid;
};
