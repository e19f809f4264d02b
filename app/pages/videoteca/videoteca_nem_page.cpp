/*
 * Builds the video library landing screen and loads its table. The constructor lays out an app bar
 * over a scroll area whose column holds a grid of grade cards and a grid of featured video cards,
 * all set to waiting. It then starts a detached coroutine that asks VideotecaService for the
 * table. Until that returns, m_table holds appData() and openGrade() ignores taps. When the table
 * arrives and the page still exists, showTable() stores it, takes the cards out of waiting and
 * emits tableArrived(). After that, a tap finds the grade by title and pushes a GradeContentPage
 * onto the page's Navigator.
 */
#include "pages/videoteca/videoteca_nem_page.h"

#include "data/app_data.h"
#include "pages/routes.h"
#include "pages/videoteca/grade_content_page.h"
#include "pages/videoteca/videoteca_cards.h"
#include "pages/videoteca/videoteca_logic.h"
#include "utils/detached.h"
#include "widgets/app_bar.h"
#include "widgets/app_look.h"
#include "widgets/icon_button.h"
#include "widgets/material_colors.h"
#include "widgets/navigator.h"
#include "widgets/responsive_grid.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace Logic = VideotecaLogic;
using namespace VideotecaCards;

namespace {

// The same breakpoints as libraryColumns(): 1 column, 2 from a width of 600, 3 from 900. Both
// grids on this screen share them.
const ResponsiveGrid::Thresholds kLibraryColumns{{0, 1}, {600, 2}, {900, 3}};

// QColor::fromRgba keeps the alpha byte of the ARGB value. Word wrap lets the long subtitles break
// instead of widening the column.
QLabel* text(const QString& value, int size, QFont::Weight weight, QRgb color, QWidget* parent) {
    QLabel* l = AppLabels::plain(value, size, weight, QColor::fromRgba(color), parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

// Built once, on the first call, and returned by reference. The list index is what each card's tap
// passes to openGrade(), and the title is the key findGrade() looks up, so it must match the
// table's "grade" text.
const QList<VideotecaNemPage::GradeCardInfo>& VideotecaNemPage::gradeCards() {
    static const QList<GradeCardInfo> cards{
        {QStringLiteral("1er Grado"), 0xFF8B2B3F, QStringLiteral("assets/images/primer_grado.webp")},
        {QStringLiteral("2do Grado"), 0xFFD6A033, QStringLiteral("assets/images/segundo_grado.webp")},
        {QStringLiteral("3er Grado"), 0xFF2E6B47, QStringLiteral("assets/images/tercer_grado.webp")},
    };
    return cards;
}

// The index also picks the card's thumbnail from settings.featuredThumbnails. QList::value() gives
// an empty QUrl past the end, so a fourth entry would show its play icon.
const QList<VideotecaNemPage::FeaturedVideo>& VideotecaNemPage::featuredVideos() {
    static const QList<FeaturedVideo> videos{
        {QStringLiteral("Estrategias de inicio de ciclo escolar"), 0xFF8B2B3F},
        {QStringLiteral("Conocer nuestro territorio (Ejemplo)"), 0xFFD6A033},
        {QStringLiteral("Dinámicas de integración grupal"), 0xFF2E6B47},
    };
    return videos;
}

VideotecaNemPage::VideotecaNemPage(QWidget* parent) : QWidget(parent), m_table(appData()) {
    setObjectName(QStringLiteral("videotecaNemPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#videotecaNemPage { background-color: %1; }")
                      .arg(QColor(MaterialColors::grey100).name()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("Dududivur UDE"), this);
    connect(bar->setMenuButton(), &QAbstractButton::clicked, this, [this] { Routes::openDrawer(this); });
    column->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("videotecaScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget;
    auto* centring = new QHBoxLayout(holder);
    QWidget* content = buildContent();
    // buildContent() must run first because it sets m_sideRoom. The outer margin gives back what
    // the column reaches out for shadows: with a side room of 8 the margin is 16, and the card
    // faces still sit 24 from the edge.
    centring->setContentsMargins(24 - m_sideRoom, 24, 24 - m_sideRoom, 24);
    // The 1:100:1 stretches centre the column. Once it reaches its maximum width, the side
    // stretches take the rest.
    centring->addStretch(1);
    centring->addWidget(content, 100);
    centring->addStretch(1);
    scroll->setWidget(holder);
    // The scroll area paints its widget unless told otherwise; the page's grey shows through.
    holder->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    // Once per screen: the request is made here, not on each show or resize.
    auto task = load(QPointer<VideotecaNemPage>(this));
    startDetached(std::move(task), "Loading the video library");
}

QWidget* VideotecaNemPage::buildContent() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("videotecaContent"));

    auto* grades = new QWidget(content);
    auto* gradeGrid = new ResponsiveGrid(grades, kLibraryColumns);
    gradeGrid->setHorizontalSpacing(24);
    gradeGrid->setVerticalSpacing(24);
    for (int i = 0; i < gradeCards().size(); ++i) {
        const GradeCardInfo& info = gradeCards().at(i);
        auto* card = new GradeCard(info.title, QColor::fromRgba(info.argb), info.imageName, grades);
        card->setWaiting(true);
        // i is captured by value, so each card opens its own grade.
        connect(card, &TapCard::tapped, this, [this, i] { openGrade(i); });
        gradeGrid->addWidget(card);
        m_gradeCards.append(card);
    }

    // Read from the environment file each time the content is built.
    const Logic::VideoServiceSettings settings = Logic::loadSettings();
    auto* featured = new QWidget(content);
    auto* featuredGrid = new ResponsiveGrid(featured, kLibraryColumns);
    featuredGrid->setHorizontalSpacing(24);
    featuredGrid->setVerticalSpacing(24);
    for (int i = 0; i < featuredVideos().size(); ++i) {
        const FeaturedVideo& video = featuredVideos().at(i);
        auto* card = new VideoCard(video.title, settings.featuredThumbnails.value(i), QColor::fromRgba(video.argb),
                                   featured);
        card->setObjectName(QStringLiteral("featuredCard"));
        card->setWaiting(true);
        // A featured card is a recommendation to look at; it opens nothing.
        featuredGrid->addWidget(card);
        m_featuredCards.append(card);
    }

    // A card's shadow is cut at the edge of the widget holding it, so each
    // grid keeps its cards' shadow inside its own box. The column reaches out
    // by the widest side shadow and its texts step back in, so cards and texts
    // stay in line and the column proper is still at most 1200 wide.
    const QMargins gradeShadow = m_gradeCards.constFirst()->shadowMargins();
    const QMargins videoShadow = m_featuredCards.constFirst()->shadowMargins();
    // One side room serves both grids, so their cards line up. For example, grade shadows of 12 on
    // each side and video shadows of 8 give 12, and a maximum width of 1224.
    const int side = std::max({gradeShadow.left(), gradeShadow.right(), videoShadow.left(), videoShadow.right()});
    m_sideRoom = side;
    gradeGrid->setContentsMargins(side, gradeShadow.top(), side, gradeShadow.bottom());
    featuredGrid->setContentsMargins(side, videoShadow.top(), side, videoShadow.bottom());
    content->setMaximumWidth(1200 + 2 * side);
    auto indented = [side](QLabel* label) {
        label->setContentsMargins(side, 0, side, 0);
        return label;
    };

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(indented(text(QStringLiteral("Dududivur UDE"), 28, QFont::Bold, 0xFF333333, content)));
    column->addSpacing(6);
    column->addWidget(indented(text(QStringLiteral("Selecciona el grado para explorar los contenidos multimedia."), 16,
                                    QFont::Normal, MaterialColors::grey600, content)));
    // The grid's top margin already holds the shadow, so it is taken off the gap to keep 24
    // between the text and the card faces.
    column->addSpacing(24 - gradeShadow.top());
    column->addWidget(grades);
    // Clamped at 0 in case a card's bottom shadow is deeper than 40, since a negative spacing is
    // not wanted here.
    column->addSpacing(std::max(0, 40 - gradeShadow.bottom()));
    column->addWidget(indented(text(QStringLiteral("Videos Destacados"), 22, QFont::Bold, 0xFF333333, content)));
    column->addSpacing(6);
    column->addWidget(indented(text(QStringLiteral("Recomendaciones para complementar tus clases esta semana."), 15,
                                    QFont::Normal, MaterialColors::grey600, content)));
    column->addSpacing(20 - videoShadow.top());
    column->addWidget(featured);
    column->addStretch(1);
    return content;
}

// The task is moved into co_await. The page is only touched if self is still alive when the table
// comes back.
QCoro::Task<void> VideotecaNemPage::load(QPointer<VideotecaNemPage> self) {
    auto task = VideotecaService::getVideotecaData();
    VideotecaService::Table table = co_await std::move(task);
    if (self)
        self->showTable(std::move(table));
}

// m_waiting is cleared before the signal, so anyone listening to tableArrived() already sees
// isWaiting() false and the new table(). Featured cards get the arrow cursor because tapping them
// opens nothing.
void VideotecaNemPage::showTable(VideotecaService::Table table) {
    m_table = std::move(table);
    m_waiting = false;
    for (GradeCard* card : std::as_const(m_gradeCards))
        card->setWaiting(false);
    for (VideoCard* card : std::as_const(m_featuredCards)) {
        card->setWaiting(false);
        card->setCursor(Qt::ArrowCursor);
    }
    emit tableArrived();
}

// Returns nullptr while waiting, for an index outside gradeCards(), or when no Navigator is found
// for this page. A grade missing from the table still opens, with the empty object findGrade()
// returns.
GradeContentPage* VideotecaNemPage::openGrade(int index) {
    if (m_waiting || index < 0 || index >= gradeCards().size())
        return nullptr;
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return nullptr;
    const GradeCardInfo& info = gradeCards().at(index);
    auto* page = new GradeContentPage(Logic::findGrade(m_table, info.title), info.title, QColor::fromRgba(info.argb));
    navigator->push(page);
    return page;
}
