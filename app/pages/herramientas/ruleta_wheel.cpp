/*
 * Paints the name wheel and its pointer, and hosts them in a fixed-size widget. paintWheel draws
 * segments, labels and rim around a square's centre, turned by an angle. WheelView calls it
 * directly while the wheel rests. While spinning, it paints the wheel once at angle 0 into a
 * cached image and only rotates that image each frame. The hub and the pointer are drawn over the
 * wheel in the widget's own coordinates and never turn.
 */
#include "pages/herramientas/ruleta_wheel.h"

#include "pages/herramientas/herramientas_look.h"
#include "pages/herramientas/ruleta_logic.h"
#include "widgets/app_look.h"
#include "widgets/material_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace RuletaWheel {

void paintWheel(QPainter& p, const QRectF& square, const QStringList& names, const QColor& primary,
                double angle) {
    const int n = int(names.size());
    const QPointF centre = square.center();
    const qreal r = square.width() / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(centre);
    // angle is in radians and rotate() takes degrees; in screen coordinates both turn clockwise.
    p.rotate(angle * 360.0 / RuletaLogic::kTwoPi);
    const QRectF disc(-r, -r, 2 * r, 2 * r);
    // With no names, only the rim is drawn.
    if (n > 0) {
        const QPen outline(QColor(255, 255, 255, 77), 2);
        for (int i = 0; i < n; ++i) {
            const RuletaLogic::PieAngles a = RuletaLogic::pieAngles(i, n);
            p.setPen(outline);
            p.setBrush(RuletaLogic::segmentColor(i, primary));
            // A single name fills the disc as an ellipse, since a full-turn pie would also stroke
            // a line from the centre to its edge.
            if (n == 1)
                p.drawEllipse(disc);
            else
                p.drawPie(disc, a.start16, a.span16);
        }
        QFont font = AppFonts::font(11, QFont::DemiBold);
        p.setFont(font);
        const QFontMetricsF metrics(font);
        // Each label runs outward from 0.28 r to 0.93 r. It is cut by truncateName first and then
        // elided to this width.
        const qreal textWidth = 0.65 * r;
        for (int i = 0; i < n; ++i) {
            const double middle = RuletaLogic::segmentStart(i, n) + RuletaLogic::segmentSpan(n) / 2;
            p.save();
            // Turning to the segment's middle angle puts its centre line on the positive x-axis,
            // where the text box sits.
            p.rotate(middle * 360.0 / RuletaLogic::kTwoPi);
            const QString text =
                metrics.elidedText(RuletaLogic::truncateName(names.at(i)), Qt::ElideRight, textWidth);
            const QRectF box(0.28 * r, -metrics.height() / 2, textWidth, metrics.height());
            // A faint shadow under the white text, so it reads on light colours.
            p.setPen(QColor(0, 0, 0, 40));
            p.drawText(box.translated(0.8, 0.8), Qt::AlignLeft | Qt::AlignVCenter, text);
            p.setPen(QColor(0, 0, 0, 26));
            p.drawText(box.translated(1.5, 1.5), Qt::AlignLeft | Qt::AlignVCenter, text);
            p.setPen(Qt::white);
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
            p.restore();
        }
    }
    p.setBrush(Qt::NoBrush);
    // The rim is drawn after all segments, so it lies over their outer edges.
    p.setPen(QPen(QColor(255, 255, 255, 51), 4));
    p.drawEllipse(disc);
    p.restore();
}

// The triangle points down, from the box's top edge to the centre of its bottom edge.
void paintPointer(QPainter& p, const QRectF& box, const QColor& color) {
    QPainterPath triangle;
    triangle.moveTo(box.left(), box.top());
    triangle.lineTo(box.right(), box.top());
    triangle.lineTo(box.center().x(), box.bottom());
    triangle.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The shadow, softened by a few widening passes.
    for (int i = 3; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 30));
        p.drawPath(triangle.translated(0, i));
    }
    p.setBrush(color);
    p.drawPath(triangle);
    p.restore();
}

} // namespace RuletaWheel

