/*
 * Runs the coin toss screen. A tap on the coin or the button starts a 1.8 s spin. When the spin
 * ends, flipDone draws the result and starts the click, and finishToss reveals the result once the
 * sound has started or after a 300 ms grace, whichever comes first. m_toss numbers each toss, so
 * the later of those two calls, and any call left over from an older toss, does nothing.
 * m_flipping gates every step, and refresh rebuilds all visible state from it, the result and the
 * tally. The sound goes through a replaceable CoinSoundOutput held by shared_ptr, so detached
 * coroutines keep it alive after the page is gone.
 */
#include "pages/herramientas/cara_cruz_page.h"

#include "pages/herramientas/coin_view.h"
#include "pages/herramientas/herramientas_look.h"
#include "plugins/audio_player/audio_player_client.h"
#include "services/platform.h"
#include "utils/detached.h"
#include "widgets/app_bar.h"
#include "widgets/card_shadow.h"
#include "widgets/material_colors.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <exception>

using namespace MaterialColors;
using HerramientasLook::label;

// Errors from the plug-in are not caught here; playSound treats a throw as the cue to beep.
QCoro::Task<void> CoinSoundOutput::play(QByteArray wav) {
    const plumaris::plugins::AudioPlayerClient client(Platform::messenger());
    auto task = client.play(std::move(wav));
    co_await std::move(task);
}

// Catches std::exception, so a failed stop does not escape into the detached task the destructor
// starts.
QCoro::Task<void> CoinSoundOutput::stop() {
    try {
        const plumaris::plugins::AudioPlayerClient client(Platform::messenger());
        auto task = client.stop();
        co_await std::move(task);
    } catch (const std::exception&) {
        // Nothing was playing, or there is no player: nothing to stop.
    }
}

void CoinSoundOutput::beep() {
    QApplication::beep();
}

// The click is synthesised once here and the same bytes are passed to every toss.
CaraCruzPage::CaraCruzPage(QWidget* parent)
    : QWidget(parent)
    , m_coinSound(CaraCruzLogic::generateCoinSound())
    , m_sound(std::make_shared<CoinSoundOutput>()) {
    setObjectName(QStringLiteral("caraCruzPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#caraCruzPage { background-color: #F5F5F7; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBar(QStringLiteral("Cara o Cruz"), this);
    m_bar->setBackButton();
    // The reset button sits in the bar and is shown only after something was counted (see
    // refresh).
    m_reiniciar = new QPushButton(QStringLiteral("Reiniciar"), m_bar);
    m_reiniciar->setObjectName(QStringLiteral("reiniciarButton"));
    m_reiniciar->setCursor(Qt::PointingHandCursor);
    m_reiniciar->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: white; border: none;"
                       " padding: 0px 12px; min-height: 36px; }"
                       "QPushButton:hover { background-color: rgba(255, 255, 255, 30); }"));
    HerramientasLook::setButtonIcon(m_reiniciar, QStringLiteral("refresh"), Qt::white, 20);
    connect(m_reiniciar, &QPushButton::clicked, this, &CaraCruzPage::resetCounters);
    m_bar->addAction(m_reiniciar);
    column->addWidget(m_bar);

    auto* body = new QWidget(this);
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(24, 24, 24, 24);
    content->setSpacing(0);
    content->addStretch(1);
    // buildStats fills the five label pointers that refresh writes to, so it must run before the
    // refresh at the end of the constructor.
    m_stats = buildStats();
    content->addWidget(m_stats, 0, Qt::AlignHCenter);
    content->addSpacing(28);
    m_coin = new CoinView(body);
    connect(m_coin, &CoinView::clicked, this, &CaraCruzPage::flip);
    content->addWidget(m_coin, 0, Qt::AlignHCenter);
    content->addSpacing(28);
    m_lanzar = HerramientasLook::primaryFilledButton(QStringLiteral("¡Lanza la moneda!"),
                                                     QStringLiteral("monetization_on"),
                                                     QColor::fromRgba(grey300), body, 52);
    m_lanzar->setObjectName(QStringLiteral("lanzarButton"));
    m_lanzar->setMinimumWidth(260);
    auto* lift = new QGraphicsDropShadowEffect(m_lanzar);
    lift->setBlurRadius(12);
    lift->setOffset(0, 4);
    lift->setColor(QColor(0, 0, 0, 60));
    m_lanzar->setGraphicsEffect(lift);
    connect(m_lanzar, &QPushButton::clicked, this, &CaraCruzPage::flip);
    content->addWidget(m_lanzar, 0, Qt::AlignHCenter);
    content->addSpacing(14);
    content->addWidget(label(QStringLiteral("Toca la moneda o presiona el botón"), 12, QFont::Normal,
                             QColor::fromRgba(grey400), body, QStringLiteral("hintText")),
                       0, Qt::AlignHCenter);
    content->addStretch(1);
    column->addWidget(body, 1);

    // Animates the spin's progress from 0 to 1. OutBack overshoots 1 near the end, so the coin
    // turns slightly past four turns and settles back.
    m_flip = new QVariantAnimation(this);
    m_flip->setDuration(CaraCruzLogic::kFlipMs);
    m_flip->setStartValue(0.0);
    m_flip->setEndValue(1.0);
    m_flip->setEasingCurve(QEasingCurve::OutBack);
    connect(m_flip, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Only a toss under way turns the coin; values that arrive at other times leave it alone.
        if (m_flipping)
            m_coin->setTurn(CaraCruzLogic::flipAngle(v.toDouble()));
    });
    connect(m_flip, &QAbstractAnimation::finished, this, &CaraCruzPage::flipDone);

    // The elastic curve springs around the end scale before resting at 1.15; each toss restarts it
    // from 1.0.
    m_bounce = new QVariantAnimation(this);
    m_bounce->setDuration(CaraCruzLogic::kBounceMs);
    m_bounce->setStartValue(1.0);
    m_bounce->setEndValue(1.15);
    QEasingCurve elastic(QEasingCurve::OutElastic);
    elastic.setPeriod(0.4);
    elastic.setAmplitude(1.0);
    m_bounce->setEasingCurve(elastic);
    connect(m_bounce, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_coin->setScale(v.toDouble()); });

    // Sets the initial state: the tally is empty, so the stats and the reset button are hidden and
    // the coin shows the question mark.
    refresh();
}

