/*
 * Builds a round Card avatar whose colours and face follow isFemenino(genero). The femenino case
 * draws a bundled SVG through TintedSvgIcon when that file loaded and falls back to the icon
 * font's face otherwise, so a missing file still gives a pink face. The SVG renderer is made once
 * and shared by every avatar.
 */
#include "widgets/student_avatar.h"

#include "widgets/material_colors.h"
#include "widgets/material_icons.h"

#include <QDebug>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

using namespace MaterialColors;

namespace {

// The icon font has no face with long hair, so the kit ships its own,
// drawn in one colour and tinted here like a font glyph.
class TintedSvgIcon : public QWidget {
public:
    TintedSvgIcon(QSvgRenderer* renderer, int size, const QColor& colour, QWidget* parent)
        : QWidget(parent), m_renderer(renderer), m_colour(colour) {
        setFixedSize(size, size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Renders at the device pixel ratio so the face stays sharp on scaled screens; SourceIn
        // then keeps only the alpha of the drawn shape and gives it the one colour, as a glyph
        // takes its pen colour.
        const qreal dpr = devicePixelRatioF();
        QImage image((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            // The painter lives in this scope so it ends before the image is drawn onto the
            // widget.
            QPainter p(&image);
            m_renderer->render(&p, QRectF(QPointF(0, 0), QSizeF(size())));
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(QRectF(QPointF(0, 0), QSizeF(size())), m_colour);
        }
        QPainter(this).drawImage(QPointF(0, 0), image);
    }

private:
    QSvgRenderer* m_renderer;
    QColor m_colour;
};

QSvgRenderer* longHairFace() {
    // Built on the first call only; a failed load is reported once and the invalid renderer is
    // kept, which the constructor checks.
    static QSvgRenderer* renderer = [] {
        auto* r = new QSvgRenderer(QStringLiteral(":/kit/icons/face_long_hair.svg"));
        if (!r->isValid())
            qWarning() << "The avatar icon face_long_hair.svg could not be read";
        return r;
    }();
    return renderer;
}

} // namespace

bool StudentAvatar::isFemenino(const QString& genero) {
    // Only lower-casing is applied: "FEMENINO" matches, " femenino" does not.
    return genero.toLower() == QLatin1String("femenino");
}

StudentAvatar::StudentAvatar(const QString& genero, int diameter, QWidget* parent)
    : Card(parent), m_femenino(isFemenino(genero)) {
    setObjectName(m_femenino ? QStringLiteral("avatarFemenino") : QStringLiteral("avatarMasculino"));
    setFixedSize(diameter, diameter);
    // Half the diameter as corner radius turns the fixed square card into a circle.
    setRadius(diameter / 2);
    setBorderColor(QColor());
    setBackground(QColor(m_femenino ? pink50 : blue50));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Keeps the icon's proportion to the default size: diameter 36 gives 22, diameter 48 gives 29.
    const int iconSize = diameter * 22 / 36;
    QWidget* icon = nullptr;
    if (m_femenino && longHairFace()->isValid())
        icon = new TintedSvgIcon(longHairFace(), iconSize, QColor(pink400), this);
    else
        icon = new IconLabel(QStringLiteral("face"), iconSize, QColor(m_femenino ? pink400 : blue400), this);
    icon->setObjectName(QStringLiteral("avatarIcon"));
    layout->addWidget(icon, 0, Qt::AlignCenter);
}
