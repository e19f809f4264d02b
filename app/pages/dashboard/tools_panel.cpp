/*
 * Builds the "Herramientas" panel from a fixed table of tools. Each table entry becomes a
 * fixed-size tappable card with a tinted icon badge and a label, placed in a two-column grid in
 * table order. A tap on a card emits toolChosen with that entry's Tool value, so the table alone
 * decides both where a tool sits and what its tap reports.
 */
#include "pages/dashboard/tools_panel.h"

#include "pages/dashboard/dashboard_look.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace MaterialColors;

namespace {

// One row of the tool table: the value a tap reports, the card's object name, its label in UTF-16,
// the icon's name and the accent colour used for both the icon and its badge.
struct ToolEntry {
    ToolsPanel::Tool tool;
    const char* objectName;
    const char16_t* label;
    const char* icon;
    QRgb color;
};

// Cards follow this order, two to a row, so these six entries fill three rows.
const ToolEntry kTools[] = {
    {ToolsPanel::Tool::gestionEscolar, "tool_gestion", u"Gestión Escolar", "school", indigo500},
    {ToolsPanel::Tool::videoteca, "tool_videoteca", u"Dududivur UDE", "play_circle_filled", red600},
    {ToolsPanel::Tool::ruleta, "tool_ruleta", u"Ruleta", "casino", deepPurple500},
    {ToolsPanel::Tool::equipos, "tool_equipos", u"Equipos", "groups", teal600},
    {ToolsPanel::Tool::caraCruz, "tool_caracruz", u"Cara o Cruz", "monetization_on", amber800},
    {ToolsPanel::Tool::planificador, "tool_planificador", u"Planificador", "calendar_month", blueGrey500},
};

} // namespace

ToolsPanel::ToolsPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("toolsPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(DashboardLook::label(QStringLiteral("Herramientas"), 18, QFont::Bold, QColor(grey900), this));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    int index = 0;
    for (const ToolEntry& entry : kTools) {
        auto* card = new TapCard(this);
        card->setObjectName(QString::fromLatin1(entry.objectName));
        card->setFixedSize(cardWidth, cardHeight);
        card->setRadius(12);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 8, 10, 8);
        row->setSpacing(10);
        // fromRgba keeps the alpha stored in the QRgb along with the colour.
        const QColor color = QColor::fromRgba(entry.color);
        auto* badge = new Card(card);
        badge->setFixedSize(38, 38);
        badge->setRadius(10);
        badge->setBorderColor(QColor());
        badge->setBackground(DashboardLook::tint(color, 0.12));
        auto* badgeLayout = new QVBoxLayout(badge);
        badgeLayout->setContentsMargins(0, 0, 0, 0);
        badgeLayout->addWidget(new IconLabel(QString::fromLatin1(entry.icon), 24, color, badge), 0, Qt::AlignCenter);
        row->addWidget(badge, 0, Qt::AlignVCenter);
        QLabel* text =
            DashboardLook::label(QString::fromUtf16(entry.label), 13, QFont::DemiBold, QColor(grey800), card);
        text->setWordWrap(true);
        // Caps the wrapped label at two lines plus 2 pixels, so a long label cannot grow past the
        // card's fixed height.
        text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 2);
        row->addWidget(text, 1, Qt::AlignVCenter);
        // Copied into a local so the lambda captures the value itself and each card keeps
        // reporting its own tool.
        const Tool tool = entry.tool;
        connect(card, &TapCard::tapped, this, [this, tool] { emit toolChosen(tool); });
        // The running index picks the cell: row index/2, column index%2, so the fifth entry, index
        // 4, goes to row 2, column 0.
        grid->addWidget(card, index / 2, index % 2);
        ++index;
    }
    column->addLayout(grid);
}
