/*
 * Builds the rows and sections of the settings list. A SettingsRow lays out an icon, a title and a
 * wrapping subtitle in one horizontal layout, with an optional trailing widget added at its end.
 * paintText recolours all three from the stored colours, or greys them while the row is disabled,
 * and runs again on every enabled change. A clickable row emits clicked on a left release inside
 * it or on Return, Enter or Space, and paints its own hover or keyboard-focus tint. A
 * SettingsSection stacks rows inside one card and puts a divider before every row after the first.
 */
#include "pages/ajustes/ajustes_rows.h"

#include "widgets/app_look.h"
#include "widgets/card.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
const QColor kTitleText(0xFF212121);    // grey 900
const QColor kSubtitleText(0xFF757575); // grey 600
const QColor kDisabledText(0xFFBDBDBD); // grey 400
// Black at alpha 10 of 255, about 4 %, laid over a clickable row while the pointer is on it.
const QColor kHover(0, 0, 0, 10);
} // namespace

SettingsRow::SettingsRow(const QString& icon, const QColor& iconColor, const QString& title,
                         const QString& subtitle, QWidget* parent)
    : QWidget(parent)
    , m_iconColor(iconColor)
    , m_titleColor(kTitleText) {
    // Asks Qt to treat the row as hover-aware, so it is repainted as the pointer enters and leaves
    // it.
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    m_icon = new IconLabel(icon, 26, iconColor, this);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("rowTitle"));
    // Plain text, so a title or subtitle holding < or & is shown as written rather than read as
    // rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(AppFonts::font(15, QFont::Medium));
    m_subtitle = new QLabel(subtitle, this);
    m_subtitle->setObjectName(QStringLiteral("rowSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    m_subtitle->setFont(AppFonts::font(13));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    // Sets the first colours; until this runs, the labels and icon keep the style's defaults.
    paintText();
}

void SettingsRow::setTitleColor(const QColor& color) {
    m_titleColor = color;
    paintText();
}

void SettingsRow::setIconColor(const QColor& color) {
    m_iconColor = color;
    paintText();
}

void SettingsRow::setSubtitle(const QString& text) {
    m_subtitle->setText(text);
}

QString SettingsRow::title() const {
    return m_title->text();
}

QString SettingsRow::subtitle() const {
    return m_subtitle->text();
}

void SettingsRow::setTrailing(QWidget* widget) {
    if (m_trailing) {
        // Out of the row at once; deleted later, as it may be sending a signal.
        m_trailing->hide();
        m_trailing->setParent(nullptr);
        m_trailing->deleteLater();
    }
    // The new widget goes after the text column, which takes the stretch, so it sits at the row's
    // right edge.
    m_trailing = widget;
    if (widget) {
        widget->setParent(this);
        // layout() is the QHBoxLayout made in the constructor, the only layout set on this row.
        static_cast<QHBoxLayout*>(layout())->addWidget(widget, 0, Qt::AlignVCenter);
        widget->show();
    }
}

void SettingsRow::setChevron() {
    setTrailing(new IconLabel(QStringLiteral("chevron_right"), 24, QColor(0xFF9E9E9E)));
}

void SettingsRow::setClickable(bool clickable) {
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // StrongFocus lets Tab reach a clickable row so that keyPressEvent can act on it; a row
    // without an action is skipped.
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
}

void SettingsRow::paintText() {
    const bool on = isEnabled();
    // A disabled row shows grey 400 in place of its own colours, which stay stored and come back
    // when it is enabled again.
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg((on ? m_titleColor : kDisabledText).name()));
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg((on ? kSubtitleText : kDisabledText).name()));
    m_icon->setColor(on ? m_iconColor : kDisabledText);
}

void SettingsRow::changeEvent(QEvent* e) {
    // Enabling or disabling a parent also sends EnabledChange here, so the greying follows a whole
    // card being switched off.
    if (e->type() == QEvent::EnabledChange)
        paintText();
    QWidget::changeEvent(e);
}

void SettingsRow::mouseReleaseEvent(QMouseEvent* e) {
    // The release point is checked, so a press dragged off the row before release does nothing, as
    // with a button.
    if (m_clickable && isEnabled() && e->button() == Qt::LeftButton &&
        rect().contains(e->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(e);
}

void SettingsRow::keyPressEvent(QKeyEvent* e) {
    if (m_clickable &&
        (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        // The key is consumed and not passed on, so a parent never also sees the Enter that acted
        // on the row.
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(e);
}

void SettingsRow::enterEvent(QEnterEvent*) {
    m_hover = true;
    update();
}

void SettingsRow::leaveEvent(QEvent*) {
    m_hover = false;
    update();
}

void SettingsRow::focusInEvent(QFocusEvent* e) {
    // Other reasons, such as focus coming back when a window or popup closes, leave the flag as it
    // was; a row reached by Tab before it opened a dialog therefore shows its mark again
    // afterwards.
    if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ||
        e->reason() == Qt::ShortcutFocusReason)
        m_focusShown = true;
    else if (e->reason() == Qt::MouseFocusReason)
        m_focusShown = false;
    update();
    QWidget::focusInEvent(e);
}

void SettingsRow::focusOutEvent(QFocusEvent* e) {
    // Only repaints: m_focusShown is kept, and the tint goes because paintEvent also checks
    // hasFocus.
    update();
    QWidget::focusOutEvent(e);
}

void SettingsRow::paintEvent(QPaintEvent*) {
    // A row without an action, or a disabled one, paints no background at all.
    if (!m_clickable || !isEnabled())
        return;
    QPainter p(this);
    // Without a mark of its own a row reached by Tab looks like every other,
    // and Enter would act on a row nobody can see: it takes the tint of a
    // chosen menu item.
    if (hasFocus() && m_focusShown) {
        QColor focus = palette().color(QPalette::Highlight);
        // 31 of 255 is about 12 % of the highlight colour.
        focus.setAlpha(31);
        p.fillRect(rect(), focus);
    } else if (m_hover) {
        p.fillRect(rect(), kHover);
    }
}

SettingsSection::SettingsSection(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_titleText(title) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* heading = new QLabel(title.toUpper(), this);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(AppFonts::font(13, QFont::Bold));
    heading->setStyleSheet(QStringLiteral("color: #757575; letter-spacing: 1px; padding-left: 8px;"));
    column->addWidget(heading);
    auto* card = new Card(this);
    m_rows = new QVBoxLayout(card);
    m_rows->setContentsMargins(0, 4, 0, 4);
    m_rows->setSpacing(0);
    column->addWidget(card);
}

void SettingsSection::addRow(QWidget* row) {
    // The post-increment makes the first call see 0, so three rows get two dividers, before the
    // second and the third.
    if (m_count++ > 0) {
        auto* divider = new QFrame(this);
        divider->setFixedHeight(1);
        // The 58px margin starts the line past a SettingsRow's icon: 16 of margin + 26 of icon +
        // 16 of spacing.
        divider->setStyleSheet(QStringLiteral("background-color: #EEEEEE; border: none; margin-left: 58px;"));
        m_rows->addWidget(divider);
    }
    m_rows->addWidget(row);
}
