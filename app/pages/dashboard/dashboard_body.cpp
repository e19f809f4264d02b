#include "pages/dashboard/dashboard_body.h"

#include "pages/dashboard/dashboard_banners.h"
#include "pages/dashboard/dashboard_logic.h"
#include "pages/dashboard/dashboard_look.h"

#include "widgets/responsive_row.h"

#include <QVBoxLayout>

namespace {

// A panel that was replaced stays hidden until it is deleted.
void discard(QWidget* panel) {
    if (!panel)
        return;
    panel->hide();
    panel->deleteLater();
}

} // namespace

DashboardBody::DashboardBody(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dashboardContent"));
    setMaximumWidth(DashboardLook::maxContentWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(24);

    // The header goes in front once it is set.
    auto* support = new SupportBanner(this);
    connect(support, &SupportBanner::contactar, this, &DashboardBody::contactarSoporte);
    m_column->addWidget(support);

    m_empty = new EmptyRecordCard(this);
    connect(m_empty, &EmptyRecordCard::administrar, this, &DashboardBody::administrarEscuelas);
    m_column->addWidget(m_empty);

    // Shadows reach past a card's edges: the cards sit in the body itself,
    // not in a box of their own that would cut them off.
    // In a narrow window the side column goes under the attendance card,
    // its two cards then side by side, rather than past the window's edge.
    m_row = new ResponsiveRow;
    m_row->setHorizontalSpacing(24);
    m_row->setVerticalSpacing(24);
    // The attendance card's place, held by a stretch while there is none.
    m_row->addStretch();
    m_side = new QWidget(this);
    m_side->setObjectName(QStringLiteral("sideColumn"));
    m_sideColumn = new ResponsiveRow(m_side);
    m_sideColumn->setHorizontalSpacing(20);
    m_sideColumn->setVerticalSpacing(20);
    auto* tools = new ToolsPanel(m_side);
    connect(tools, &ToolsPanel::toolChosen, this, &DashboardBody::toolChosen);
    m_sideColumn->addWidget(tools, DashboardLook::sideColumnWidth);
    m_row->addWidget(m_side, DashboardLook::sideColumnWidth);
    m_column->addLayout(m_row);
    // The trimester grid goes here once it is set.
    m_column->addStretch(1);
}

AttendanceCard* DashboardBody::attendanceCard() const {
    return m_sinGrupos ? nullptr : m_card.data();
}

// With no group at all only the empty-record card follows the banner.
void DashboardBody::showGroupPanels() {
    m_empty->setVisible(m_sinGrupos);
    m_side->setVisible(!m_sinGrupos);
    if (m_card)
        m_card->setVisible(!m_sinGrupos);
    if (m_grid)
        m_grid->setVisible(!m_sinGrupos);
}

void DashboardBody::setHeader(const DashboardHeaderState& state) {
    discard(m_header);
    m_header = new DashboardHeader(state, this);
    connect(m_header, &DashboardHeader::escuelaElegida, this, &DashboardBody::escuelaElegida);
    connect(m_header, &DashboardHeader::grupoElegido, this, &DashboardBody::grupoElegido);
    m_column->insertWidget(0, m_header);

    m_sinGrupos = state.grupos.isEmpty();
    showGroupPanels();
}

void DashboardBody::setAttendance(const std::optional<AttendancePanelState>& state) {
    // Whatever holds the card's place: the card or the stretch.
    if (QLayoutItem* place = m_row->takeAt(0)) {
        discard(place->widget());
        delete place;
    }
    m_card = nullptr;
    if (!state) {
        m_row->insertStretch(0);
        return;
    }
    auto* card = new AttendanceCard(state->model, state->util, this);
    connect(card, &AttendanceCard::weekMoved, this, &DashboardBody::weekMoved);
    connect(card, &AttendanceCard::daySelected, this, &DashboardBody::daySelected);
    connect(card, &AttendanceCard::tomarAsistencia, this, &DashboardBody::tomarAsistencia);
    connect(card, &AttendanceCard::suspenderClase, this, &DashboardBody::suspenderClase);
    connect(card, &AttendanceCard::reanudarClases, this, &DashboardBody::reanudarClases);
    connect(card, &AttendanceCard::verPaseCompleto, this, &DashboardBody::verPaseCompleto);
    m_card = card;
    m_row->insertWidget(0, card);
    showGroupPanels();
}

void DashboardBody::setTrimesters(const TrimesterPanelState& state) {
    discard(m_active);
    m_active = nullptr;
    const int activo = DashboardLogic::activeTrimester(state.ranges, state.today);
    if (state.grupoSelected && activo > 0) {
        if (const auto info = DashboardLogic::getTriInfo(state.ranges, activo, state.today)) {
            m_active = new ActiveTrimesterCard(*info, m_side);
            connect(m_active, &ActiveTrimesterCard::registrar, this, [this, activo] { emit trimestreElegido(activo); });
            m_sideColumn->insertWidget(0, m_active);
        }
    }

    const int place = m_grid ? m_column->indexOf(m_grid.data()) : m_column->indexOf(m_row) + 1;
    discard(m_grid);
    m_grid = new TrimesterGrid(state.ranges, state.today, state.grupoSelected, this);
    connect(m_grid, &TrimesterGrid::trimestreElegido, this, &DashboardBody::trimestreElegido);
    m_column->insertWidget(place, m_grid);
    showGroupPanels();
}
