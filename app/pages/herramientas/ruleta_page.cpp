/*
 * Shows one group's students on a wheel, beside a sidebar that lists the participants and the
 * students taken off. Each action changes a few members and then calls refresh(), which sets the
 * wheel, buttons and labels and rebuilds both sidebar lists from scratch. A spin is a
 * QVariantAnimation from 0 to a drawn target, added to the resting angle. When it finishes,
 * endSpin() folds the target into the resting angle and asks RuletaLogic which participant rests
 * under the pointer. Students come from the shared alumno store once the page's first frame is
 * painted.
 */
#include "pages/herramientas/ruleta_page.h"

#include "pages/herramientas/herramientas_look.h"
#include "pages/herramientas/ruleta_logic.h"
#include "pages/herramientas/ruleta_wheel.h"
#include "pages/herramientas/winner_banner.h"
#include "providers/alumno_provider.h"
#include "providers/app_stores.h"
#include "services/platform.h"
#include "widgets/app_bar.h"
#include "widgets/app_look.h"
#include "widgets/app_theme.h"
#include "widgets/eliding_label.h"
#include "widgets/icon_button.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/paint_first.h"
#include "widgets/pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <exception>

using namespace MaterialColors;
using HerramientasLook::css;
using HerramientasLook::label;
using HerramientasLook::primary;

namespace {
constexpr int kSidebarWidth = 280;
// Each excluded row has this fixed height, and the band's scroll area is sized in multiples of it.
constexpr int kExcludedRowHeight = 36;
// The excluded list grows to this height at most; past it, the list scrolls.
constexpr int kExcludedMaxHeight = 140;

// A dot in a participant's colour.
class Dot : public QWidget {
public:
    // The fixed 12×12 size keeps layouts from stretching the widget, so drawEllipse(rect()) always
    // gives a round dot.
    Dot(const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_color(color) {
        setFixedSize(12, 12);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(rect());
    }

private:
    QColor m_color;
};

} // namespace

RuletaPage::RuletaPage(QString grupoId, QString grupoNombre, QWidget* parent)
    : QWidget(parent)
    , m_grupoId(std::move(grupoId))
    , m_grupoNombre(std::move(grupoNombre)) {
    setObjectName(QStringLiteral("ruletaPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#ruletaPage { background-color: %1; }").arg(QColor::fromRgba(grey100).name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBar(QStringLiteral("Ruleta - ") + m_grupoNombre, this);
    m_bar->setBackButton();
    // The button is parented to the bar and shown only while someone is excluded (see refresh()).
    // It brings back the group's whole list through resetAll().
    m_reiniciar = new QPushButton(QStringLiteral("Reiniciar"), m_bar);
    m_reiniciar->setObjectName(QStringLiteral("reiniciarButton"));
    m_reiniciar->setCursor(Qt::PointingHandCursor);
    m_reiniciar->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: white; border: none;"
                       " padding: 0px 12px; min-height: 36px; }"
                       "QPushButton:hover { background-color: rgba(255, 255, 255, 30); }"));
    HerramientasLook::setButtonIcon(m_reiniciar, QStringLiteral("refresh"), Qt::white, 20);
    connect(m_reiniciar, &QPushButton::clicked, this, &RuletaPage::resetAll);
    m_bar->addAction(m_reiniciar);
    column->addWidget(m_bar);

    // Takes the place of m_content whenever there are no participants.
    m_empty = label(QStringLiteral("No hay alumnos en este grupo"), 16, QFont::Normal, QColor::fromRgba(grey),
                    this, QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty, 1);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("ruletaContent"));
    auto* row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The wheel alone is taller than the smallest window leaves under the
    // title bar: its section scrolls rather than growing the window.
    auto* wheelScroll = new QScrollArea(m_content);
    wheelScroll->setObjectName(QStringLiteral("wheelScroll"));
    wheelScroll->setFrameShape(QFrame::NoFrame);
    wheelScroll->setWidgetResizable(true);
    wheelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    wheelScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    wheelScroll->viewport()->setAutoFillBackground(false);
    QWidget* section = buildWheelSection();
    wheelScroll->setWidget(section);
    // The page's grey shows through, as it did before the section scrolled.
    section->setAutoFillBackground(false);
    row->addWidget(wheelScroll, 1);
    row->addWidget(buildSidebar());
    column->addWidget(m_content, 1);

