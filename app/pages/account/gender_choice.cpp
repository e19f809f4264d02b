/*
 * Draws one selectable choice box and animates its change of state. The constructor connects a
 * QVariantAnimation whose value becomes m_progress, setChosen either starts that blend or jumps to
 * its end, and paintEvent derives the fill, border, border width, font weight and text colour from
 * m_progress alone. A mouse release inside the box, or Space, Return or Enter, only emits clicked:
 * the widget never chooses itself, so the owner must call setChosen in response.
 */
#include "gender_choice.h"

#include "widgets/app_look.h"
#include "widgets/material_colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {

} // namespace

GenderChoice::GenderChoice(const QString& text, const QString& value, const Look& look, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_value(value)
    , m_look(look)
    , m_animation(new QVariantAnimation(this)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    // An invalid otherText, which is the Look default, falls back to grey 700, so paintEvent
    // always has a colour to blend from.
    if (!m_look.otherText.isValid())
        m_look.otherText = QColor(MaterialColors::grey700);
    m_animation->setDuration(changeDurationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toReal();
        update();
    });
}

QString GenderChoice::maestraText() {
    return QStringLiteral("\U0001F469\u200D\U0001F3EB  Maestra");
}

QString GenderChoice::maestroText() {
    return QStringLiteral("\U0001F468\u200D\U0001F3EB  Maestro");
}

void GenderChoice::setChosen(bool chosen, bool animated) {
    // Returns early only when nothing would change. A running blend is let through even for the
    // same value, so it is stopped and settled.
    if (chosen == m_chosen && m_animation->state() != QAbstractAnimation::Running)
        return;
    m_chosen = chosen;
    const qreal target = chosen ? 1.0 : 0.0;
    m_animation->stop();
    // When the call is unanimated or the widget is hidden, progress jumps straight to the target,
    // so the next paint shows the final state.
    if (!animated || !isVisible()) {
        m_progress = target;
        update();
        return;
    }
    // Starting from the current progress keeps a reversed blend continuous: at 0.4 on the way to
    // chosen, unchoosing runs from 0.4 back to 0.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(target);
    m_animation->start();
}

QSize GenderChoice::sizeHint() const {
    const QFontMetrics fm(AppFonts::font(15, QFont::Bold));
    // The text is measured in bold because the chosen state draws bold, so the label fits in
    // either state.
    return {fm.horizontalAdvance(m_text) + 32, 52};
}

QSize GenderChoice::minimumSizeHint() const {
    return {80, 52};
}

void GenderChoice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::Active, QPalette::Highlight);
    const qreal t = m_progress;
    const QColor fill = AppColors::mix(QColor(MaterialColors::grey100), primary, t);
    const QColor border = AppColors::mix(QColor(MaterialColors::grey300), primary, t);
    const qreal width = m_look.otherBorderWidth + (m_look.chosenBorderWidth - m_look.otherBorderWidth) * t;
    // The box is inset by half the pen width because the stroke is centred on the path. With
    // defaults 1 and 2, t = 0.5 gives width 1.5 and an inset of 0.75.
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    p.setPen(QPen(border, width));
    p.setBrush(fill);
    p.drawRoundedRect(box, m_look.radius, m_look.radius);
    if (hasFocus()) {
        QColor ring = primary;
        ring.setAlpha(90);
        p.setPen(QPen(ring, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(3, 3, -3, -3), m_look.radius - 2, m_look.radius - 2);
    }
    // The text turns bold at the halfway point of the blend, unless otherBold keeps it bold
    // throughout.
    const bool bold = m_look.otherBold || t >= 0.5;
    p.setFont(AppFonts::font(15, bold ? QFont::Bold : QFont::Normal));
    p.setPen(AppColors::mix(m_look.otherText, Qt::white, t));
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

void GenderChoice::mouseReleaseEvent(QMouseEvent* e) {
    // The release must land inside the widget, so pressing and then dragging off does not count as
    // a click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(e);
}

void GenderChoice::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(e);
}

void GenderChoice::changeEvent(QEvent* e) {
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}
