/*
 * Shows one grade's videos: a fixed-width sidebar of periods (start week, trimesters, closing
 * week) beside a panel whose content follows m_state. Each sidebar tap, card tap or back press
 * calls a VideotecaLogic function that updates m_state, then rebuild(). rebuild() re-checks every
 * sidebar entry's selection through its stored predicate and replaces the panel with a new one
 * from buildPanel(). A video card opens its link through launch(), a coroutine that shows a
 * message bar when opening fails and emits launchFinished while the page still exists.
 */
#include "pages/videoteca/grade_content_page.h"

#include "pages/videoteca/videoteca_cards.h"
#include "plugins/url_opener/url_opener_client.h"
#include "services/platform.h"
#include "utils/detached.h"
#include "widgets/app_bar.h"
#include "widgets/app_look.h"
#include "widgets/icon_button.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/message_bar_host.h"
#include "widgets/responsive_grid.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace Logic = VideotecaLogic;
using namespace VideotecaCards;
using Logic::PanelView;
using Logic::PeriodKind;

namespace {

// Column steps handed to ResponsiveGrid: formative-field cards use up to two columns, and video
// cards up to four.
const ResponsiveGrid::Thresholds kCamposColumns{{0, 1}, {600, 2}};
const ResponsiveGrid::Thresholds kVideoColumns{{0, 1}, {600, 2}, {900, 3}, {1200, 4}};
// Each text is both the sidebar label and the label stored in m_state, which later becomes the
// panel title.
const QString kSemanaInicio = QStringLiteral("Semana de inicio");
const QString kSemanaCierre = QStringLiteral("Semana de cierre");

// Wrapped plain text: titles here come from the downloaded video table.
QLabel* text(const QString& value, int size, QFont::Weight weight, const QColor& color, QWidget* parent) {
    QLabel* l = AppLabels::plain(value, size, weight, color, parent);
    l->setWordWrap(true);
    return l;
}

QFrame* line(QRgb color, Qt::Orientation orientation, QWidget* parent) {
    // A divider is a frame 1 px thick, painted with the palette's Window colour because autofill
    // is on.
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::NoFrame);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, QColor::fromRgba(color));
    f->setPalette(p);
    if (orientation == Qt::Horizontal)
        f->setFixedHeight(1);
    else
        f->setFixedWidth(1);
    return f;
}

QWidget* filled(QRgb color, QWidget* widget) {
    // Returns the same widget, so it can be wrapped around a new widget in one expression.
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, QColor::fromRgba(color));
    widget->setPalette(p);
    return widget;
}

QScrollArea* scrolling(QWidget* inner, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    // The inner widget follows the viewport's width and horizontal scrolling is off, so content
    // wraps instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    // Both backgrounds stay unpainted, so the colour of the widget underneath shows through.
    scroll->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    return scroll;
}

QString iconName(Logic::FieldIcon icon) {
    // FieldIcon::book breaks out to the final return, which is also what a value not listed here
    // gets.
    switch (icon) {
    case Logic::FieldIcon::people:
        return QStringLiteral("people");
    case Logic::FieldIcon::science:
        return QStringLiteral("science");
    case Logic::FieldIcon::book:
        break;
    }
    return QStringLiteral("book");
}

} // namespace

GradeContentPage::GradeContentPage(const Logic::Json& gradeEntry, const QString& gradeTitle, const QColor& gradeColor,
                                   QWidget* parent)
    : GradeContentPage(gradeEntry, gradeTitle, gradeColor, Logic::loadSettings(), parent) {}

