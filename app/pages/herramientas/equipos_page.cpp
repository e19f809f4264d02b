/*
 * Runs the team-maker screen for one group. A stacked widget holds three views: a message when
 * there are too few students, the settings card where a mode and a number are picked, and the
 * results grid. refresh() picks the view from the student count and m_generated. Actions that
 * change state (mode tiles, number chips, Generar, Mezclar, Configurar) then redraw through
 * refresh() or refreshSettings(), which rebuild the visible texts from that state. The students
 * are read only after the first paint, the teams are built by EquiposLogic, and results fade in
 * through an opacity effect on the grid.
 */
#include "pages/herramientas/equipos_page.h"

#include "pages/herramientas/equipos_widgets.h"
#include "pages/herramientas/herramientas_look.h"
#include "providers/alumno_provider.h"
#include "providers/app_stores.h"
#include "services/platform.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/card.h"
#include "widgets/flow_layout.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/paint_first.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

using namespace MaterialColors;
using HerramientasLook::label;
using HerramientasLook::primary;

namespace {
// Length of the results fade-in, in milliseconds. The fade goes from transparent to opaque.
constexpr int kFadeMs = 600;
// The settings card's fixed width and inner padding. refreshSettings derives the chips' available
// width from them: 520 - 2 × 28 = 464.
constexpr int kCardWidth = 520;
constexpr int kCardPadding = 28;

// Keeps the team grid as wide as the visible part of its scroll area.
class WidthFollower : public QObject {
public:
    // Parented to the grid, so the filter is deleted with it. It watches the viewport, because
    // viewport resizes are what change the visible width.
    WidthFollower(QWidget* viewport, TeamGrid* grid)
        : QObject(grid)
        , m_grid(grid) {
        viewport->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            const int width = static_cast<QWidget*>(watched)->width();
            // The grid sits at (24, 24), so the cards get the viewport width less 24 on each side.
            // The holder is then sized by hand to the full width and to the grid's new height plus
            // 24 above and below, because its scroll area does not resize its widget.
            m_grid->relayout(width - 48);
            m_grid->parentWidget()->resize(width, m_grid->height() + 48);
        }
        // Returning false lets the viewport handle the resize as well.
        return false;
    }

private:
    TeamGrid* m_grid;
};
} // namespace

