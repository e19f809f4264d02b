/*
 * Draws the palette picker. PaletteTile paints one theme as a coloured circle with a ring and its
 * name; PaletteGrid places one tile per theme in a flow layout and re-emits each tile's picked
 * signal as its own. The tiles keep the selection, and the grid only tells each tile whether its
 * id matches the chosen one. A tile's look follows m_amount, which a QVariantAnimation moves
 * between 0 and 1, and paintEvent derives the ring colour and width and the name's colour and
 * weight from it.
 */
#include "pages/ajustes/palette_grid.h"

#include "widgets/app_look.h"
#include "widgets/flow_layout.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVariantAnimation>

namespace {
const QColor kPlainBorder(0xFFE0E0E0); // grey 300
const QColor kPlainText(0xFF424242);   // grey 800
// Diameter of the circle; the 96-wide tile leaves room around it for the ring.
constexpr int kCircle = 52;

// The name in at most two lines, the second cut with an ellipsis.
QStringList twoLines(const QString& text, const QFont& font, int width) {
    const QFontMetrics metrics(font);
    QStringList lines;
    QTextLayout layout(text, font);
    // QTextLayout is used only to find where the first line breaks. The second line is the rest of
    // the text, elided to the width, so a name too long for two lines ends in an ellipsis.
    layout.beginLayout();
    int start = 0;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        // An empty text gives no valid line, so the list stays empty and no name is drawn.
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == 1) {
            lines.append(metrics.elidedText(text.mid(start), Qt::ElideRight, width));
            break;
        }
        // Trimmed to drop the space at the break, which would otherwise shift the centred text.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        start = line.textStart() + line.textLength();
    }
    layout.endLayout();
    return lines;
}
} // namespace

PaletteTile::PaletteTile(const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("paletteTile_") + theme.id);
    setCursor(Qt::PointingHandCursor);
    setToolTip(theme.descripcion);
    m_animation->setDuration(animationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_amount = v.toReal();
        update();
    });
}

void PaletteTile::setSelected(bool selected, bool animated) {
    // An unchanged state is skipped unless an animation is running, so a call made mid-fade can
    // still reverse or snap it.
    if (selected == m_selected && m_animation->state() != QAbstractAnimation::Running)
        return;
    m_selected = selected;
    m_animation->stop();
    if (!animated) {
        m_amount = selected ? 1 : 0;
        update();
        return;
    }
    // Starts from the current amount, so a fade reversed halfway runs back from 0.5 instead of
    // jumping to an end.
    m_animation->setStartValue(m_amount);
    m_animation->setEndValue(selected ? 1.0 : 0.0);
    m_animation->start();
}

void PaletteTile::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit picked(m_theme.id);
    QWidget::mouseReleaseEvent(e);
}

void PaletteTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = QColor::fromRgba(m_theme.color);
    const QRectF circle((width() - kCircle) / 2.0, 6, kCircle, kCircle);

    // The border ring around the circle: thin grey, or thick in the palette's colour.
    const qreal ring = 1 + 2 * m_amount;
    p.setPen(QPen(AppColors::mix(kPlainBorder, colour, m_amount), ring));
    p.setBrush(Qt::NoBrush);
    // The ring sits 3 px outside the circle plus half its pen width, so as it thickens it grows
    // outward and never covers the fill.
    p.drawEllipse(circle.adjusted(-3 - ring / 2, -3 - ring / 2, 3 + ring / 2, 3 + ring / 2));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(circle);

    // The glyph switches at once on m_selected while the colours are still fading; the check is
    // drawn with the icon font.
    if (m_selected) {
        p.setFont(AppFonts::iconFont(28));
        p.setPen(Qt::white);
        p.drawText(circle, Qt::AlignCenter, QStringLiteral("check"));
    } else {
        p.setFont(AppFonts::font(22));
        p.setPen(Qt::white);
        p.drawText(circle, Qt::AlignCenter, m_theme.emoji);
    }

    // The name turns bold once the fade passes halfway.
    QFont font = AppFonts::font(12, m_amount > 0.5 ? QFont::Bold : QFont::Normal);
    p.setFont(font);
    p.setPen(AppColors::mix(kPlainText, colour, m_amount));
    const int textTop = int(circle.bottom()) + 8;
    const int lineHeight = QFontMetrics(font).height();
    // The 2 px margin on each side keeps the name inside the tile.
    const QStringList lines = twoLines(m_theme.nombre, font, width() - 4);
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QRect(2, textTop + i * lineHeight, width() - 4, lineHeight),
                   Qt::AlignHCenter | Qt::AlignTop, lines.at(i));
}

PaletteGrid::PaletteGrid(const QList<AppThemeData>& themes, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("paletteGrid"));
    auto* flow = new FlowLayout(this, 8, 12);
    flow->setContentsMargins(12, 12, 12, 12);
    for (const AppThemeData& theme : themes) {
        auto* tile = new PaletteTile(theme, this);
        connect(tile, &PaletteTile::picked, this, &PaletteGrid::picked);
        flow->addWidget(tile);
        m_tiles.append(tile);
    }
}

// Every tile is set, so the previous choice fades out as the new one fades in; an id matching no
// tile leaves them all plain.
void PaletteGrid::setSelectedId(const QString& id, bool animated) {
    for (PaletteTile* tile : m_tiles)
        tile->setSelected(tile->themeId() == id, animated);
}

PaletteTile* PaletteGrid::tile(const QString& id) const {
    for (PaletteTile* tile : m_tiles)
        if (tile->themeId() == id)
            return tile;
    return nullptr;
}