CaraCruzPage::~CaraCruzPage() {
    // Leaving the screen lets go of its player, and with it the click.
    if (m_soundStarted)
        startDetached(stopSound(m_sound), "coin sound stop");
}

// Builds three 120 px cells separated by 1 px lines. The lambda stores each new label through the
// pointer it is given and names it with the prefix plus Count or Percent, for example headsCount
// and headsPercent.
QWidget* CaraCruzPage::buildStats() {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("statsBar"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#statsBar { background-color: white; border-radius: 16px; }"
                                      "#statsBar QFrame#statsLine { background-color: %1; }")
                           .arg(QColor::fromRgba(grey200).name()));
    box->setGraphicsEffect(new CardShadowEffect(16, 16, QColor(0, 0, 0, 22), QPointF(0, 3), box));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 14, 12, 14);
    row->setSpacing(0);
    auto column = [box, row](const QString& emoji, const QString& title, const QColor& color, QLabel** count,
                             QLabel** percent, const QString& prefix) {
        auto* cell = new QWidget(box);
        cell->setFixedWidth(120);
        auto* c = new QVBoxLayout(cell);
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(2);
        c->addWidget(label(emoji, 22, QFont::Normal, Qt::black, cell), 0, Qt::AlignHCenter);
        c->addWidget(label(title, 13, QFont::Medium, QColor::fromRgba(grey600), cell), 0, Qt::AlignHCenter);
        *count = label(QStringLiteral("0"), 28, QFont::Bold, color, cell, prefix + QStringLiteral("Count"));
        c->addWidget(*count, 0, Qt::AlignHCenter);
        // The total cell passes nullptr, so it gets no percent line.
        if (percent) {
            *percent = label(QStringLiteral("0%"), 13, QFont::Normal, QColor::fromRgba(grey500), cell,
                             prefix + QStringLiteral("Percent"));
            c->addWidget(*percent, 0, Qt::AlignHCenter);
        }
        c->addStretch(1);
        row->addWidget(cell);
    };
    auto line = [box, row] {
        auto* l = new QFrame(box);
        l->setObjectName(QStringLiteral("statsLine"));
        l->setFixedWidth(1);
        row->addWidget(l);
    };
    column(QStringLiteral("👑"), QStringLiteral("Cara"), QColor(0xD6A033), &m_headsCount, &m_headsPercent,
           QStringLiteral("heads"));
    line();
    column(QStringLiteral("\u271D\uFE0F"), QStringLiteral("Cruz"), QColor(0x3B6FA0), &m_tailsCount,
           &m_tailsPercent, QStringLiteral("tails"));
    line();
    column(QStringLiteral("🎯"), QStringLiteral("Total"), QColor::fromRgba(0xFF212121), &m_total, nullptr,
           QStringLiteral("total"));
    return box;
}

void CaraCruzPage::setSoundOutput(std::shared_ptr<CoinSoundOutput> output) {
    // A null output falls back to a new default output, so m_sound is never null.
    m_sound = output ? std::move(output) : std::make_shared<CoinSoundOutput>();
}

