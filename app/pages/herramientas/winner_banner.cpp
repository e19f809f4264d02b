/*
 * Draws the winner banner and runs its cross-fade. setName wraps the name as "¡name!", moves the
 * old text into m_previous and restarts m_fade, whose value from 0 to 1 becomes m_progress.
 * paintEvent draws the old box at 1 − progress and the new one at progress, and the end of the
 * animation drops the old text. shownText decides both what the box prints and, compared with the
 * whole line, whether the tooltip carries the full name.
 */
#include "pages/herramientas/winner_banner.h"

#include "pages/herramientas/herramientas_look.h"
#include "widgets/app_look.h"
#include "widgets/eliding_label.h"
#include "widgets/material_icons.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int kIconSize = 26;
constexpr int kPadding = 20;
constexpr int kGap = 10;
constexpr int kBoxHeight = 46;

QFont bannerFont() {
    return AppFonts::font(20, QFont::Bold);
}

// What the box shows of `text` in a banner `width` wide: on one line, cut
// in the middle when it does not fit, so that the closing "!" stays.
QString shownText(const QString& text, int width) {
    const QFontMetricsF metrics(bannerFont());
    // The room is the width left after both paddings, the trophy, the gap and two pixels of slack,
    // and never drops below 40: a 400 px banner leaves 400 − 40 − 26 − 10 − 2 = 322.
    const qreal room = qMax<qreal>(40, width - 2 * kPadding - kIconSize - kGap - 2);
    return metrics.elidedText(ElidingLabel::oneLine(text), Qt::ElideMiddle, room);
}
} // namespace

WinnerBanner::WinnerBanner(QWidget* parent)
    : QWidget(parent)
    , m_fade(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("winnerBanner"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_fade->setDuration(kFadeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toDouble();
        update();
    });
    // Clearing m_previous here stops paintEvent from drawing the faded-out box again once the fade
    // is over.
    connect(m_fade, &QAbstractAnimation::finished, this, [this] {
        m_previous.clear();
        m_progress = 1.0;
        update();
    });
}

void WinnerBanner::setName(const std::optional<QString>& name) {
    const QString text = name ? QStringLiteral("¡%1!").arg(*name) : QString();
    // The same text twice, including no winner after no winner, returns early, so a repeat does
    // not restart the fade.
    if (text == m_text)
        return;
    m_previous = m_text;
    m_text = text;
    m_progress = 0.0;
    // Stopping before starting sends the animation back to 0 even when a fade is still running.
    m_fade->stop();
    m_fade->start();
    updateToolTip();
    update();
}

void WinnerBanner::resizeEvent(QResizeEvent*) {
    updateToolTip();
}

void WinnerBanner::updateToolTip() {
    // The whole name under the pointer while the box cuts it.
    const bool cut = !m_text.isEmpty() && shownText(m_text, width()) != ElidingLabel::oneLine(m_text);
    // mid(1, size − 2) strips the "¡" and "!" that setName added, so the tooltip holds only the
    // name.
    setToolTip(cut ? AppLabels::plainToolTip(m_text.mid(1, m_text.size() - 2)) : QString());
}

QSize WinnerBanner::sizeHint() const {
    return {400, kHeight};
}

void WinnerBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (!m_previous.isEmpty())
        paintBox(p, m_previous, 1.0 - m_progress);
    if (!m_text.isEmpty())
        paintBox(p, m_text, m_progress);
}

void WinnerBanner::paintBox(QPainter& p, const QString& text, qreal opacity) const {
    if (opacity <= 0)
        return;
    const QColor accent = HerramientasLook::primary();
    const QFont font = bannerFont();
    const QFontMetricsF metrics(font);
    const QString shown = shownText(text, width());
    const qreal boxWidth = 2 * kPadding + kIconSize + kGap + metrics.horizontalAdvance(shown);
    // The box is as wide as its content and centred both ways; it keeps kBoxHeight inside the
    // taller widget.
    const QRectF box((width() - boxWidth) / 2, (height() - kBoxHeight) / 2.0, boxWidth, kBoxHeight);
    p.save();
    p.setOpacity(opacity);
    p.setPen(QPen(AppColors::withOpacity(accent, 0.30), 1));
    p.setBrush(AppColors::withOpacity(accent, 0.10));
    // The half-pixel inset puts the 1 px border on whole pixels so it is not smeared over two.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    // The device pixel ratio is passed so the trophy is rendered at the screen's real resolution.
    const QPixmap trophy = MaterialIcons::pixmap(QStringLiteral("emoji_events"), kIconSize, QColor(0xD6A033),
                                                 devicePixelRatioF());
    p.drawPixmap(QPointF(box.left() + kPadding, box.center().y() - kIconSize / 2.0), trophy);
    p.setFont(font);
    p.setPen(accent);
    p.drawText(QRectF(box.left() + kPadding + kIconSize + kGap, box.top(), box.width(), box.height()),
               Qt::AlignLeft | Qt::AlignVCenter, shown);
    p.restore();
}
