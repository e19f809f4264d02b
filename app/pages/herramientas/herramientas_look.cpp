/*
 * Gives the tool pages their shared look: thin wrappers over the app's colours and labels, a
 * colour-to-CSS helper, and factories for filled and outlined push buttons styled with style
 * sheets. The primary variants build the button in the current primary colour. They then register
 * a followPrimary callback that rebuilds the same style sheet from the colour it receives, keeping
 * every other captured setting.
 */
#include "pages/herramientas/herramientas_look.h"

#include "widgets/app_bar.h"
#include "widgets/app_look.h"
#include "widgets/app_theme.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace HerramientasLook {

QColor primary() {
    return AppColors::primary();
}

QColor tint(const QColor& color, qreal opacity) {
    return AppColors::tint(color, opacity);
}

// Each component is written as an integer 0–255, alpha included: opaque red gives rgba(255, 0, 0,
// 255).
QString css(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent,
              const QString& objectName) {
    QLabel* l = AppLabels::plain(text, pixelSize, weight, color, parent);
    // The object name is set only when one is given.
    if (!objectName.isEmpty())
        l->setObjectName(objectName);
    return l;
}

// Adds two pixmaps: the given colour for the normal state and grey500 for the disabled state, so a
// disabled button's icon greys out with its text.
void setButtonIcon(QPushButton* button, const QString& icon, const QColor& color, int size) {
    QIcon i;
    i.addPixmap(MaterialIcons::pixmap(icon, size, color), QIcon::Normal);
    i.addPixmap(MaterialIcons::pixmap(icon, size, QColor::fromRgba(MaterialColors::grey500)),
                QIcon::Disabled);
    button->setIcon(i);
    button->setIconSize(QSize(size, size));
}

namespace {

// Placeholders fill in order: the two-argument arg takes %1 and %2, then height fills %3 and the
// disabled text colour %4. An invalid disabledText, such as a default QColor, falls back to
// grey500.
QString filledStyle(const QColor& color, const QColor& disabledFill, int height, const QColor& disabledText) {
    return QStringLiteral("QPushButton { background-color: %1; color: white; border-radius: 12px;"
                          " min-height: %3px; padding: 0px 28px; }"
                          "QPushButton:disabled { background-color: %2; color: %4; }")
        .arg(css(color), css(disabledFill))
        .arg(height)
        .arg(css(disabledText.isValid() ? disabledText : QColor::fromRgba(MaterialColors::grey500)));
}

void styleOutlined(QPushButton* b, const QString& icon, const QColor& color, const QColor& outline) {
    b->setStyleSheet(
        QStringLiteral("QPushButton { background-color: transparent; color: %1; border: 1px solid %2;"
                       " border-radius: 10px; min-height: 38px; padding: 0px 16px; }"
                       "QPushButton:hover { background-color: %3; }")
            .arg(css(color), css(outline), css(AppColors::withOpacity(color, 0.06))));
    // Icons on outlined buttons are 18 pixels, in the button's text colour.
    setButtonIcon(b, icon, color, 18);
}

} // namespace

QPushButton* filledButton(const QString& text, const QString& icon, const QColor& color,
                          const QColor& disabledFill, QWidget* parent, int height,
                          const QColor& disabledText) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(AppFonts::font(16, QFont::Bold));
    b->setStyleSheet(filledStyle(color, disabledFill, height, disabledText));
    // White icon to match the white text on the filled background.
    setButtonIcon(b, icon, Qt::white);
    return b;
}

QPushButton* primaryFilledButton(const QString& text, const QString& icon, const QColor& disabledFill,
                                 QWidget* parent, int height, const QColor& disabledText) {
    QPushButton* b = filledButton(text, icon, primary(), disabledFill, parent, height, disabledText);
    // The lambda captures the fixed settings by value, so later calls rebuild the sheet after this
    // function has returned; only the fill colour changes.
    AppTheme::followPrimary(b, [b, disabledFill, height, disabledText](const QColor& color) {
        b->setStyleSheet(filledStyle(color, disabledFill, height, disabledText));
    });
    return b;
}

QPushButton* outlinedButton(const QString& text, const QString& icon, const QColor& color,
                            const QColor& outline, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setProperty("variant", QStringLiteral("outlined"));
    b->setFont(AppFonts::font(14, QFont::Medium));
    styleOutlined(b, icon, color, outline);
    return b;
}

QPushButton* primaryOutlinedButton(const QString& text, const QString& icon, QWidget* parent) {
    QPushButton* b = outlinedButton(text, icon, primary(), primary(), parent);
    // Text, icon and outline all take the primary colour.
    AppTheme::followPrimary(b, [b, icon](const QColor& color) { styleOutlined(b, icon, color, color); });
    return b;
}

} // namespace HerramientasLook
