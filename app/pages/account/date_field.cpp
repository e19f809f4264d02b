/*
 * A click-to-pick date box built on OutlinedField, with a QLabel as its editor. setDate,
 * setDateColor, setTintBorderWithDate and palette changes all lead to refreshLook, which redraws
 * the text, its colour and the border from m_date. Space, Return, Enter or a left-button release
 * on the label, or a left release inside the box, emit clicked(). Choosing the date is left to
 * whoever listens.
 */
#include "date_field.h"

#include "widgets/app_look.h"
#include "widgets/material_colors.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

DateField::DateField(const QString& label, QWidget* parent)
    : OutlinedField(label, parent)
    , m_dateColor(QColor::fromRgba(MaterialColors::blackAt(87))) {
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("dateText"));
    m_text->setFont(AppFonts::font(15));
    m_text->setMinimumHeight(32);
    m_text->setFocusPolicy(Qt::StrongFocus);
    m_text->setCursor(Qt::PointingHandCursor);
    setCursor(Qt::PointingHandCursor);
    setEditor(m_text);
    refreshLook();
}

void DateField::setDate(const QDate& date) {
    // Any invalid date is stored as a null QDate, which shows the placeholder. Setting a date also
    // clears any error the box shows.
    m_date = date.isValid() ? date : QDate();
    clearError();
    refreshLook();
}

QString DateField::format(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd / MM / yyyy")) : QString();
}

QString DateField::shownText() const {
    return m_text->text();
}

void DateField::setDateColor(const QColor& color) {
    m_dateColor = color;
    refreshLook();
}

void DateField::setTintBorderWithDate(bool tint) {
    m_tintBorder = tint;
    refreshLook();
}

QVariant DateField::value() const {
    return m_date.isValid() ? QVariant(m_date) : QVariant();
}

void DateField::refreshLook() {
    const bool chosen = m_date.isValid();
    m_text->setText(chosen ? format(m_date) : placeholder);
    const QColor color = chosen ? m_dateColor : QColor(MaterialColors::grey500);
    m_text->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    QColor rest(MaterialColors::grey400);
    // The border tint uses the active Highlight colour at 60 % opacity. A palette change re-runs
    // this through changeEvent, so the tint follows the theme.
    if (chosen && m_tintBorder) {
        rest = palette().color(QPalette::Active, QPalette::Highlight);
        rest.setAlphaF(0.6);
    }
    setBorderColors(rest);
}

bool DateField::eventFilter(QObject* watched, QEvent* event) {
    // Key presses and left-button releases on the label are consumed after clicked() is emitted.
    // The base filter never sees them, so one click emits once from here.
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit clicked();
            return true;
        }
    }
    if (watched == m_text && event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            emit clicked();
            return true;
        }
    }
    return OutlinedField::eventFilter(watched, event);
}

void DateField::mouseReleaseEvent(QMouseEvent* e) {
    // Only a release inside the box counts, so pressing and then dragging out before releasing
    // emits nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
    OutlinedField::mouseReleaseEvent(e);
}

void DateField::changeEvent(QEvent* e) {
    if (e->type() == QEvent::PaletteChange)
        refreshLook();
    OutlinedField::changeEvent(e);
}
