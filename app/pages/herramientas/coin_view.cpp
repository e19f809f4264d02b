/*
 * Paints the coin and reports taps. The page pushes state in through setMiddle, setTurn and
 * setScale; each one only stores its value and schedules a repaint. paintEvent combines the bounce
 * scale with the perspective turn, both pivoting on the widget centre, and paintFace draws the
 * shadow, glow, rim, decoration and middle. The glow reaches 132 px from the centre, about 152 px
 * at scale 1.15, which stays inside the 160 px half-width of the fixed 320 px square.
 */
#include "pages/herramientas/coin_view.h"

#include "pages/herramientas/cara_cruz_logic.h"
#include "widgets/app_look.h"
#include "widgets/material_icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

CoinView::CoinView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("coin"));
    // Fixed to the size hint, so the layout never resizes the coin.
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

void CoinView::setMiddle(Middle middle) {
    m_middle = middle;
    update();
}

void CoinView::setTurn(double angle) {
    m_turn = angle;
    update();
}

void CoinView::setScale(double scale) {
    m_scale = scale;
    update();
}

// A click counts only when the left button is released inside the widget, so pressing and dragging
// out cancels it.
void CoinView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

void CoinView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The scale about the centre is applied to the face's points before the perspective turn,
    // because QTransform products apply left to right.
    const QTransform scale = QTransform::fromTranslate(-centre.x(), -centre.y()) *
                             QTransform::fromScale(m_scale, m_scale) *
                             QTransform::fromTranslate(centre.x(), centre.y());
    p.setTransform(scale * CaraCruzLogic::flipTransform(m_turn, centre));
    const QRectF face(centre.x() - kFaceSize / 2.0, centre.y() - kFaceSize / 2.0, kFaceSize, kFaceSize);
    paintFace(p, face);
}

void CoinView::paintFace(QPainter& p, const QRectF& face) const {
    const bool tails = tailsLook();
    const QColor light(tails ? 0xFF90CAF9 : 0xFFFDD835);
    const QColor mid(tails ? 0xFF3B6FA0 : 0xFFD6A033);
    const QColor dark(tails ? 0xFF1A4B7A : 0xFFB8860B);
    const QPointF c = face.center();
    const qreal r = face.width() / 2;

    p.setPen(Qt::NoPen);
    // Drop shadow (black at 15 %, 8 down, blur 15) and the glow in the
    // face's colour (40 %, blur 20, spread 2), as soft radial falloffs.
    {
        QRadialGradient shadow(c + QPointF(0, 8), r + 15);
        // With r = 110 the fade starts at 110 / 125 − 0.08 = 0.80, so the shadow stays full out to
        // 100 px and is clear at 125 px.
        shadow.setColorAt(r / (r + 15) - 0.08, QColor(0, 0, 0, 38));
        shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.setBrush(shadow);
        p.drawEllipse(c + QPointF(0, 8), r + 15, r + 15);
        QColor glowColor = mid;
        glowColor.setAlpha(102);
        QColor clear = mid;
        clear.setAlpha(0);
        QRadialGradient glow(c, r + 22);
        // (112 / 132) − 0.06 ≈ 0.79, so the glow is full out to about 104 px from the centre and
        // fades to clear at 132 px.
        glow.setColorAt((r + 2) / (r + 22) - 0.06, glowColor);
        glow.setColorAt(1.0, clear);
        p.setBrush(glow);
        p.drawEllipse(c, r + 22, r + 22);
    }
    QRadialGradient fill(c, r);
    fill.setColorAt(0, light);
    fill.setColorAt(0.6, mid);
    fill.setColorAt(1, dark);
    p.setBrush(fill);
    p.setPen(QPen(dark, 3));
    // The radius shrinks by half of the 3 px pen, so the stroke's outer edge lies on the face
    // edge.
    p.drawEllipse(c, r - 1.5, r - 1.5);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 64), 2));
    // The inner ring at 95 px and twelve dots at 85 px, one every 30°, use fixed pixel radii that
    // do not follow kFaceSize.
    p.drawEllipse(c, 95.0, 95.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 51));
    for (int i = 0; i < 12; ++i) {
        const double a = i * 3.14159265358979323846 / 6;
        p.drawEllipse(c + QPointF(85 * std::cos(a), 85 * std::sin(a)), 3.0, 3.0);
    }

    // A result shows the emoji above the word. The word is drawn twice: a translucent black copy 2
    // px lower acts as its shadow.
    if (m_middle == Middle::heads || m_middle == Middle::tails) {
        const bool heads = m_middle == Middle::heads;
        p.setFont(AppFonts::font(42));
        p.setPen(Qt::white);
        p.drawText(QRectF(c.x() - 60, c.y() - 62, 120, 60), Qt::AlignCenter,
                   heads ? QStringLiteral("👑") : QStringLiteral("\u271D\uFE0F"));
        QFont word = AppFonts::font(26, QFont::Black);
        word.setLetterSpacing(QFont::AbsoluteSpacing, 4);
        p.setFont(word);
        const QRectF box(c.x() - 100, c.y() + 2, 200, 40);
        const QString text = heads ? QStringLiteral("CARA") : QStringLiteral("CRUZ");
        p.setPen(QColor(0, 0, 0, 60));
        p.drawText(box.translated(0, 2), Qt::AlignCenter, text);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, text);
    } else {
        const QPixmap icon = MaterialIcons::pixmap(QStringLiteral("monetization_on"), 60,
                                                   QColor(255, 255, 255, 153), devicePixelRatioF());
        p.drawPixmap(QPointF(c.x() - 30, c.y() - 58), icon);
        if (m_middle == Middle::question) {
            p.setFont(AppFonts::font(28, QFont::Black));
            p.setPen(QColor(255, 255, 255, 128));
            p.drawText(QRectF(c.x() - 60, c.y() + 6, 120, 40), Qt::AlignCenter, QStringLiteral("¿?"));
        }
    }
}
