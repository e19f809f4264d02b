/*
 * Draws a card's soft shadow from a cached image instead of blurring the rendered card.
 * shadowImage paints the rounded rectangle into an 8-bit mask at device scale and blurs it with
 * three horizontal-plus-vertical box passes. It then colours the mask and stores the result in a
 * process-wide table keyed by size, corner, blur, colour and scale. draw fetches that image on
 * every paint, places it under the card's offset, then draws the card over it. reach and
 * boundingRectFor give the room the shadow spreads into.
 */
#include "card_shadow.h"

#include <QHash>
#include <QPainter>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One pass of a box blur over every line (or column) of an 8-bit image;
// three passes come close to a Gaussian.
void boxBlur(uchar* data, int width, int height, qsizetype stride, qsizetype step, int radius) {
    if (radius <= 0)
        return;
    const int window = 2 * radius + 1;
    // The line is copied first because writing blurred values into the row would change pixels the
    // sliding window still has to read.
    std::vector<uchar> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        uchar* row = data + y * stride;
        for (int x = 0; x < width; ++x)
            line[std::size_t(x)] = row[x * step];
        // Outside the image is transparent.
        int sum = 0;
        // The first window counts only pixels 0..radius, with the left side taken as zero, yet it
        // is still divided by the full window, so edges fade. For example, radius 1 over
        // [255,255,255] gives (510+1)/3 = 170 at x = 0.
        for (int x = 0; x <= std::min(radius, width - 1); ++x)
            sum += line[std::size_t(x)];
        for (int x = 0; x < width; ++x) {
            row[x * step] = uchar((sum + window / 2) / window);
            const int enter = x + radius + 1;
            const int leave = x - radius;
            if (enter < width)
                sum += line[std::size_t(enter)];
            if (leave >= 0)
                sum -= line[std::size_t(leave)];
        }
    }
}

// The corner and the scale are kept as hundredths rounded to integers so that keys compare
// exactly; a corner of 1.5 becomes 150.
struct Key {
    int width;
    int height;
    int corner100;
    int blur;
    QRgb color;
    int scale100;
    bool operator==(const Key& o) const {
        return width == o.width && height == o.height && corner100 == o.corner100 && blur == o.blur &&
               color == o.color && scale100 == o.scale100;
    }
};

size_t qHash(const Key& k, size_t seed = 0) {
    return qHashMulti(seed, k.width, k.height, k.corner100, k.blur, k.color, k.scale100);
}

// Cards come in a handful of sizes; a window being resized makes new ones
// at every step, so the table is emptied rather than left to grow.
QHash<Key, QImage>& cache() {
    static QHash<Key, QImage> images;
    return images;
}
// Once the table reaches 48 images, it is emptied completely before the next insert.
constexpr qsizetype kMaxImages = 48;

} // namespace

CardShadowEffect::CardShadowEffect(qreal cornerRadius, int blurRadius, const QColor& color, QPointF offset,
                                   QObject* parent)
    : QGraphicsEffect(parent), m_corner(cornerRadius), m_blur(std::max(blurRadius, 0)), m_color(color),
      m_offset(offset) {}

void CardShadowEffect::setCornerRadius(qreal radius) {
    if (qFuzzyCompare(radius, m_corner))
        return;
    m_corner = radius;
    update();
}

QMargins CardShadowEffect::reach() const {
    // Each side is rounded up and never goes below zero. A blur of 12 with offset (0, 4) gives 12
    // left, 8 top, 12 right and 16 bottom.
    const auto side = [](qreal r) { return std::max(0, int(std::ceil(r))); };
    return {side(m_blur - m_offset.x()), side(m_blur - m_offset.y()), side(m_blur + m_offset.x()),
            side(m_blur + m_offset.y())};
}

QRectF CardShadowEffect::boundingRectFor(const QRectF& rect) const {
    // This is the union of the card and the blurred, offset shadow, so Qt repaints and clips over
    // the whole area.
    return rect.united(rect.translated(m_offset).adjusted(-m_blur, -m_blur, m_blur, m_blur));
}

QImage CardShadowEffect::shadowImage(QSize size, qreal cornerRadius, int blurRadius, const QColor& color,
                                     qreal scale) {
    if (size.isEmpty() || scale <= 0)
        return {};
    const Key key{size.width(), size.height(), int(std::lround(cornerRadius * 100)), blurRadius, color.rgba(),
                  int(std::lround(scale * 100))};
    auto& images = cache();
    if (const auto found = images.constFind(key); found != images.cend())
        return *found;

    const int pad = std::max(blurRadius, 0);
    const QSize full = QSize(size.width() + 2 * pad, size.height() + 2 * pad);
    // The padded size is scaled and rounded up. A 100×50 card with blur 10 at scale 1.5 becomes
    // 120×70, then 180×105 device pixels.
    QImage alpha(QSize(int(std::ceil(full.width() * scale)), int(std::ceil(full.height() * scale))),
                 QImage::Format_Alpha8);
    if (alpha.isNull())
        return {};
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(pad, pad, size.width(), size.height()), cornerRadius, cornerRadius);
    }
    // A blur radius of R reads as a Gaussian of about R/3 pixels; three box
    // passes of radius r give a variance of r(r+1).
    const double sigma = blurRadius * scale / 3.0;
    // This solves r(r+1) = sigma² for r. Blur 12 at scale 1 gives sigma 4 and (√65 − 1)/2 ≈ 3.53,
    // which rounds to 4.
    const int box = int(std::lround((std::sqrt(1.0 + 4.0 * sigma * sigma) - 1.0) / 2.0));
    uchar* bits = alpha.bits();
    const qsizetype stride = alpha.bytesPerLine();
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(bits, alpha.width(), alpha.height(), stride, 1, box);
        // The vertical pass reuses the same routine by swapping width and height and stepping by a
        // whole row, so each column is handled as a line.
        boxBlur(bits, alpha.height(), alpha.width(), 1, stride, box);
    }

    QImage shadow(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(color);
    {
        QPainter p(&shadow);
        // DestinationIn keeps the filled colour only where the mask has alpha, and scales it by
        // that alpha.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, alpha);
    }
    // The device pixel ratio makes drawImage place the image at its logical size.
    shadow.setDevicePixelRatio(scale);
    if (images.size() >= kMaxImages)
        images.clear();
    images.insert(key, shadow);
    return shadow;
}

void CardShadowEffect::draw(QPainter* painter) {
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    if (m_blur > 0 || !m_offset.isNull()) {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QImage image = shadowImage(source.size().toSize(), m_corner, m_blur, m_color, scale);
        if (!image.isNull())
            painter->drawImage(source.topLeft() + m_offset - QPointF(m_blur, m_blur), image);
    }
    // The card is drawn after the shadow so that it covers the shadow.
    drawSource(painter);
}
