/*
 * Builds two fixed dashboard cards. SupportBanner is a green row with an icon, a heading and line
 * of text, and a "Contactar Soporte" button. EmptyRecordCard is a centred column asking the
 * teacher to register groups, with an "Administrar Escuelas y Grupos" button. Neither card holds
 * state: each forwards its button's click as its only signal, contactar or administrar, and the
 * listener decides what happens.
 */
#include "pages/dashboard/dashboard_banners.h"

#include "pages/dashboard/dashboard_look.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace MaterialColors;

SupportBanner::SupportBanner(QWidget* parent) : Card(parent) {
    setObjectName(QStringLiteral("supportBanner"));
    setBackground(QColor(green50));
    setBorderColor(QColor(green200));
    setRadius(12);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(16);

    auto* icon = new IconLabel(QStringLiteral("support_agent"), 36, QColor(green700), this);
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(DashboardLook::label(QStringLiteral("¿Necesitas ayuda o reportar un problema?"), 16, QFont::Bold,
                                          QColor(green900), this));
    // Word wrap lets the long line break within the text column instead of widening the banner.
    QLabel* line = DashboardLook::label(QStringLiteral("Escríbenos por WhatsApp y te apoyaremos lo más pronto posible."),
                                        14, QFont::Normal, QColor(green800), this);
    line->setWordWrap(true);
    texts->addWidget(line);
    // Stretch 1 gives the texts all the free width, which pushes the button to the right edge.
    row->addLayout(texts, 1);

    QPushButton* button = DashboardLook::filledButton(QStringLiteral("Contactar Soporte"), QColor(green600), this);
    button->setObjectName(QStringLiteral("supportButton"));
    button->setIcon(MaterialIcons::icon(QStringLiteral("chat"), 18, Qt::white));
    connect(button, &QPushButton::clicked, this, &SupportBanner::contactar);
    row->addWidget(button, 0, Qt::AlignVCenter);
}

EmptyRecordCard::EmptyRecordCard(QWidget* parent) : Card(parent) {
    setObjectName(QStringLiteral("emptyRecordCard"));
    setRadius(16);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 40, 32, 40);
    column->setSpacing(12);
    // The 80 px icon is centred on its own line above the title.
    column->addWidget(new IconLabel(QStringLiteral("school"), 80, QColor(grey400), this), 0, Qt::AlignHCenter);
    QLabel* title = DashboardLook::label(QStringLiteral("Aún no tienes grupos registrados"), 20, QFont::Bold,
                                         QColor(grey800), this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    // Word wrap and centred alignment keep the long sentence centred across lines inside the 32 px
    // side margins.
    QLabel* text = DashboardLook::label(
        QStringLiteral("Para ver tu dashboard de asistencias y calificaciones, primero necesitas registrar tus grupos."),
        15, QFont::Normal, QColor(grey600), this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(8);
    auto* button = new QPushButton(QStringLiteral("Administrar Escuelas y Grupos"), this);
    button->setObjectName(QStringLiteral("manageSchoolsButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(MaterialIcons::icon(QStringLiteral("school"), 18, Qt::white));
    connect(button, &QPushButton::clicked, this, &EmptyRecordCard::administrar);
    // Horizontal centring keeps the button at its natural width, while the title and text span the
    // column.
    column->addWidget(button, 0, Qt::AlignHCenter);
}