// Ignored during a spin, so a second tap cannot start an overlapping toss. Incrementing m_toss
// makes any pending grace timer or sound completion from an earlier toss stale.
void CaraCruzPage::flip() {
    if (m_flipping)
        return;
    m_flipping = true;
    m_result.reset();
    ++m_toss;
    refresh();
    // Stopping and rewinding ensures the spin starts again from progress 0.
    m_flip->stop();
    m_flip->setCurrentTime(0);
    m_flip->start();
}

// The result is drawn only when the spin ends, and it waits in m_pending until finishToss reveals
// it.
void CaraCruzPage::flipDone() {
    if (!m_flipping)
        return;
    m_coin->setTurn(0);
    m_pending = CaraCruzLogic::drawHeads(Platform::random());
    // The toss number is captured, so both the timer and the sound task finish only the toss they
    // belong to.
    const int toss = m_toss;
    // Without a sound device the plug-in can take seconds to answer; the
    // result shows once the sound started or after a short grace, whichever
    // comes first.
    QTimer::singleShot(CaraCruzLogic::kSoundGraceMs, this, [this, toss] { finishToss(toss); });
    // Set before the play starts, so the destructor knows a stop may be needed.
    m_soundStarted = true;
    // The QPointer lets the coroutine detect that the page has been destroyed; the output and the
    // WAV bytes are copies the task owns.
    startDetached(playSound(QPointer<CaraCruzPage>(this), m_sound, m_coinSound, toss), "coin sound");
}

// Either the play completes or it throws, and a throw leads to a beep. In both cases the coroutine
// then calls finishToss; if the grace timer got there first, m_flipping is already false and the
// call does nothing.
QCoro::Task<void> CaraCruzPage::playSound(QPointer<CaraCruzPage> page,
                                          std::shared_ptr<CoinSoundOutput> output, QByteArray wav, int toss) {
    bool failed = false;
    try {
        auto task = output->play(std::move(wav));
        co_await std::move(task);
    } catch (...) {
        // No sound card, no plug-in, bad media: the system's click instead.
        failed = true;
    }
    if (failed)
        output->beep();
    if (page)
        page->finishToss(toss);
}

QCoro::Task<void> CaraCruzPage::stopSound(std::shared_ptr<CoinSoundOutput> output) {
    auto task = output->stop();
    co_await std::move(task);
}

// Called twice per toss, by the grace timer and by playSound. The first call reveals the result;
// the second, or any call carrying an outdated toss number, returns at once.
void CaraCruzPage::finishToss(int toss) {
    if (toss != m_toss || !m_flipping)
        return;
    m_result = m_pending;
    m_flipping = false;
    // The tally counts a toss only here, once its result is revealed.
    m_tally.count(m_pending);
    refresh();
    // Restarts the bounce from scale 1.0 for each revealed result.
    m_bounce->stop();
    m_bounce->setCurrentTime(0);
    m_bounce->start();
}

// Leaves a running spin alone: m_flipping and m_toss are unchanged, so that toss still lands and
// is counted into the emptied tally.
void CaraCruzPage::resetCounters() {
    m_tally = {};
    m_result.reset();
    refresh();
}

// Every change of m_flipping, m_result or m_tally ends with a call here, because all labels,
// buttons and the coin face are derived from those three.
void CaraCruzPage::refresh() {
    const bool counted = m_tally.total() > 0;
    // Both stay hidden while the tally is empty, that is before the first toss and after
    // Reiniciar.
    m_reiniciar->setVisible(counted);
    m_stats->setVisible(counted);
    m_headsCount->setText(QString::number(m_tally.heads));
    m_headsPercent->setText(QStringLiteral("%1%").arg(m_tally.headsPercent()));
    m_tailsCount->setText(QString::number(m_tally.tails));
    m_tailsPercent->setText(QStringLiteral("%1%").arg(m_tally.tailsPercent()));
    m_total->setText(QString::number(m_tally.total()));

    // The coin is blank during a spin, shows the result face after a toss, and otherwise shows the
    // question mark.
    if (m_flipping)
        m_coin->setMiddle(CoinView::Middle::blank);
    else if (m_result)
        m_coin->setMiddle(*m_result ? CoinView::Middle::heads : CoinView::Middle::tails);
    else
        m_coin->setMiddle(CoinView::Middle::question);
    // Lays the coin flat whenever no spin runs, which also removes any turn left by the spin's
    // final frame.
    if (!m_flipping)
        m_coin->setTurn(0);
    m_coin->setCursor(m_flipping ? Qt::ArrowCursor : Qt::PointingHandCursor);

    m_lanzar->setEnabled(!m_flipping);
    m_lanzar->setText(m_flipping ? QStringLiteral("Lanzando...") : QStringLiteral("¡Lanza la moneda!"));
    HerramientasLook::setButtonIcon(
        m_lanzar, m_flipping ? QStringLiteral("sync") : QStringLiteral("monetization_on"), Qt::white);
}
