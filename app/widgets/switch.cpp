/*
 * Draws a checkable button as a track and knob whose look follows m_position between 0 and 1,
 * driven by a QVariantAnimation. Both ways the state changes start the slide: setChecked through
 * checkStateSet, a click through nextCheckState. Track and knob colours are mixed from the off
 * greys toward the active colour by the same value, so a half-done slide paints half-mixed.
 */
#include "switch.h"

#include "material_colors.h"
#include "widgets/app_look.h"

#include <QPainter>
#include <QVariantAnimation>

Switch::Switch(QWidget* parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(animationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_position = v.toReal();
        update();
    });
}

void Switch::setActiveColor(const QColor& color) {
    m_active = color;
    update();
}

void Switch::checkStateSet() {
    // No slide while hidden: the knob is simply where it belongs.
    QAbstractButton::checkStateSet();
    // A hidden switch jumps to its end position with any slide stopped, so it appears settled when
    // shown.
    if (isVisible())
        slideTo(isChecked());
    else {
        m_animation->stop();
        m_position = isChecked() ? 1 : 0;
        update();
    }
}

void Switch::nextCheckState() {
    QAbstractButton::nextCheckState();
    slideTo(isChecked());
}

void Switch::slideTo(bool on) {
    // Starting from the current m_position lets a toggle mid-slide turn back from where the knob
    // is instead of jumping to an end.
    m_animation->stop();
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(on ? 1.0 : 0.0);
    m_animation->start();
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An invalid active colour falls back to the palette's Highlight.
    const QColor active = m_active.isValid() ? m_active : palette().color(QPalette::Highlight);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal r = track.height() / 2;
    const qreal t = m_position;

    const QColor offTrack(MaterialColors::grey200);
    const QColor offBorder(MaterialColors::grey600);
    QColor trackColor = AppColors::mix(offTrack, active, t);
    if (!isEnabled())
        trackColor.setAlphaF(0.4f);
    p.setBrush(trackColor);
    // The outline shows only in the off half of the slide; past 0.5 the filled track stands alone.
    p.setPen(t < 0.5 ? QPen(isEnabled() ? offBorder : QColor(MaterialColors::grey400), 2) : QPen(Qt::NoPen));
    p.drawRoundedRect(track.adjusted(1, 1, -1, -1), r - 1, r - 1);

    // The knob grows from the off size to the on size as it slides.
    const qreal knob = 16 + 8 * t;
    const qreal cxOff = track.left() + r;
    const qreal cxOn = track.right() - r;
    // At the 52 by 32 hint the track is 50 by 30 with r 15, so the centre moves from x 16 to 36
    // and sits at 26, with a knob 20 across, when t is 0.5.
    const qreal cx = cxOff + (cxOn - cxOff) * t;
    const QColor knobColor = AppColors::mix(offBorder, QColor(Qt::white), t);
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? knobColor : QColor(MaterialColors::grey400));
    p.drawEllipse(QPointF(cx, track.center().y()), knob / 2, knob / 2);
}