    // Start and end stay 0 until spin() sets them, so the animation adds no rotation before the
    // first spin.
    m_spin = new QVariantAnimation(this);
    m_spin->setDuration(RuletaLogic::kSpinMs);
    m_spin->setEasingCurve(QEasingCurve::OutCubic);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(0.0);
    // Each frame places the wheel at the resting angle plus the animation's value. Outside a spin,
    // only refresh() sets the wheel's angle.
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_spinning)
            m_wheel->setAngle(m_baseAngle + value.toDouble());
    });
    connect(m_spin, &QAbstractAnimation::finished, this, &RuletaPage::endSpin);
    // The participants' dots and the winner's line take the primary colour.
    connect(AppTheme::instance(), &AppTheme::primarySettled, this, &RuletaPage::rebuildParticipants);

    // The list is still empty at this point, so the empty text shows until loadAlumnos() fills it.
    refresh();
    // Once, after the screen's first frame is on the screen.
    PaintFirst::runAfterFirstPaint(this, [this] { loadAlumnos(); });
}

RuletaPage::~RuletaPage() = default;

// The stretches above and below keep the banner, wheel, button and note centred vertically when
// the section is taller than they are.
QWidget* RuletaPage::buildWheelSection() {
    auto* section = new QWidget(m_content);
    section->setObjectName(QStringLiteral("wheelSection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(16);
    column->addStretch(1);

    m_banner = new WinnerBanner(section);
    column->addWidget(m_banner);

    m_wheel = new WheelView(section);
    column->addWidget(m_wheel, 0, Qt::AlignHCenter);

    // The grey fill is how the button looks while disabled: during a spin, or with fewer than two
    // participants.
    m_girar = HerramientasLook::primaryFilledButton(
        QStringLiteral("¡Girar Ruleta!"), QStringLiteral("casino"), QColor::fromRgba(grey300), section, 50);
    m_girar->setObjectName(QStringLiteral("girarButton"));
    m_girar->setMinimumWidth(240);
    connect(m_girar, &QPushButton::clicked, this, &RuletaPage::spin);
    column->addWidget(m_girar, 0, Qt::AlignHCenter);

    // The note shows only with exactly one participant (see refresh()); with none, the whole
    // section is hidden.
    m_note = label(QStringLiteral("Se necesitan al menos 2 alumnos para girar"), 13, QFont::Normal,
                   QColor::fromRgba(orange700), section, QStringLiteral("noteText"));
    column->addWidget(m_note, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return section;
}

QWidget* RuletaPage::buildSidebar() {
    auto* side = new QWidget(m_content);
    side->setObjectName(QStringLiteral("sidebar"));
    side->setFixedWidth(kSidebarWidth);
    side->setAttribute(Qt::WA_StyledBackground);
    side->setStyleSheet(QStringLiteral("#sidebar { background-color: white; border-left: 1px solid %1; }")
                            .arg(QColor::fromRgba(grey200).name()));
    auto* column = new QVBoxLayout(side);
    // The 1-pixel left margin keeps the children from painting over the sidebar's left border.
    column->setContentsMargins(1, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(side);
    header->setObjectName(QStringLiteral("sidebarHeader"));
    header->setFixedHeight(48);
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(
        QStringLiteral("#sidebarHeader { background-color: %1; border-bottom: 1px solid %2; }")
            .arg(QColor::fromRgba(grey50).name(), QColor::fromRgba(grey200).name()));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 0, 12, 0);
    headerRow->setSpacing(8);
    headerRow->addWidget(new IconLabel(QStringLiteral("people"), 20, QColor::fromRgba(grey700), header));
    m_count =
        label({}, 14, QFont::Bold, QColor::fromRgba(0xFF212121), header, QStringLiteral("participantCount"));
    headerRow->addWidget(m_count, 1);
    // The chip is shown only while a winner is set, and it takes that winner off the wheel.
    m_quitar = new Pill(QStringLiteral("Quitar"), header);
    m_quitar->setObjectName(QStringLiteral("quitarChip"));
    m_quitar->setIcon(QStringLiteral("person_remove"), 14);
    m_quitar->setColors(QColor::fromRgba(red50), QColor::fromRgba(red700), QColor::fromRgba(red200));
    m_quitar->setFontSize(12);
    m_quitar->setPadding(8, 4);
    m_quitar->setClickable(true);
    connect(m_quitar, &Pill::clicked, this, &RuletaPage::removeWinner);
    headerRow->addWidget(m_quitar);
    column->addWidget(header);

    auto* scroll = new QScrollArea(side);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget(scroll);
    m_list->setObjectName(QStringLiteral("participantList"));
    m_list->setAttribute(Qt::WA_StyledBackground);
    m_list->setStyleSheet(QStringLiteral("#participantList { background-color: white; }"));
    m_listRows = new QVBoxLayout(m_list);
    m_listRows->setContentsMargins(8, 8, 8, 8);
    m_listRows->setSpacing(2);
    // The trailing stretch keeps the rows at the top. rebuildParticipants() inserts rows before it
    // and never removes it.
    m_listRows->addStretch(1);
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);

    // The band is hidden while nobody is excluded. rebuildExcluded() fills it and sets its list
    // height.
    m_excludedBand = new QWidget(side);
    m_excludedBand->setObjectName(QStringLiteral("excludedBand"));
    m_excludedBand->setAttribute(Qt::WA_StyledBackground);
    m_excludedBand->setStyleSheet(
        QStringLiteral("#excludedBand { background-color: %1; border-top: 1px solid %2; }")
            .arg(QColor::fromRgba(orange50).name(), QColor::fromRgba(orange200).name()));
    auto* bandColumn = new QVBoxLayout(m_excludedBand);
    bandColumn->setContentsMargins(0, 0, 0, 0);
    bandColumn->setSpacing(0);
    auto* bandHead = new QHBoxLayout;
    bandHead->setContentsMargins(16, 10, 12, 6);
    bandHead->setSpacing(8);
    bandHead->addWidget(
        new IconLabel(QStringLiteral("person_off"), 18, QColor::fromRgba(orange700), m_excludedBand));
    m_excludedTitle = label({}, 13, QFont::Bold, QColor::fromRgba(orange700), m_excludedBand,
                            QStringLiteral("excludedTitle"));
    bandHead->addWidget(m_excludedTitle, 1);
    bandColumn->addLayout(bandHead);
    m_excludedScroll = new QScrollArea(m_excludedBand);
    m_excludedScroll->setFrameShape(QFrame::NoFrame);
    m_excludedScroll->setWidgetResizable(true);
    m_excludedScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_excludedList = new QWidget(m_excludedScroll);
    m_excludedList->setObjectName(QStringLiteral("excludedList"));
    m_excludedList->setAttribute(Qt::WA_StyledBackground);
    m_excludedList->setStyleSheet(
        QStringLiteral("#excludedList { background-color: %1; }").arg(QColor::fromRgba(orange50).name()));
    m_excludedRows = new QVBoxLayout(m_excludedList);
    m_excludedRows->setContentsMargins(0, 0, 0, 0);
    m_excludedRows->setSpacing(0);
    m_excludedScroll->setWidget(m_excludedList);
    bandColumn->addWidget(m_excludedScroll);
    column->addWidget(m_excludedBand);
    return side;
}

// An exception from the store leaves an empty list, which shows the empty text. Exclusions are
// cleared because they belonged to the previous list.
void RuletaPage::loadAlumnos() {
    QList<Alumno> alumnos;
    try {
        AlumnoProvider& store = AppStores::current().alumnos();
        store.loadAlumnos(m_grupoId);
        alumnos = store.alumnos();
    } catch (const std::exception& e) {
        qWarning("Ruleta: no se pudieron leer los alumnos: %s", e.what());
    }
    m_participants = alumnos;
    m_excluded.clear();
    refresh();
}

void RuletaPage::spin() {
    // This is the same condition that disables the button, so calls made from code are held to it
    // too.
    if (m_spinning || m_participants.size() < 2)
        return;
    m_spinning = true;
    // The old winner is cleared first, so the banner and the highlighted row go away as the wheel
    // starts.
    m_winner.reset();
    m_target = RuletaLogic::drawSpinTarget(Platform::random());
    // Refreshing with m_spinning already set switches the button to "Girando..." and drops the
    // rows' close buttons before the wheel moves.
    refresh();
    m_spin->stop();
    // The values are reset and the time set to 0, so the first value is 0 and the wheel starts
    // from its resting angle.
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(m_target);
    m_spin->setCurrentTime(0);
    m_spin->start();
}

void RuletaPage::endSpin() {
    if (!m_spinning)
        return;
    // Exclusions and restores during the spin reset the resting angle; the
    // spin ends on the list and angle as they are now.
    m_baseAngle = RuletaLogic::normalizeAngle(m_baseAngle + m_target);
    m_spinning = false;
    const std::optional<int> index = RuletaLogic::winnerIndex(m_baseAngle, int(m_participants.size()));
    // No winner is set when no participants are left.
    if (index)
        m_winner = m_participants.at(*index).nombreCompleto();
    refresh();
}

// Works only while a winner is set. Only the first participant whose full name equals the winner's
// moves to the end of the excluded list, so of two students with the same name, one stays.
void RuletaPage::removeWinner() {
    if (!m_winner)
        return;
    for (int i = 0; i < m_participants.size(); ++i) {
        if (m_participants.at(i).nombreCompleto() == *m_winner) {
            m_excluded.append(m_participants.takeAt(i));
            break;
        }
    }
    m_winner.reset();
    // The number of segments changed, so the wheel goes back to its start position. The old angle
    // would now point at another student.
    m_baseAngle = 0;
    refresh();
}

// row is the participant's index at the time the sidebar rows were last built. Out-of-range rows
// are ignored.
void RuletaPage::excludeAt(int row) {
    if (row < 0 || row >= m_participants.size())
        return;
    const Alumno alumno = m_participants.takeAt(row);
    m_excluded.append(alumno);
    // The winner is matched by full name, so removing the highlighted student also clears the
    // banner.
    if (m_winner && alumno.nombreCompleto() == *m_winner)
        m_winner.reset();
    m_baseAngle = 0;
    refresh();
}

// The student is found by Alumno's equality and ignored if absent. A restored student joins at the
// end of the participants, so they become the wheel's last segment.
void RuletaPage::restoreAlumno(const Alumno& alumno) {
    const qsizetype at = m_excluded.indexOf(alumno);
    if (at < 0)
        return;
    m_participants.append(m_excluded.takeAt(at));
    m_winner.reset();
    m_baseAngle = 0;
    refresh();
}

void RuletaPage::resetAll() {
    try {
        // The store's list as it is now, without a new load, unless another
        // screen has loaded another group into it since.
        AlumnoProvider& store = AppStores::current().alumnos();
        const auto otherGroup = [this](const Alumno& a) { return a.grupoId != m_grupoId; };
        if (std::any_of(store.alumnos().begin(), store.alumnos().end(), otherGroup))
            store.loadAlumnos(m_grupoId);
        // If the store's list is empty, any_of is false and no load runs, so the page ends with no
        // participants.
        m_participants = store.alumnos();
    } catch (const std::exception& e) {
        qWarning("Ruleta: no se pudieron leer los alumnos: %s", e.what());
        // When the read fails, exclusions, winner and angle stay as they were.
        return;
    }
    m_excluded.clear();
    m_winner.reset();
    m_baseAngle = 0;
    refresh();
}

// The one place that brings every widget in line with the members; each action ends by calling it.
void RuletaPage::refresh() {
    const bool any = !m_participants.isEmpty();
    m_empty->setVisible(!any);
    m_content->setVisible(any);
    // Reiniciar only has something to restore while someone is excluded.
    m_reiniciar->setVisible(!m_excluded.isEmpty());

    QStringList names;
    for (const Alumno& a : m_participants)
        names.append(a.nombreCompleto());
    m_wheel->setNames(names);
    m_wheel->setSpinning(m_spinning);
    // During a spin, this keeps the animation's current offset, so a refresh mid-spin does not
    // make the wheel jump back.
    m_wheel->setAngle(m_baseAngle + (m_spinning ? m_spin->currentValue().toDouble() : 0.0));

    m_girar->setText(m_spinning ? QStringLiteral("Girando...") : QStringLiteral("¡Girar Ruleta!"));
    HerramientasLook::setButtonIcon(m_girar, m_spinning ? QStringLiteral("sync") : QStringLiteral("casino"),
                                    Qt::white);
    // Zero participants show the empty text, one shows the note, and two or more enable the button
    // unless a spin is running.
    m_girar->setEnabled(!m_spinning && m_participants.size() >= 2);
    m_note->setVisible(m_participants.size() == 1);

    m_count->setText(QStringLiteral("%1 participantes").arg(m_participants.size()));
    m_quitar->setVisible(m_winner.has_value());
    refreshBanner();
    rebuildParticipants();
    rebuildExcluded();
}

void RuletaPage::refreshBanner() {
    m_banner->setName(m_winner);
}

// Also runs on AppTheme::primarySettled, so the dots' colours and the winner's highlight follow
// the theme.
void RuletaPage::rebuildParticipants() {
    // Deletes every row but keeps the last item, the stretch added in buildSidebar().
    while (m_listRows->count() > 1) {
        QLayoutItem* item = m_listRows->takeAt(0);
        delete item->widget();
        delete item;
    }
    const QColor accent = primary();
    for (int i = 0; i < m_participants.size(); ++i) {
        const Alumno& a = m_participants.at(i);
        // Matching is by full name, so every row sharing the winner's name is highlighted.
        const bool isWinner = m_winner && a.nombreCompleto() == *m_winner;
        auto* row = new QWidget(m_list);
        row->setObjectName(QStringLiteral("participantRow"));
        row->setAttribute(Qt::WA_StyledBackground);
        row->setStyleSheet(QStringLiteral("#participantRow { background-color: %1; border-radius: 8px; }")
                               .arg(isWinner ? css(AppColors::withOpacity(accent, 0.08))
                                             : QStringLiteral("transparent")));
        row->setProperty("winner", isWinner);
        row->setFixedHeight(38);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 0, 4, 0);
        line->setSpacing(10);
        // The dot uses the same index as the wheel's segment, so dot and segment share a colour.
        line->addWidget(new Dot(RuletaLogic::segmentColor(i, accent), row));
        auto* name = new ElidingLabel(a.nombreCompleto(), row);
        name->setObjectName(QStringLiteral("participantName"));
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name->setFont(AppFonts::font(13, isWinner ? QFont::Bold : QFont::Normal));
        name->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                .arg(css(isWinner ? accent : QColor::fromRgba(0xFF212121))));
        line->addWidget(name, 1);
        // While the wheel turns, no row offers exclusion.
        if (!m_spinning) {
            auto* close = new IconButton(QStringLiteral("close"), 18, QColor::fromRgba(grey), row);
            close->setObjectName(QStringLiteral("excludeButton"));
            // i is the row's index at build time. The rebuild after every change keeps it in step
            // with m_participants.
            connect(close, &QAbstractButton::clicked, this, [this, i] {
                // Deferred: the click's own button goes with the rebuild.
                QTimer::singleShot(0, this, [this, i] { excludeAt(i); });
            });
            line->addWidget(close);
        }
        m_listRows->insertWidget(m_listRows->count() - 1, row);
    }
}