GradeContentPage::GradeContentPage(const Logic::Json& gradeEntry, const QString& gradeTitle, const QColor& gradeColor,
                                   Logic::VideoServiceSettings settings, QWidget* parent)
    : QWidget(parent)
    , m_content(Logic::readGrade(gradeEntry, gradeColor.rgba()))
    , m_settings(std::move(settings))
    , m_title(gradeTitle)
    , m_color(gradeColor) {
    setObjectName(QStringLiteral("gradeContentPage"));
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    filled(MaterialColors::grey50, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new AppBar(gradeTitle, this);
    bar->setObjectName(QStringLiteral("gradeAppBar"));
    // The app bar is coloured through a style sheet; QColor::name() gives #rrggbb, so any alpha in
    // gradeColor is dropped.
    bar->setStyleSheet(QStringLiteral("AppBar { background-color: %1; }").arg(gradeColor.name()));
    bar->setBackButton();
    column->addWidget(bar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto* sidebarInner = new QWidget;
    sidebarInner->setObjectName(QStringLiteral("gradeSidebarInner"));
    m_sidebarColumn = new QVBoxLayout(sidebarInner);
    m_sidebarColumn->setContentsMargins(0, 12, 0, 12);
    m_sidebarColumn->setSpacing(2);
    auto* sidebar = scrolling(sidebarInner, this);
    sidebar->setObjectName(QStringLiteral("gradeSidebar"));
    filled(0xFFFFFFFF, sidebarInner);
    // The sidebar is fixed at 320 px, and the panel area gets stretch 1, so it takes all the width
    // left over.
    sidebar->setFixedWidth(320);
    body->addWidget(sidebar);
    body->addWidget(line(MaterialColors::grey300, Qt::Vertical, this));
    auto* panelArea = filled(MaterialColors::grey50, new QWidget(this));
    m_panelHolder = new QVBoxLayout(panelArea);
    m_panelHolder->setContentsMargins(0, 0, 0, 0);
    body->addWidget(panelArea, 1);
    column->addLayout(body, 1);

    // buildSidebar must run first, because rebuild() walks m_sidebarEntries to set each entry's
    // selection.
    buildSidebar();
    rebuild();
}

void GradeContentPage::buildSidebar() {
    QWidget* owner = m_sidebarColumn->parentWidget();
    auto addEntry = [this, owner](const QString& icon, const QString& label, std::function<void()> onTap,
                                  std::function<bool()> selected, const QString& name) {
        auto* entry = new SidebarEntry(icon, label, m_color, owner);
        entry->setObjectName(name);
        connect(entry, &QAbstractButton::clicked, this, std::move(onTap));
        m_sidebarColumn->addWidget(entry);
        // The selection predicate is stored with its entry, so rebuild() can re-check it after any
        // change to m_state.
        m_sidebarEntries.append({entry, std::move(selected)});
    };
    auto divider = [this, owner] {
        auto* holder = new QWidget(owner);
        auto* l = new QVBoxLayout(holder);
        l->setContentsMargins(16, 8, 16, 8);
        l->addWidget(line(MaterialColors::grey300, Qt::Horizontal, holder));
        holder->setObjectName(QStringLiteral("sidebarDivider"));
        m_sidebarColumn->addWidget(holder);
    };

    // The week entries appear only when that week has content; they pass -1 because they are not
    // trimesters.
    if (!m_content.semanaInicio.isEmpty()) {
        addEntry(
            QStringLiteral("flag"), kSemanaInicio,
            [this] { onPeriodSelected(PeriodKind::semanaInicio, -1, kSemanaInicio); },
            [this] { return Logic::isWeekSelected(m_state, PeriodKind::semanaInicio); },
            QStringLiteral("semanaInicioEntry"));
        divider();
    }
    auto* heading = text(QStringLiteral("Trimestres"), 14, QFont::Bold, QColor(MaterialColors::grey600), owner);
    heading->setContentsMargins(24, 12, 16, 8);
    heading->setObjectName(QStringLiteral("trimestresHeading"));
    m_sidebarColumn->addWidget(heading);
    // The "Trimestres" heading is always shown; "Próximamente" sits under it when there are no
    // trimesters.
    if (m_content.trimesters.isEmpty()) {
        auto* soon = text(QStringLiteral("Próximamente"), 14, QFont::Normal, QColor(MaterialColors::grey500), owner);
        soon->setContentsMargins(24, 4, 16, 8);
        soon->setObjectName(QStringLiteral("trimestresProximamente"));
        m_sidebarColumn->addWidget(soon);
    }
    for (int i = 0; i < m_content.trimesters.size(); ++i) {
        const QString title = m_content.trimesters.at(i).title;
        addEntry(
            QStringLiteral("calendar_today"), title, [this, i, title] { onPeriodSelected(PeriodKind::trimestre, i, title); },
            [this, title] { return Logic::isTrimesterSelected(m_state, title); },
            QStringLiteral("trimesterEntry%1").arg(i));
    }
    if (!m_content.semanaCierre.isEmpty()) {
        divider();
        addEntry(
            QStringLiteral("check_circle"), kSemanaCierre,
            [this] { onPeriodSelected(PeriodKind::semanaCierre, -1, kSemanaCierre); },
            [this] { return Logic::isWeekSelected(m_state, PeriodKind::semanaCierre); },
            QStringLiteral("semanaCierreEntry"));
    }
    // The trailing stretch keeps the entries packed at the top.
    m_sidebarColumn->addStretch(1);
}

void GradeContentPage::rebuild() {
    for (auto& [entry, selected] : m_sidebarEntries)
        entry->setSelected(selected());
    if (m_panel) {
        // The old panel is hidden now but deleted later, because rebuild() often runs from a
        // signal sent by a widget inside that panel, such as a card or the back button; deleting
        // it at once would destroy the sender during its own emission.
        m_panel->hide();
        m_panel->deleteLater();
    }
    m_panel = buildPanel();
    m_panelHolder->addWidget(m_panel);
    emit rebuilt();
}

QWidget* GradeContentPage::header(const QString& title, const QString& subtitle, bool back) {
    auto* band = filled(0xFFFFFFFF, new QWidget);
    band->setObjectName(QStringLiteral("panelHeader"));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(24, 20, 24, 20);
    row->setSpacing(12);
    if (back) {
        auto* button = new IconButton(QStringLiteral("arrow_back"), 24, m_color, band);
        button->setObjectName(QStringLiteral("panelBack"));
        button->setToolTip(QStringLiteral("Volver"));
        connect(button, &QAbstractButton::clicked, this, [this] {
            // The current view is read at click time: from category videos, back goes to
            // categories; from any other view, it goes back to the fields.
            if (Logic::panelView(m_state) == PanelView::categoryVideos)
                onBackFromCategory();
            else
                onBackFromCampo();
        });
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    // 0xFF333333 is an opaque ARGB value.
    auto* titleLabel = text(title, 24, QFont::Bold, QColor(0xFF333333), band);
    titleLabel->setObjectName(QStringLiteral("panelTitle"));
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto* sub = text(subtitle, 15, QFont::Medium, m_color, band);
        sub->setObjectName(QStringLiteral("panelSubtitle"));
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    return band;
}

QWidget* GradeContentPage::emptyNotice() {
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    auto* soon = text(QStringLiteral("Próximamente"), 18, QFont::Medium, QColor(MaterialColors::grey500), box);
    soon->setObjectName(QStringLiteral("panelProximamente"));
    soon->setAlignment(Qt::AlignCenter);
    l->addWidget(soon, 0, Qt::AlignCenter);
    return box;
}

QWidget* GradeContentPage::prompt() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("periodPrompt"));
    auto* l = new QVBoxLayout(box);
    l->addStretch(1);
    l->addWidget(new IconLabel(QStringLiteral("swipe"), 64, QColor(MaterialColors::grey400), box), 0, Qt::AlignCenter);
    l->addSpacing(16);
    auto* message = text(QStringLiteral("Selecciona un periodo a tu izquierda\npara visualizar su contenido."), 18,
                         QFont::Normal, QColor(MaterialColors::grey600), box);
    message->setObjectName(QStringLiteral("periodPromptText"));
    message->setAlignment(Qt::AlignCenter);
    l->addWidget(message, 0, Qt::AlignCenter);
    l->addStretch(1);
    return box;
}

QWidget* GradeContentPage::videoGrid(const QList<Logic::Video>& videos) {
    // An empty list shows "Próximamente" instead of a grid.
    if (videos.isEmpty())
        return emptyNotice();
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    auto* gridBox = new QWidget(inner);
    auto* grid = new ResponsiveGrid(gridBox, kVideoColumns);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(24);
    QMargins shadow;
    for (const Logic::Video& video : videos) {
        // A link with no YouTube id gets an empty thumbnail URL.
        const auto id = Logic::extractYoutubeId(video.url, m_settings);
        auto* card = new VideoCard(video.title, id ? Logic::thumbnailUrl(*id, m_settings) : QUrl(), m_color, gridBox);
        const QString link = video.url;
        connect(card, &TapCard::tapped, this, [this, link] { launchUrl(link); });
        grid->addWidget(card);
        // The margin is taken from the last card added. For example, a shadow of 8 on each side
        // gives the grid 8 and the column 16, so the cards still sit 24 from the panel's edges.
        shadow = card->shadowMargins();
    }
    // A card's shadow is cut at the edge of the widget holding it: the grid
    // keeps that room inside its own box, taken out of the panel's margin
    // so the cards stay 24 from its edges.
    grid->setContentsMargins(shadow);
    column->setContentsMargins(QMargins(24, 24, 24, 24) - shadow);
    column->addWidget(gridBox);
    column->addStretch(1);
    // The scroll area has no parent here; adding it to the panel's layout reparents it.
    return scrolling(inner, nullptr);
}

QWidget* GradeContentPage::buildPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("contentPanel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Every header is followed by a grey200 line across the panel.
    auto addHeader = [&](const QString& title, const QString& subtitle, bool back) {
        column->addWidget(header(title, subtitle, back));
        column->addWidget(line(MaterialColors::grey200, Qt::Horizontal, panel));
    };
    const QString dot = QStringLiteral(" • ");

    // The switch covers all five views and has no default.
    switch (Logic::panelView(m_state)) {
    case PanelView::prompt:
        column->addWidget(prompt(), 1);
        break;
    case PanelView::weekVideos: {
        addHeader(m_state.label, {}, false);
        const QList<Logic::Video>* videos = Logic::weekVideos(m_content, m_state);
        // A week with no video list gets an empty one, which shows "Próximamente".
        column->addWidget(videoGrid(videos ? *videos : QList<Logic::Video>()), 1);
        break;
    }
    case PanelView::campos: {
        addHeader(QStringLiteral("Campos Formativos"), QStringLiteral("Selecciona una materia para ver sus categorías."),
                  false);
        const Logic::Trimester* trimester = Logic::selectedTrimester(m_content, m_state);
        if (!trimester || trimester->campos.isEmpty()) {
            column->addWidget(emptyNotice(), 1);
            break;
        }
        auto* inner = new QWidget;
        auto* l = new QVBoxLayout(inner);
        l->setContentsMargins(24, 24, 24, 24);
        auto* gridBox = new QWidget(inner);
        auto* grid = new ResponsiveGrid(gridBox, kCamposColumns);
        grid->setHorizontalSpacing(24);
        grid->setVerticalSpacing(24);
        for (int i = 0; i < trimester->campos.size(); ++i) {
            const Logic::Campo& campo = trimester->campos.at(i);
            auto* card = new FieldCard(campo.name, iconName(campo.icon), QColor::fromRgba(campo.argb), gridBox);
            connect(card, &TapCard::tapped, this, [this, i] { onCampoSelected(i); });
            grid->addWidget(card);
        }
        l->addWidget(gridBox);
        l->addStretch(1);
        column->addWidget(scrolling(inner, panel), 1);
        break;
    }
    case PanelView::categories: {
        const Logic::Campo* campo = Logic::selectedCampo(m_content, m_state);
        const QString name = campo ? campo->name : QString();
        // The subtitle joins the period label and the field name with " • "; when no field is
        // found, the name part is empty.
        addHeader(QStringLiteral("Categorías de contenido"), m_state.label + dot + name, true);
        if (!campo || campo->categories.isEmpty()) {
            column->addWidget(emptyNotice(), 1);
            break;
        }
        auto* inner = new QWidget;
        auto* l = new QVBoxLayout(inner);
        l->setContentsMargins(24, 24, 24, 24);
        l->setSpacing(16);
        for (int i = 0; i < campo->categories.size(); ++i) {
            auto* card = new CategoryCard(campo->categories.at(i).name, m_color, inner);
            connect(card, &TapCard::tapped, this, [this, i] { onCategorySelected(i); });
            l->addWidget(card);
        }
        l->addStretch(1);
        column->addWidget(scrolling(inner, panel), 1);
        break;
    }
    case PanelView::categoryVideos: {
        const Logic::Campo* campo = Logic::selectedCampo(m_content, m_state);
        const Logic::Category* category = Logic::selectedCategory(m_content, m_state);
        addHeader(category ? category->name : QString(), m_state.label + dot + (campo ? campo->name : QString()),
                  true);
        // A missing category gives an empty title and an empty video list.
        column->addWidget(videoGrid(category ? category->videos : QList<Logic::Video>()), 1);
        break;
    }
    }
    return panel;
}

void GradeContentPage::onPeriodSelected(PeriodKind kind, int trimester, const QString& label) {
    // Each handler lets the logic update m_state first, then rebuilds from the new state.
    Logic::onPeriodSelected(m_state, kind, trimester, label);
    rebuild();
}

void GradeContentPage::onCampoSelected(int campo) {
    Logic::onCampoSelected(m_state, campo);
    rebuild();
}

void GradeContentPage::onCategorySelected(int category) {
    Logic::onCategorySelected(m_state, category);
    rebuild();
}

void GradeContentPage::onBackFromCampo() {
    Logic::onBackFromCampo(m_state);
    rebuild();
}

void GradeContentPage::onBackFromCategory() {
    Logic::onBackFromCategory(m_state);
    rebuild();
}

void GradeContentPage::launchUrl(const QString& link) {
    // The page is passed as a QPointer, so the coroutine can tell whether the page was destroyed
    // while it waited; startDetached runs the task without this method awaiting it.
    auto task = launch(QPointer<GradeContentPage>(this), link);
    startDetached(std::move(task), "Opening a video");
}

QCoro::Task<void> GradeContentPage::launch(QPointer<GradeContentPage> self, QString link) {
    bool opened = false;
    // The opener's host side opens any scheme; only web links go to it.
    if (const auto url = Logic::openableLink(link); url && Platform::messenger()) {
        try {
            const plumaris::plugins::UrlOpenerClient opener(Platform::messenger());
            auto task = opener.open(*url, plumaris::plugins::LaunchMode::platformDefault);
            // The page can be destroyed during this wait, so only self, checked before each use,
            // refers to it afterwards.
            opened = co_await std::move(task);
        } catch (const std::exception& e) {
            // A thrown error is only logged; opened stays false, so the failure bar below still
            // shows.
            qDebug().noquote() << "Videoteca: the URL opener failed:" << e.what();
        }
    }
    if (!opened) {
        qDebug().noquote() << QStringLiteral("Could not launch ") + link;
        // The failure bar is shown only if the page still exists.
        if (self)
            showMessageBar(self, QStringLiteral("Could not open video: ") + link);
    }
    // launchFinished reports both outcomes, carrying the link and whether it opened.
    if (self)
        emit self->launchFinished(link, opened);
}