// The student list is still empty when the constructor's refresh() runs. So the message view shows
// "0 alumnos" until loadAlumnos replaces it.
EquiposPage::EquiposPage(QString grupoId, QString grupoNombre, QWidget* parent)
    : QWidget(parent)
    , m_grupoId(std::move(grupoId))
    , m_grupoNombre(std::move(grupoNombre)) {
    setObjectName(QStringLiteral("equiposPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#equiposPage { background-color: %1; }").arg(QColor::fromRgba(grey100).name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBar(QStringLiteral("Equipos - ") + m_grupoNombre, this);
    m_bar->setBackButton();
    column->addWidget(m_bar);

    m_stack = new QStackedWidget(this);
    m_messageView = buildMessageView();
    m_settingsView = buildSettingsView();
    m_resultsView = buildResultsView();
    m_stack->addWidget(m_messageView);
    m_stack->addWidget(m_settingsView);
    m_stack->addWidget(m_resultsView);
    column->addWidget(m_stack, 1);

    // Must come after buildResultsView, which creates m_grid. The effect starts opaque, so the
    // grid is fully visible whenever no fade is running.
    m_opacity = new QGraphicsOpacityEffect(m_grid);
    m_opacity->setOpacity(1.0);
    m_grid->setGraphicsEffect(m_opacity);
    // Owned by the page. generateTeams sets the opacity to 0 and starts the animation, which
    // brings it back to 1 over kFadeMs with an ease-out curve.
    m_fade = new QPropertyAnimation(m_opacity, "opacity", this);
    m_fade->setDuration(kFadeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);

    refresh();
    // The first team's card is in the primary colour.
    connect(AppTheme::instance(), &AppTheme::primarySettled, this, [this] {
        // Without results there are no cards to recolour.
        if (m_generated)
            refreshResults();
    });
    // Once, after the screen's first frame is on the screen.
    PaintFirst::runAfterFirstPaint(this, [this] { loadAlumnos(); });
}

EquiposPage::~EquiposPage() = default;

// The title is fixed text, so it has to change together with EquiposLogic::kMinAlumnos. The count
// label starts empty and is filled by refresh().
QWidget* EquiposPage::buildMessageView() {
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("messageView"));
    auto* column = new QVBoxLayout(view);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(12);
    column->addWidget(new IconLabel(QStringLiteral("group_off"), 80, QColor::fromRgba(grey300), view), 0,
                      Qt::AlignHCenter);
    column->addWidget(label(QStringLiteral("Se necesitan al menos 4 alumnos"), 18, QFont::Bold,
                            QColor::fromRgba(grey600), view, QStringLiteral("messageTitle")),
                      0, Qt::AlignHCenter);
    m_messageCount =
        label({}, 14, QFont::Normal, QColor::fromRgba(grey400), view, QStringLiteral("messageCount"));
    column->addWidget(m_messageCount, 0, Qt::AlignHCenter);
    return view;
}

// The fixed-width card sits centred in a scroll area, so it can still be reached when the window
// is shorter than the card. Labels, chips, the preview and m_generar start empty or default here;
// refreshSettings fills them from the page's state.
QWidget* EquiposPage::buildSettingsView() {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsView"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget(scroll);
    holder->setObjectName(QStringLiteral("settingsHolder"));
    holder->setAttribute(Qt::WA_StyledBackground);
    holder->setStyleSheet(
        QStringLiteral("#settingsHolder { background-color: %1; }").arg(QColor::fromRgba(grey100).name()));
    auto* outer = new QVBoxLayout(holder);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setAlignment(Qt::AlignCenter);

    auto* card = new Card(holder);
    card->setRadius(20);
    card->setBorderColor(QColor());
    card->setShadow(24, QColor(0, 0, 0, 20), QPointF(0, 6));
    card->setFixedWidth(kCardWidth);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    column->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setSpacing(14);
    auto* iconBox = new QLabel(card);
    iconBox->setFixedSize(48, 48);
    iconBox->setAlignment(Qt::AlignCenter);
    iconBox->setObjectName(QStringLiteral("headIcon"));
    // Each time the callback gets a primary colour, it redraws the head icon and its 8% tint. The
    // pixmap uses the label's device pixel ratio so it stays sharp on dense screens.
    AppTheme::followPrimary(iconBox, [iconBox](const QColor& primary) {
        iconBox->setPixmap(
            MaterialIcons::pixmap(QStringLiteral("groups"), 28, primary, iconBox->devicePixelRatioF()));
        iconBox->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 12px;")
                                   .arg(HerramientasLook::tint(primary, 0.08).name()));
    });
    head->addWidget(iconBox);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        label(QStringLiteral("Crear Equipos"), 20, QFont::Bold, QColor::fromRgba(0xFF212121), card));
    m_available = label({}, 14, QFont::Normal, QColor::fromRgba(grey500), card, QStringLiteral("available"));
    titles->addWidget(m_available);
    head->addLayout(titles, 1);
    column->addLayout(head);
    column->addSpacing(24);

    column->addWidget(
        label(QStringLiteral("Modo de división"), 14, QFont::DemiBold, QColor::fromRgba(grey800), card));
    column->addSpacing(10);
    auto* modes = new QHBoxLayout;
    modes->setSpacing(12);
    m_modeCantidad = new ModeTile(QStringLiteral("Cantidad de equipos"), QStringLiteral("grid_view"), card);
    m_modeCantidad->setObjectName(QStringLiteral("modeCantidad"));
    m_modeParticipantes = new ModeTile(QStringLiteral("Alumnos por equipo"), QStringLiteral("person"), card);
    m_modeParticipantes->setObjectName(QStringLiteral("modeParticipantes"));
    modes->addWidget(m_modeCantidad, 1);
    modes->addWidget(m_modeParticipantes, 1);
    column->addLayout(modes);
    // A tile click only sets the mode. Which tile looks selected is decided in refreshSettings.
    connect(m_modeCantidad, &QAbstractButton::clicked, this, [this] { setMode(ModoEquipo::porCantidad); });
    connect(m_modeParticipantes, &QAbstractButton::clicked, this,
            [this] { setMode(ModoEquipo::porParticipantes); });
    column->addSpacing(22);

    m_question = label({}, 14, QFont::DemiBold, QColor::fromRgba(grey800), card, QStringLiteral("question"));
    column->addWidget(m_question);
    column->addSpacing(10);
    // Chips are added later by refreshSettings. It also fixes the box height, because the flow
    // layout wraps the chips into rows.
    m_chipsBox = new QWidget(card);
    m_chips = new FlowLayout(m_chipsBox, 8, 8);
    m_chips->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chipsBox);
    column->addSpacing(18);

    // Shown only once a number is chosen; its text comes from previewLabel.
    m_preview = new QWidget(card);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setAttribute(Qt::WA_StyledBackground);
    m_preview->setStyleSheet(QStringLiteral("#preview { background-color: %1; border: 1px solid %2;"
                                            " border-radius: 10px; }")
                                 .arg(QColor::fromRgba(blue50).name(), QColor::fromRgba(blue200).name()));
    auto* previewRow = new QHBoxLayout(m_preview);
    previewRow->setContentsMargins(14, 12, 14, 12);
    previewRow->setSpacing(10);
    previewRow->addWidget(
        new IconLabel(QStringLiteral("info_outline"), 20, QColor::fromRgba(blue600), m_preview));
    m_previewText =
        label({}, 14, QFont::Medium, QColor::fromRgba(blue700), m_preview, QStringLiteral("previewText"));
    previewRow->addWidget(m_previewText, 1);
    column->addWidget(m_preview);
    column->addSpacing(18);

    // Grey fill and grey text while disabled, which the button stays until a number is chosen.
    m_generar =
        HerramientasLook::primaryFilledButton(QStringLiteral("Generar Equipos"), QStringLiteral("shuffle"),
                                              QColor::fromRgba(grey200), card, 50, QColor::fromRgba(grey400));
    m_generar->setObjectName(QStringLiteral("generarButton"));
    connect(m_generar, &QPushButton::clicked, this, &EquiposPage::generateTeams);
    column->addWidget(m_generar);

    outer->addWidget(card, 0, Qt::AlignCenter);
    scroll->setWidget(holder);
    return scroll;
}