void RuletaPage::rebuildExcluded() {
    m_excludedBand->setVisible(!m_excluded.isEmpty());
    m_excludedTitle->setText(QStringLiteral("Excluidos (%1)").arg(m_excluded.size()));
    // takeAt returns null once the layout is empty, which ends the loop. This list has no stretch
    // to keep.
    while (QLayoutItem* item = m_excludedRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Alumno& a : m_excluded) {
        auto* row = new QWidget(m_excludedList);
        row->setObjectName(QStringLiteral("excludedRow"));
        row->setFixedHeight(kExcludedRowHeight);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(16, 0, 12, 0);
        line->setSpacing(8);
        auto* name = new ElidingLabel(a.nombreCompleto(), row);
        name->setObjectName(QStringLiteral("excludedName"));
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QFont font = AppFonts::font(13);
        font.setStrikeOut(true);
        name->setFont(font);
        name->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(css(QColor::fromRgba(grey600))));
        line->addWidget(name, 1);
        auto* restore = new Pill(QStringLiteral("Restaurar"), row);
        restore->setObjectName(QStringLiteral("restaurarChip"));
        restore->setColors(QColor::fromRgba(green50), QColor::fromRgba(green700), QColor::fromRgba(green200));
        restore->setFontSize(12);
        restore->setPadding(8, 3);
        restore->setClickable(true);
        connect(restore, &Pill::clicked, this,
                [this, a] { QTimer::singleShot(0, this, [this, a] { restoreAlumno(a); }); });
        line->addWidget(restore);
        m_excludedRows->addWidget(row);
    }
    // Three excluded students give 108 pixels. Four would give 144, which is capped to 140, and
    // the list scrolls.
    const int height = int(qMin<qsizetype>(kExcludedMaxHeight, kExcludedRowHeight * m_excluded.size()));
    m_excludedScroll->setFixedHeight(height);
}
