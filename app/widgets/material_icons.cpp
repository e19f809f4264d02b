/*
 * Draws Material icons as text: the icon's name is painted in the icon font, and the font turns
 * that name into its glyph. drawGlyph is the one drawing routine shared by the fixed-size pixmap
 * helper, the QIcon engine and IconLabel. The engine paints into whatever rect it is asked for, so
 * an icon taken from it is drawn at the requested size rather than scaled from a smaller picture.
 */
#include "material_icons.h"

#include "app_look.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>

namespace {

void drawGlyph(QPainter& p, const QRectF& rect, const QString& name, int size, const QColor& color) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The font's pixel size equals size, and the text is centred in rect, so the glyph sits in the
    // middle even when rect is larger than the glyph.
    p.setFont(AppFonts::iconFont(size));
    p.setPen(color);
    p.drawText(rect, Qt::AlignCenter, name);
}

// Draws the glyph at whatever size the icon is asked for, so it stays sharp
// on any pixel ratio.
class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(QString name, QColor color)
        : m_name(std::move(name))
        , m_color(std::move(color)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QColor c = m_color;
        // The disabled mode ignores the given colour and uses a fixed light grey; every other mode
        // uses the colour as given.
        if (mode == QIcon::Disabled)
            c = QColor(0xFFBDBDBD);
        painter->save();
        // The glyph takes the smaller side of the rect, so in a 32×24 rect it is 24 px and stays
        // whole.
        drawGlyph(*painter, rect, m_name, qMin(rect.width(), rect.height()), c);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // Filled transparent so only the glyph covers whatever the pixmap is drawn over.
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    // The copy keeps the same name and colour, so a copied QIcon draws the same glyph.
    QIconEngine* clone() const override { return new GlyphIconEngine(m_name, m_color); }

private:
    QString m_name;
    QColor m_color;
};

} // namespace

namespace MaterialIcons {

QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
    // A ratio of zero or below means use the application's ratio, or 1.0 when no GUI application
    // exists.
    if (devicePixelRatio <= 0)
        devicePixelRatio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // The pixmap is size × ratio device pixels, while drawing uses logical coordinates: 24 at
    // ratio 2.0 gives a 48×48 pixmap drawn through a 24×24 logical rect.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    drawGlyph(p, QRectF(0, 0, size, size), name, size, color);
    return pm;
}

QIcon icon(const QString& name, int, const QColor& color) {
    // QIcon takes ownership of the engine, and each call builds a new one.
    return QIcon(new GlyphIconEngine(name, color));
}

} // namespace MaterialIcons

IconLabel::IconLabel(const QString& name, int size, QWidget* parent)
    : IconLabel(name, size, QColor(), parent) {}

IconLabel::IconLabel(const QString& name, int size, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_size(size)
    , m_color(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void IconLabel::setIconName(const QString& name) {
    // The same name again returns early, so nothing is repainted.
    if (name == m_name)
        return;
    m_name = name;
    update();
}

void IconLabel::setIconSize(int size) {
    if (size == m_size)
        return;
    m_size = size;
    // A new size changes sizeHint, so the layout is told to ask for it again before the repaint.
    updateGeometry();
    update();
}

void IconLabel::setColor(const QColor& color) {
    m_color = color;
    update();
}

QSize IconLabel::sizeHint() const {
    return {m_size, m_size};
}

void IconLabel::paintEvent(QPaintEvent*) {
    // An empty name paints nothing, and with the translucent background set in the constructor the
    // parent shows through.
    if (m_name.isEmpty())
        return;
    QPainter p(this);
    const QColor c = m_color.isValid() ? m_color : palette().color(QPalette::WindowText);
    drawGlyph(p, QRectF(rect()), m_name, m_size, c);
}