// A white band with the title and two buttons sits over a scroll area holding the grid. The scroll
// area never resizes its holder and never scrolls sideways. The grid is fitted to the viewport
// width by WidthFollower and refreshResults, so only its height scrolls.
QWidget* EquiposPage::buildResultsView() {
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("resultsView"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* band = new QWidget(view);
    band->setObjectName(QStringLiteral("resultsBand"));
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(
        QStringLiteral("#resultsBand { background-color: white; border-bottom: 1px solid %1; }")
            .arg(QColor::fromRgba(grey200).name()));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(24, 14, 24, 14);
    row->setSpacing(12);
    auto* icon = new IconLabel(QStringLiteral("groups"), 28, band);
    icon->setObjectName(QStringLiteral("resultsIcon"));
    AppTheme::followPrimary(icon, [icon](const QColor& primary) { icon->setColor(primary); });
    row->addWidget(icon);
    m_resultsTitle =
        label({}, 18, QFont::Bold, QColor::fromRgba(0xFF212121), band, QStringLiteral("resultsTitle"));
    row->addWidget(m_resultsTitle, 1);
    auto* mezclar = HerramientasLook::primaryOutlinedButton(QStringLiteral("Mezclar de nuevo"),
                                                            QStringLiteral("shuffle"), band);
    mezclar->setObjectName(QStringLiteral("mezclarButton"));
    // Mezclar draws again with the same mode and number. Configurar drops the teams and goes back
    // to the settings.
    connect(mezclar, &QPushButton::clicked, this, &EquiposPage::reshuffleTeams);
    row->addWidget(mezclar);
    auto* configurar =
        HerramientasLook::outlinedButton(QStringLiteral("Configurar"), QStringLiteral("arrow_back"),
                                         QColor::fromRgba(grey700), QColor::fromRgba(grey300), band);
    configurar->setObjectName(QStringLiteral("configurarButton"));
    connect(configurar, &QPushButton::clicked, this, &EquiposPage::clearResults);
    row->addWidget(configurar);
    column->addWidget(band);

    m_gridScroll = new QScrollArea(view);
    m_gridScroll->setFrameShape(QFrame::NoFrame);
    m_gridScroll->setWidgetResizable(false);
    m_gridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget(m_gridScroll);
    holder->setObjectName(QStringLiteral("gridHolder"));
    holder->setAttribute(Qt::WA_StyledBackground);
    holder->setStyleSheet(
        QStringLiteral("#gridHolder { background-color: %1; }").arg(QColor::fromRgba(grey100).name()));
    m_grid = new TeamGrid(holder);
    // This 24-pixel offset is why the width fitting subtracts 48 from the width and adds 48 to the
    // height.
    m_grid->move(24, 24);
    m_gridScroll->setWidget(holder);
    new WidthFollower(m_gridScroll->viewport(), m_grid);
    column->addWidget(m_gridScroll, 1);
    return view;
}

// Reads the group's students through the current store. It then resets the chosen number, the
// teams and their names, because the numbers on offer depend on the student count.
void EquiposPage::loadAlumnos() {
    QList<Alumno> alumnos;
    try {
        AlumnoProvider& store = AppStores::current().alumnos();
        store.loadAlumnos(m_grupoId);
        alumnos = store.alumnos();
    } catch (const std::exception& e) {
        // An unreadable list leaves the screen with nobody to split; the
        // message view says how many it has.
        qWarning("Equipos: no se pudieron leer los alumnos: %s", e.what());
    }
    // After a failed read `alumnos` is still empty, so the screen falls back to the message view
    // with a count of 0.
    m_alumnos = alumnos;
    m_chosen.reset();
    m_teams.clear();
    m_teamNames.clear();
    m_generated = false;
    refresh();
}

// The chosen number is cleared on every mode change even though both modes offer the same list.
// The same number means teams in one mode and students per team in the other.
void EquiposPage::setMode(ModoEquipo mode) {
    m_mode = mode;
    m_chosen.reset();
    refreshSettings();
}

void EquiposPage::choose(int number) {
    // Numbers outside 2 .. n / 2 are ignored. With 9 students the chips are 2, 3 and 4, so
    // choose(5) changes nothing.
    if (!EquiposLogic::validTeamCounts(int(m_alumnos.size())).contains(number))
        return;
    m_chosen = number;
    refreshSettings();
}

// Shuffles, deals and names the teams using the platform's random source. Without a chosen number,
// or when the choice makes no team, nothing changes and any earlier results stay.
void EquiposPage::generateTeams() {
    if (!m_chosen)
        return;
    EquiposLogic::Equipos equipos =
        EquiposLogic::generateTeams(m_alumnos, m_mode, *m_chosen, Platform::random());
    if (equipos.teams.isEmpty())
        return;
    m_teams = std::move(equipos.teams);
    m_teamNames = std::move(equipos.names);
    m_generated = true;
    refresh();
    // Stopping first makes a reshuffle during a running fade start again from transparent. Calling
    // start() on an animation that is already running does not restart it.
    m_fade->stop();
    m_opacity->setOpacity(0.0);
    m_fade->start();
}

// Same mode and number with new draws; the page stays on the results view.
void EquiposPage::reshuffleTeams() {
    generateTeams();
}

// Keeps the mode and the chosen number. So Configurar returns to settings with the previous choice
// still selected and Generar enabled.
void EquiposPage::clearResults() {
    m_generated = false;
    m_teams.clear();
    m_teamNames.clear();
    refresh();
}

// Fewer than kMinAlumnos students always shows the message, even when results are kept. Otherwise
// m_generated picks results over settings. Only the view about to be shown is refreshed.
void EquiposPage::refresh() {
    const int n = int(m_alumnos.size());
    if (n < EquiposLogic::kMinAlumnos) {
        m_messageCount->setText(QStringLiteral("Actualmente: %1 alumnos").arg(n));
        m_stack->setCurrentWidget(m_messageView);
    } else if (m_generated) {
        refreshResults();
        m_stack->setCurrentWidget(m_resultsView);
    } else {
        refreshSettings();
        m_stack->setCurrentWidget(m_settingsView);
    }
}

void EquiposPage::refreshSettings() {
    const int n = int(m_alumnos.size());
    m_available->setText(QStringLiteral("%1 alumnos disponibles").arg(n));
    m_modeCantidad->setSelected(m_mode == ModoEquipo::porCantidad);
    m_modeParticipantes->setSelected(m_mode == ModoEquipo::porParticipantes);
    m_question->setText(m_mode == ModoEquipo::porCantidad ? QStringLiteral("¿Cuántos equipos?")
                                                          : QStringLiteral("¿Cuántos alumnos por equipo?"));

    const QList<int> counts = EquiposLogic::validTeamCounts(n);
    QList<int> shown;
    for (NumberChip* chip : m_chipList)
        shown.append(chip->number());
    // Chips are rebuilt only when the list of numbers changes, for example from 2, 3, 4 with 9
    // students to 2 .. 5 with 10. Otherwise the existing chips and their connections are reused
    // and only their selection is updated.
    if (shown != counts) {
        qDeleteAll(m_chipList);
        m_chipList.clear();
        for (int k : counts) {
            auto* chip = new NumberChip(k, m_chipsBox);
            chip->setObjectName(QStringLiteral("count_%1").arg(k));
            // k is captured by value, so each chip passes its own number.
            connect(chip, &QAbstractButton::clicked, this, [this, k] { choose(k); });
            m_chips->addWidget(chip);
            m_chipList.append(chip);
        }
    }
    for (NumberChip* chip : m_chipList)
        chip->setSelected(m_chosen && chip->number() == *m_chosen);
    // The card has a fixed width, so the rows of chips are known here.
    m_chipsBox->setFixedHeight(m_chips->heightForWidth(kCardWidth - 2 * kCardPadding));

    // The preview and Generar both follow m_chosen: hidden and disabled until a number is picked.
    m_preview->setVisible(m_chosen.has_value());
    m_previewText->setText(m_chosen ? EquiposLogic::previewLabel(m_mode, n, *m_chosen) : QString());
    m_generar->setEnabled(m_chosen.has_value());
}

// Builds a fresh card for every team on each call, and setCards deletes the previous cards. Names
// are taken by index; value(i) gives an empty name if there are fewer names than teams. Card 0
// takes the current primary colour, which is why a theme change runs this again.
void EquiposPage::refreshResults() {
    const int k = int(m_teams.size());
    m_resultsTitle->setText(QStringLiteral("%1 Equipos Generados").arg(k));
    QList<TeamCard*> cards;
    for (int i = 0; i < k; ++i)
        cards.append(
            new TeamCard(i, m_teamNames.value(i), m_teams.at(i), EquiposLogic::teamColor(i, primary())));
    m_grid->setCards(cards, EquiposLogic::gridColumns(k));
    // The same fitting as WidthFollower, for when new cards arrive without a viewport resize.
    m_grid->relayout(m_gridScroll->viewport()->width() - 48);
    m_grid->parentWidget()->resize(m_gridScroll->viewport()->width(), m_grid->height() + 48);
}
