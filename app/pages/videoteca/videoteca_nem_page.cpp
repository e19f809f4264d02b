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

#include <exception>

namespace Logic = VideotecaLogic;
using namespace VideotecaCards;

namespace {

const ResponsiveGrid::Thresholds kLibraryColumns{{0, 1}, {600, 2}, {900, 3}};

QLabel* text(const QString& value, int size, QFont::Weight weight, QRgb color, QWidget* parent) {
    QLabel* l = AppLabels::plain(value, size, weight, QColor::fromRgba(color), parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

const QList<VideotecaNemPage::GradeCardInfo>& VideotecaNemPage::gradeCards() {
    static const QList<GradeCardInfo> cards{
        {QStringLiteral("1er Grado"), 0xFF8B2B3F, QStringLiteral("assets/images/primer_grado.webp")},
        {QStringLiteral("2do Grado"), 0xFFD6A033, QStringLiteral("assets/images/segundo_grado.webp")},
        {QStringLiteral("3er Grado"), 0xFF2E6B47, QStringLiteral("assets/images/tercer_grado.webp")},
    };
    return cards;
}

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
    centring->setContentsMargins(24, 24, 24, 32);
    centring->addStretch(1);
    centring->addWidget(buildContent(), 100);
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
    content->setMaximumWidth(1200);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(text(QStringLiteral("Dududivur UDE"), 28, QFont::Bold, 0xFF333333, content));
    column->addSpacing(6);
    column->addWidget(text(QStringLiteral("Selecciona el grado para explorar los contenidos multimedia."), 16,
                           QFont::Normal, MaterialColors::grey600, content));
    column->addSpacing(24);

    auto* grades = new QWidget(content);
    auto* gradeGrid = new ResponsiveGrid(grades, kLibraryColumns);
    gradeGrid->setHorizontalSpacing(24);
    gradeGrid->setVerticalSpacing(24);
    // Room below the last row for the cards' shadow.
    gradeGrid->setContentsMargins(0, 0, 0, 16);
    for (int i = 0; i < gradeCards().size(); ++i) {
        const GradeCardInfo& info = gradeCards().at(i);
        auto* card = new GradeCard(info.title, QColor::fromRgba(info.argb), info.imageName, grades);
        card->setWaiting(true);
        connect(card, &TapCard::tapped, this, [this, i] { openGrade(i); });
        gradeGrid->addWidget(card);
        m_gradeCards.append(card);
    }
    column->addWidget(grades);
    column->addSpacing(24);

    column->addWidget(text(QStringLiteral("Videos Destacados"), 22, QFont::Bold, 0xFF333333, content));
    column->addSpacing(6);
    column->addWidget(text(QStringLiteral("Recomendaciones para complementar tus clases esta semana."), 15,
                           QFont::Normal, MaterialColors::grey600, content));
    column->addSpacing(20);

    const Logic::VideoServiceSettings settings = Logic::loadSettings();
    auto* featured = new QWidget(content);
    auto* featuredGrid = new ResponsiveGrid(featured, kLibraryColumns);
    featuredGrid->setHorizontalSpacing(24);
    featuredGrid->setVerticalSpacing(24);
    featuredGrid->setContentsMargins(0, 0, 0, 8);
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
    column->addWidget(featured);
    column->addStretch(1);
    return content;
}

QCoro::Task<void> VideotecaNemPage::load(QPointer<VideotecaNemPage> self) {
    auto task = VideotecaService::getVideotecaData();
    VideotecaService::Table table = co_await std::move(task);
    if (self)
        self->showTable(std::move(table));
}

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
