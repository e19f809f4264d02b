/*
 * Builds the waiting screen as one centred column: equal stretches above and below hold the
 * spinner and, 16 px beneath it, the label showing GateWaitingPage::text.
 */
#include "gate_waiting_page.h"

#include "widgets/app_look.h"
#include "widgets/circular_spinner.h"
#include "widgets/material_colors.h"

#include <QLabel>
#include <QVBoxLayout>

GateWaitingPage::GateWaitingPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GateWaitingPage"));
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    m_spinner = new CircularSpinner(this);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    m_label = new QLabel(text, this);
    m_label->setFont(AppFonts::font(14));
    m_label->setAlignment(Qt::AlignCenter);
    // The grey is passed to the style sheet as its #rrggbb name, because a style sheet takes
    // colours as text.
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(MaterialColors::grey600).name()));
    column->addWidget(m_label, 0, Qt::AlignHCenter);
    column->addStretch(1);
}