WheelView::WheelView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("wheel"));
    setFixedSize(kAreaSize, kAreaSize);
}

void WheelView::setNames(const QStringList& names) {
    // An equal list keeps the cached face. New names drop it, so the next spin paints the new
    // labels.
    if (names == m_names)
        return;
    m_names = names;
    m_face = QImage();
    update();
}

// The angle is read at the next paint: the cached face while spinning, a direct paint otherwise.
void WheelView::setAngle(double angle) {
    m_angle = angle;
    update();
}

void WheelView::setSpinning(bool spinning) {
    m_spinning = spinning;
    update();
}

QImage WheelView::wheelImage() const {
    // Painted at the current angle into an image of kWheelSize pixels at device ratio 1, apart
    // from the cache.
    QImage image(kWheelSize, kWheelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    RuletaWheel::paintWheel(p, QRectF(0, 0, kWheelSize, kWheelSize), m_names, HerramientasLook::primary(),
                            m_angle);
    return image;
}

const QImage& WheelView::face(const QColor& primary) {
    const qreal scale = devicePixelRatioF();
    // Rebuilt only when there is no image, when the primary colour changed, or when the screen's
    // pixel ratio changed. It is painted at angle 0 because paintEvent does the rotating. At ratio
    // 1.5 the image is ceil(1.5 × kWheelSize) pixels wide and is drawn at kWheelSize logical
    // pixels.
    if (m_face.isNull() || m_faceColor != primary.rgba() || !qFuzzyCompare(m_face.devicePixelRatio(), scale)) {
        const int side = int(std::ceil(kWheelSize * scale));
        m_face = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        m_face.setDevicePixelRatio(scale);
        m_face.fill(Qt::transparent);
        QPainter p(&m_face);
        RuletaWheel::paintWheel(p, QRectF(0, 0, kWheelSize, kWheelSize), m_names, primary, 0);
        m_faceColor = primary.rgba();
    }
    return m_face;
}

void WheelView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = HerramientasLook::primary();
    // inset centres the wheel's square in the larger area.
    const qreal inset = (kAreaSize - kWheelSize) / 2.0;
    // While spinning, only the cached image turns, so segments and labels are not laid out again
    // each frame.
    if (m_spinning) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(kAreaSize / 2.0, kAreaSize / 2.0);
        p.rotate(m_angle * 360.0 / RuletaLogic::kTwoPi);
        p.drawImage(QPointF(-kWheelSize / 2.0, -kWheelSize / 2.0), face(primary));
        p.restore();
    } else {
        RuletaWheel::paintWheel(p, QRectF(inset, inset, kWheelSize, kWheelSize), m_names, primary, m_angle);
    }

    // The hub: a white disc with a soft shadow and the state's icon.
    const QPointF centre(kAreaSize / 2.0, kAreaSize / 2.0);
    p.setPen(Qt::NoPen);
    // Four discs of radius 31 to 34, shifted 2 pixels down at alpha 12 each, build a shadow that
    // fades outward.
    for (int i = 4; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 12));
        p.drawEllipse(centre + QPointF(0, 2), 30.0 + i, 30.0 + i);
    }
    p.setBrush(Qt::white);
    p.drawEllipse(centre, 30.0, 30.0);
    const QString icon = m_spinning ? QStringLiteral("hourglass_top") : QStringLiteral("touch_app");
    const QPixmap glyph = MaterialIcons::pixmap(icon, 28, primary, devicePixelRatioF());
    // Half the icon's 28-pixel size, so the icon sits centred on the hub.
    p.drawPixmap(centre - QPointF(14, 14), glyph);

    // A 24×20 pointer centred on the top edge, drawn outside any rotation so it stays still.
    RuletaWheel::paintPointer(p, QRectF((kAreaSize - 24) / 2.0, 0, 24, 20), primary);
}
