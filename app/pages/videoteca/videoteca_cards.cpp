/*
 * Builds the card widgets of the video library screens: a base tap card, the grade, video, field
 * and category cards built on it, a line-limited text and a sidebar entry. TapCard owns a body
 * widget that always fills it and carries each subclass's layout. Each card constructor ends by
 * making every descendant transparent to mouse events, so presses reach the card, which emits
 * tapped on a left press and left release inside it. A positive aspect ratio turns on
 * height-for-width, so a grid sizes the card from its column width. Private helpers paint a
 * rounded top that clips a cover picture, a play glyph with a painted shadow, and a rounded grade
 * picture loaded from beside the executable.
 */
#include "pages/videoteca/videoteca_cards.h"

#include "widgets/app_look.h"
#include "widgets/card_shadow.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/network_image.h"
#include "widgets/shimmer.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QVBoxLayout>

namespace VideotecaCards {

namespace {

// Elevation 3 of the card look.
void elevate(Card* card) {
    card->setShadow(10, QColor(0, 0, 0, 60), QPointF(0, 2));
}

// A plain label that lets mouse events through to the card under it, so a press on the text still
// counts as a tap on the card.
QLabel* label(const QString& text, int size, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* l = AppLabels::plain(text, size, weight, color, parent);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// The top of a card with its own radius, the rest cut square. A cover
// (the thumbnail) fills it and reaches one radius further down, where this
// widget's edge cuts it: the picture's lower corners are square like the
// top's own.
class RoundedTop : public QWidget {
public:
    // Transparent to the mouse like the other helpers, so the card, not this widget, receives the
    // press.
    RoundedTop(const QColor& fill, int radius, QWidget* parent) : QWidget(parent), m_fill(fill), m_radius(radius) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setCover(QWidget* cover) {
        m_cover = cover;
        placeCover();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = rect();
        // The path is one radius taller than the widget and the clip is the widget's own rect, so
        // only the top corners show rounded. At radius 12 on a 100-high widget the path spans 112
        // and its lower corners fall outside the clip.
        path.addRoundedRect(r.adjusted(0, 0, 0, m_radius), m_radius, m_radius);
        p.setClipRect(r);
        p.fillPath(path, m_fill);
    }
    void resizeEvent(QResizeEvent*) override { placeCover(); }

private:
    void placeCover() {
        // The cover gets the same one-radius overhang as the painted path, so its own lower
        // corners are cut off by this widget's edge. It runs on setCover and on every resize, so
        // the cover follows the size.
        if (m_cover)
            m_cover->setGeometry(rect().adjusted(0, 0, 0, m_radius));
    }

    QColor m_fill;
    int m_radius;
    // A guarded pointer: if the cover is destroyed it reads null, and placeCover does nothing.
    QPointer<QWidget> m_cover;
};

// The play sign in the middle of a video's picture. Over a thumbnail it
// has a soft shadow, painted here under the glyph: a graphics effect on it
// would sit inside the card's own shadow effect, and a widget's effects do
// not nest (the inner one gets no painter, and the icon is not drawn).
class PlayIcon : public QWidget {
public:
    static constexpr int kSize = 48;
    // How far the shadow spreads past the glyph's circle.
    static constexpr int kBlur = 8;

    PlayIcon(const QColor& color, bool shadowed, QWidget* parent)
        : QWidget(parent), m_color(color), m_shadowed(shadowed) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // As on a card without a thumbnail: the colour, no shadow.
    void setPlain(const QColor& color) {
        m_color = color;
        m_shadowed = false;
        update();
    }
    bool isShadowed() const { return m_shadowed; }
    // Room for the glyph plus the shadow's spread on each side: 48 + 2·8 = 64 square.
    QSize sizeHint() const override { return {kSize + 2 * kBlur, kSize + 2 * kBlur}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPointF centre = QRectF(rect()).center();
        if (m_shadowed) {
            // The glyph is a filled circle of 20 in its 24 square.
            const int diameter = kSize * 20 / 24;
            const QImage shadow = CardShadowEffect::shadowImage(QSize(diameter, diameter), diameter / 2.0, kBlur,
                                                                QColor(0, 0, 0, 110), devicePixelRatioF());
            // The top-left is 28 left of the centre (40/2 + 8) and 27 above it, so the shadow sits
            // one pixel lower than the glyph.
            p.drawImage(centre - QPointF(diameter / 2.0 + kBlur, diameter / 2.0 + kBlur - 1), shadow);
        }
        const QPixmap glyph =
            MaterialIcons::pixmap(QStringLiteral("play_circle_filled"), kSize, m_color, devicePixelRatioF());
        p.drawPixmap(centre - QPointF(kSize / 2.0, kSize / 2.0), glyph);
    }

private:
    QColor m_color;
    bool m_shadowed;
};

// The grade picture with rounded corners.
class Picture : public QWidget {
public:
    Picture(QImage image, QWidget* parent) : QWidget(parent), m_image(std::move(image)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        p.setClipPath(clip);
        // The picture covers the widget: it is scaled, keeping its aspect, until both sides fill
        // it, then centred, and the rounded clip trims what spills. A 400×200 image in a 100×100
        // widget becomes 200×100, drawn from x = −50.
        const QSize scaled = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        p.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

QImage gradePicture(const QString& imageName) {
    if (imageName.isEmpty())
        return {};
    // The name is resolved against the executable's directory. A missing or unreadable file gives
    // a null image, which GradeCard answers with the fallback icon.
    QImageReader reader(QDir(QCoreApplication::applicationDirPath()).filePath(imageName));
    return reader.read();
}

} // namespace

// ---------------------------------------------------------------------------

TapCard::TapCard(QWidget* parent) : Card(parent), m_body(new QWidget(this)) {
    // The body covers the whole card, so it must let presses through or the card would never see
    // them.
    m_body->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::PointingHandCursor);
    setBorderColor(QColor());
}

void TapCard::setAspectRatio(qreal ratio) {
    m_ratio = ratio;
    QSizePolicy policy = sizePolicy();
    // Height-for-width is only advertised with a positive ratio. updateGeometry makes the parent
    // layout ask for the sizes again.
    policy.setHeightForWidth(ratio > 0);
    setSizePolicy(policy);
    updateGeometry();
}

int TapCard::heightForWidth(int width) const {
    // With ratio 1.2, a width of 300 gives a height of 250.
    return m_ratio > 0 ? qRound(width / m_ratio) : Card::heightForWidth(width);
}

QSize TapCard::sizeHint() const {
    const QSize own = m_body->sizeHint();
    if (m_ratio <= 0)
        return own;
    // With a ratio the hinted width is at least 240 and the height follows it: a VideoCard at 1.1
    // hints 240×218.
    const int w = qMax(own.width(), 240);
    return {w, heightForWidth(w)};
}

QSize TapCard::minimumSizeHint() const {
    // With a ratio the card may shrink to nothing, so the grid's column width alone sets its size.
    // Without one, the body's content sets the floor.
    return m_ratio > 0 ? QSize(0, 0) : m_body->minimumSizeHint();
}

void TapCard::setWaiting(bool waiting) {
    // Setting the same value again does nothing, so a shimmer is never made twice, nor deleted
    // when there is none.
    if (waiting == isWaiting())
        return;
    if (waiting) {
        // The shimmer is a child laid over the whole card with the card's radius and raised above
        // the body. Its presence is exactly what isWaiting reports.
        m_shimmer = new Shimmer(this);
        m_shimmer->setObjectName(QStringLiteral("cardShimmer"));
        m_shimmer->setRadius(radius());
        m_shimmer->setGeometry(rect());
        m_shimmer->show();
        m_shimmer->raise();
        setCursor(Qt::ArrowCursor);
    } else {
        delete m_shimmer;
        m_shimmer = nullptr;
        setCursor(Qt::PointingHandCursor);
    }
}

void TapCard::mousePressEvent(QMouseEvent* e) {
    // Only a left press arms a tap. The press is accepted so it does not go on to the parent.
    m_pressed = e->button() == Qt::LeftButton;
    e->accept();
}

void TapCard::mouseReleaseEvent(QMouseEvent* e) {
    // A tap needs the armed press and a left release inside the card, so dragging out before the
    // release cancels it. The armed flag is cleared in every case, and a waiting card swallows the
    // tap.
    const bool tap = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_pressed = false;
    e->accept();
    if (tap && !isWaiting())
        emit tapped();
}

void TapCard::resizeEvent(QResizeEvent* e) {
    Card::resizeEvent(e);
    // Body and shimmer follow the card's size, which is how content in body() always fills the
    // card.
    m_body->setGeometry(rect());
    if (m_shimmer)
        m_shimmer->setGeometry(rect());
}

// ---------------------------------------------------------------------------

ElidedText::ElidedText(const QString& text, int maxLines, QWidget* parent)
    : QWidget(parent), m_text(text), m_maxLines(maxLines), m_color(MaterialColors::grey900) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // It grows sideways with the space it gets. Its height comes from the hints below: 160 wide
    // and maxLines lines, with a minimum of one line.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ElidedText::setColor(const QColor& color) {
    m_color = color;
    update();
}

QSize ElidedText::sizeHint() const {
    return {160, fontMetrics().lineSpacing() * m_maxLines};
}

QSize ElidedText::minimumSizeHint() const {
    return {40, fontMetrics().lineSpacing()};
}

void ElidedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(m_color);
    const QFontMetrics fm(font());
    QTextLayout layout(m_text, font());
    layout.beginLayout();
    qreal y = 0;
    int shown = 0;
    // The lines drawn are maxLines, capped by how many whole lines fit the height, and never fewer
    // than one. With maxLines 2 in a height of one and a half lines, one line is drawn.
    const int lines = qMax(1, qMin(m_maxLines, height() / qMax(1, fm.lineSpacing())));
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width());
        // The last allowed line skips the layout. The rest of the text, from that line's start, is
        // collapsed to single spaces and elided to the width, so it ends in an ellipsis when it
        // does not fit.
        if (shown + 1 == lines) {
            const QString rest = m_text.mid(line.textStart());
            const QString elided = fm.elidedText(rest.simplified(), Qt::ElideRight, width());
            p.drawText(QPointF(0, y + fm.ascent()), elided);
            break;
        }
        // Lines before the last are drawn as the layout wrapped them at the widget width, each one
        // line spacing below the one before.
        line.draw(&p, QPointF(0, y));
        y += fm.lineSpacing();
        ++shown;
    }
    layout.endLayout();
}

// ---------------------------------------------------------------------------

GradeCard::GradeCard(const QString& title, const QColor& color, const QString& imageName, QWidget* parent)
    : TapCard(parent), m_title(title), m_color(color) {
    setObjectName(QStringLiteral("gradeCard"));
    setRadius(16);
    // The colour at 90% opacity fills the card, and a 30% tint of it is the shadow.
    setBackground(AppColors::withOpacity(color, 0.9));
    setShadow(16, AppColors::withOpacity(color, 0.3), QPointF(0, 6));
    setAspectRatio(1.2);
    // The ratio sets the height from the width, but never below 120: a card 120 wide would
    // otherwise be 100 high.
    setMinimumHeight(120);

    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // Three outcomes: no image name gives a white school icon, a picture that loads fills the
    // space and sets hasPicture, and a name that cannot be loaded gives a blue-grey icon named so
    // it can be found.
    if (imageName.isEmpty()) {
        column->addWidget(new IconLabel(QStringLiteral("school"), 64, Qt::white, this), 1, Qt::AlignCenter);
    } else if (QImage image = gradePicture(imageName); !image.isNull()) {
        m_hasPicture = true;
        column->addWidget(new Picture(std::move(image), this), 1);
    } else {
        auto* icon = new IconLabel(QStringLiteral("school"), 64, QColor(MaterialColors::blueGrey), this);
        icon->setObjectName(QStringLiteral("gradePictureFallback"));
        column->addWidget(icon, 1, Qt::AlignCenter);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* name = label(title, 20, QFont::Bold, Qt::white, this);
    name->setObjectName(QStringLiteral("gradeCardTitle"));
    row->addWidget(name);
    row->addWidget(new IconLabel(QStringLiteral("arrow_forward"), 18, Qt::white, this));
    row->addStretch(1);
    column->addLayout(row);
    // This runs after every child exists, so all descendants, including icons made without the
    // label helper, let presses through to the card.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// ---------------------------------------------------------------------------

VideoCard::VideoCard(const QString& title, const QUrl& thumbnail, const QColor& color, QWidget* parent)
    : TapCard(parent), m_title(title), m_thumbnail(thumbnail) {
    setObjectName(QStringLiteral("videoCard"));
    setRadius(12);
    elevate(this);
    // Width over height 1.1, so a card 330 wide is 300 high.
    setAspectRatio(1.1);

    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new RoundedTop(AppColors::withOpacity(color, 0.1), 12, this);
    // The Ignored vertical policy drops the content's height hint, so the stretch factors 3 and 2
    // split the height: the top always gets three fifths.
    top->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    auto* stack = new QGridLayout(top);
    stack->setContentsMargins(0, 0, 0, 0);
    // With a thumbnail the sign is white with a shadow over the picture. Without one it takes the
    // colour, unshadowed, over the tint.
    auto* play = new PlayIcon(thumbnail.isValid() ? QColor(Qt::white) : color, thumbnail.isValid(), top);
    play->setObjectName(QStringLiteral("videoPlayIcon"));
    if (thumbnail.isValid()) {
        auto* image = new NetworkImage(top);
        image->setObjectName(QStringLiteral("videoThumbnail"));
        image->setFit(NetworkImage::Fit::Cover);
        image->setRadius(12);
        image->setErrorIcon(QStringLiteral("ondemand_video"));
        image->setUrl(thumbnail);
        // The cover is not in the grid: RoundedTop places it itself, filling the top with the
        // one-radius overhang.
        top->setCover(image);
        // A thumbnail that cannot be had leaves the card as one without a thumbnail.
        connect(image, &NetworkImage::failed, play, [image, play, color] {
            image->hide();
            play->setPlain(color);
        });
    }
    stack->addWidget(play, 0, 0, Qt::AlignCenter);
    // The image was made after the sign and would stack above it, so the sign is raised back on
    // top.
    play->raise();
    column->addWidget(top, 3);

    auto* bottom = new QWidget(this);
    bottom->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    auto* text = new QVBoxLayout(bottom);
    text->setContentsMargins(14, 10, 14, 10);
    text->setSpacing(6);
    auto* name = new ElidedText(title, 2, bottom);
    name->setObjectName(QStringLiteral("videoTitle"));
    name->setFont(AppFonts::font(15, QFont::Bold));
    name->setColor(QColor(0xFF333333));
    text->addWidget(name, 1);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(new IconLabel(QStringLiteral("ondemand_video"), 18, color, bottom));
    // The label and the icon before it are the same on every video card; only the icon takes the
    // colour.
    row->addWidget(label(QStringLiteral("Ver online"), 13, QFont::Normal, QColor(MaterialColors::grey600), bottom));
    row->addStretch(1);
    text->addLayout(row);
    column->addWidget(bottom, 2);
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// ---------------------------------------------------------------------------

FieldCard::FieldCard(const QString& name, const QString& iconName, const QColor& color, QWidget* parent)
    : TapCard(parent) {
    setObjectName(QStringLiteral("fieldCard"));
    setRadius(16);
    setBackground(Qt::white);
    setBorderColor(AppColors::withOpacity(color, 0.3));
    setBorderWidth(2);
    // Width over height 2.0, so a card 400 wide is 200 high.
    setAspectRatio(2.0);

    auto* row = new QHBoxLayout(body());
    row->setContentsMargins(24, 16, 24, 16);
    row->setSpacing(20);
    // A 64-square card with a radius of 32 (half its side) is a tinted circle behind the field's
    // icon.
    auto* badge = new Card(this);
    badge->setBorderColor(QColor());
    badge->setBackground(AppColors::withOpacity(color, 0.1));
    badge->setFixedSize(64, 64);
    badge->setRadius(32);
    auto* badgeLayout = new QVBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new IconLabel(iconName, 32, color, badge);
    icon->setObjectName(QStringLiteral("fieldIcon"));
    badgeLayout->addWidget(icon, 0, Qt::AlignCenter);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    auto* title = label(name, 20, QFont::Bold, color, this);
    title->setObjectName(QStringLiteral("fieldName"));
    // Long field names wrap rather than push out the arrow; the stretch of 1 gives the name all
    // the spare width.
    title->setWordWrap(true);
    row->addWidget(title, 1);
    row->addWidget(new IconLabel(QStringLiteral("arrow_forward_ios"), 20, AppColors::withOpacity(color, 0.5), this), 0,
                   Qt::AlignVCenter);
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// ---------------------------------------------------------------------------

CategoryCard::CategoryCard(const QString& name, const QColor& color, QWidget* parent) : TapCard(parent) {
    setObjectName(QStringLiteral("categoryCard"));
    setRadius(12);
    setBackground(Qt::white);
    setBorderColor(AppColors::withOpacity(color, 0.3));
    setBorderWidth(2);
    // There is no aspect ratio here: with the Fixed vertical policy, the height is the body's
    // hint, the 22-pixel margins plus the wrapped name.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(body());
    row->setContentsMargins(24, 22, 24, 22);
    row->setSpacing(16);
    auto* title = label(name, 17, QFont::Bold, color, this);
    title->setObjectName(QStringLiteral("categoryName"));
    title->setWordWrap(true);
    row->addWidget(title, 1);
    row->addWidget(new IconLabel(QStringLiteral("video_library"), 28, color, this));
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// ---------------------------------------------------------------------------

SidebarEntry::SidebarEntry(const QString& iconName, const QString& text, const QColor& accent, QWidget* parent)
    : QAbstractButton(parent), m_iconName(iconName), m_accent(accent) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarEntry::setSelected(bool selected) {
    m_selected = selected;
    update();
}

QSize SidebarEntry::sizeHint() const {
    // Every entry hints 320×52, and the Fixed vertical policy keeps it 52 high.
    return {320, 52};
}

void SidebarEntry::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The highlight tile is inset 8 at the sides and 2 at top and bottom.
    const QRectF tile = QRectF(rect()).adjusted(8, 2, -8, -2);
    if (m_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withOpacity(m_accent, 0.1));
        p.drawRoundedRect(tile, 8, 8);
    }
    const QColor iconColor = m_selected ? m_accent : QColor(MaterialColors::grey600);
    const QColor textColor = m_selected ? m_accent : QColor(0, 0, 0, 222);
    const int iconSize = 22;
    const QPixmap icon = MaterialIcons::pixmap(m_iconName, iconSize, iconColor, devicePixelRatioF());
    // The icon sits 16 into the tile, centred vertically in the entry.
    p.drawPixmap(QPointF(tile.left() + 16, (height() - iconSize) / 2.0), icon);
    p.setFont(AppFonts::font(15, m_selected ? QFont::Bold : QFont::Medium));
    p.setPen(textColor);
    // The text starts after 16 of padding, the 22 icon and a gap of 16, keeps 12 clear on the
    // right, and is elided to that width.
    const QRectF textRect = tile.adjusted(16 + iconSize + 16, 0, -12, 0);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, int(textRect.width())));
}

} // namespace VideotecaCards
