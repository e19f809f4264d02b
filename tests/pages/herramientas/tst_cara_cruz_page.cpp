#include "fixtures/waits.h"
#include "herramientas_test_support.h"
#include "pages/herramientas/cara_cruz_page.h"
#include "pages/herramientas/coin_view.h"
#include "plugins/audio_player/audio_player_host.h"
#include "widgets/app_bar.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>

#include <qcoro/qcorotimer.h>

#include <optional>

using namespace tooltest;

namespace {
// Counts what the page asks of the sound, answering at once, with an error,
// or late: only when the test lets it (lateAnswer.start(0)).
class FakeSound : public CoinSoundOutput {
public:
    enum class Answer { now, late, error };
    Answer answer = Answer::now;
    int plays = 0;
    int beeps = 0;
    QByteArray lastWav;
    QTimer lateAnswer;

    QCoro::Task<void> play(QByteArray wav) override {
        ++plays;
        lastWav = wav;
        if (answer == Answer::error)
            throw std::runtime_error("no-audio-output");
        if (answer == Answer::late) {
            lateAnswer.setSingleShot(true);
            lateAnswer.start(std::chrono::hours(1));
            co_await lateAnswer;
        }
        co_return;
    }
    void beep() override { ++beeps; }
};

// The real plug-in path, counting the system clicks it falls back to.
class CountingBeep : public CoinSoundOutput {
public:
    int beeps = 0;
    void beep() override { ++beeps; }
};

struct Coin {
    UiFixture ui;
    std::shared_ptr<ScriptedRandom> random = pinRandom();
    std::shared_ptr<FakeSound> sound = std::make_shared<FakeSound>();
    CaraCruzPage* page = nullptr;

    Coin() {
        page = new CaraCruzPage;
        page->setSoundOutput(sound);
        ui.navigator->push(page);
        settle();
    }
    // One toss to its end: the spin driven to its last frame, the sound
    // answered.
    void toss(bool heads) {
        random->bounds.append(heads ? 1 : 0);
        page->flip();
        QVariantAnimation* flip = page->flipAnimation();
        flip->setCurrentTime(flip->duration());
        QTRY_VERIFY_WITH_TIMEOUT(!page->isFlipping(), waits::kMs);
        settle();
    }
};
} // namespace

class TestCaraCruzPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { installLook(); }

    void firstLook() {
        Coin coin;
        QCOMPARE(coin.page->findChild<AppBar*>()->title(), QStringLiteral("Cara o Cruz"));
        QVERIFY(!child(coin.page, QStringLiteral("statsBar")));
        QVERIFY(!child(coin.page, QStringLiteral("reiniciarButton")));
        QCOMPARE(coin.page->coin()->middle(), CoinView::Middle::question);
        QCOMPARE(coin.page->coin()->scale(), 1.0);
        QCOMPARE(text(coin.page, QStringLiteral("hintText")),
                 QStringLiteral("Toca la moneda o presiona el botón"));
        QCOMPARE(child<QPushButton>(coin.page, QStringLiteral("lanzarButton"))->text(),
                 QStringLiteral("¡Lanza la moneda!"));
        QCOMPARE(coin.page->coinSound().size(), 22094);
    }

    void inertDuringAToss() {
        Coin coin;
        coin.toss(false); // a tails result first
        QVERIFY(coin.page->coin()->tailsLook());
        coin.random->bounds.append(1);
        click(coin.page->coin());
        QVERIFY(coin.page->isFlipping());
        auto* lanzar = child<QPushButton>(coin.page, QStringLiteral("lanzarButton"));
        QVERIFY(!lanzar->isEnabled());
        QCOMPARE(lanzar->text(), QStringLiteral("Lanzando..."));
        // Heads colours during every toss, also after tails; no result shown.
        QVERIFY(!coin.page->coin()->tailsLook());
        QCOMPARE(coin.page->coin()->middle(), CoinView::Middle::blank);
        QVERIFY(!coin.page->result());
        // Mid-spin the coin is turned; more taps change nothing.
        QVariantAnimation* flip = coin.page->flipAnimation();
        flip->setCurrentTime(700);
        QVERIFY(coin.page->coin()->turn() > 0);
        click(coin.page->coin());
        click(lanzar);
        coin.page->flip();
        QCOMPARE(flip->currentTime(), 700);
        QCOMPARE(coin.page->tally().total(), 1);
        flip->setCurrentTime(flip->duration());
        QTRY_VERIFY_WITH_TIMEOUT(!coin.page->isFlipping(), waits::kMs);
        QCOMPARE(coin.page->tally().total(), 2);
        QCOMPARE(coin.page->result(), std::optional<bool>(true));
        QCOMPARE(coin.page->coin()->turn(), 0.0);
        QCOMPARE(coin.sound->plays, 2);
        QVERIFY(lanzar->isEnabled());
    }

    // The result waits for the sound to start, but never longer than the
    // grace; a sound that fails is replaced by the system click.
    void soundAndResult_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<bool>("beforeTheGrace"); // the result shows before the grace is over
        QTest::newRow("answers at once") << int(FakeSound::Answer::now) << 0 << true;
        QTest::newRow("answers late") << int(FakeSound::Answer::late) << 0 << false;
        QTest::newRow("fails") << int(FakeSound::Answer::error) << 1 << true;
    }
    void soundAndResult() {
        QFETCH(int, answer);
        QFETCH(int, beeps);
        QFETCH(bool, beforeTheGrace);
        Coin coin;
        coin.sound->answer = FakeSound::Answer(answer);
        coin.random->bounds.append(1);
        coin.page->flip();
        QVariantAnimation* bounce = coin.page->bounceAnimation();
        QSignalSpy bouncing(bounce, &QAbstractAnimation::stateChanged);
        // Looks just before the page's grace is over: timers fire in the
        // order they fall due, so this one comes first on any machine.
        std::optional<bool> shownBeforeTheGrace;
        QObject watch;
        QTimer::singleShot(CaraCruzLogic::kSoundGraceMs - 1, Qt::PreciseTimer, &watch,
                           [&] { shownBeforeTheGrace = !coin.page->isFlipping(); });
        coin.page->flipAnimation()->setCurrentTime(coin.page->flipAnimation()->duration());
        QTRY_VERIFY_WITH_TIMEOUT(shownBeforeTheGrace.has_value(), waits::kMs);
        QCOMPARE(*shownBeforeTheGrace, beforeTheGrace);
        QTRY_VERIFY_WITH_TIMEOUT(!coin.page->isFlipping(), waits::kMs);
        QCOMPARE(coin.sound->beeps, beeps);
        QCOMPARE(coin.sound->lastWav, coin.page->coinSound());
        QCOMPARE(coin.page->tally().heads, 1);
        QCOMPARE(coin.page->coin()->middle(), CoinView::Middle::heads);
        // The bounce starts with the result and ends held at 1.15.
        bool bounced = false;
        for (const QList<QVariant>& change : std::as_const(bouncing))
            bounced =
                bounced || change.at(0).value<QAbstractAnimation::State>() == QAbstractAnimation::Running;
        QVERIFY(bounced);
        bounce->setCurrentTime(bounce->duration());
        QCOMPARE(coin.page->coin()->scale(), 1.15);
        if (coin.sound->answer == FakeSound::Answer::late) {
            // The grace showed it, not the sound; the sound starting later
            // counts nothing again.
            QVERIFY(coin.sound->lateAnswer.isActive());
            coin.sound->lateAnswer.start(0);
            QTRY_VERIFY_WITH_TIMEOUT(!coin.sound->lateAnswer.isActive(), waits::kMs);
            settle();
            QCOMPARE(coin.page->tally().total(), 1);
        }
    }

    void throughTheAudioPlugin() {
        // The real client. With no plug-in on the other end, and then with
        // the real plug-in on a machine without sound: each error leads to
        // the system click, and the toss is still counted.
        Coin coin;
        auto beeper = std::make_shared<CountingBeep>();
        coin.page->setSoundOutput(beeper);
        coin.toss(true);
        QTRY_COMPARE_WITH_TIMEOUT(beeper->beeps, 1, waits::kMs);
        QCOMPARE(coin.page->tally().heads, 1);

        plumaris::plugins::AudioPlayerHost host(coin.ui.messenger.host());
        host.setOutputCheck([] { return false; });
        coin.toss(false);
        QTRY_COMPARE_WITH_TIMEOUT(beeper->beeps, 2, waits::kMs);
        QCOMPARE(coin.page->tally().tails, 1);
        QVERIFY(!host.isPlaying());
    }

    void statsBar() {
        Coin coin;
        coin.toss(true);
        for (int i = 0; i < 7; ++i)
            coin.toss(false);
        QVERIFY(child(coin.page, QStringLiteral("statsBar")));
        QCOMPARE(text(coin.page, QStringLiteral("headsCount")), QStringLiteral("1"));
        QCOMPARE(text(coin.page, QStringLiteral("headsPercent")), QStringLiteral("13%"));
        QCOMPARE(text(coin.page, QStringLiteral("tailsCount")), QStringLiteral("7"));
        QCOMPARE(text(coin.page, QStringLiteral("tailsPercent")), QStringLiteral("88%"));
        QCOMPARE(text(coin.page, QStringLiteral("totalCount")), QStringLiteral("8"));
        auto* reiniciar = child<QPushButton>(coin.page, QStringLiteral("reiniciarButton"));
        QVERIFY(reiniciar);
        click(reiniciar);
        settle();
        QCOMPARE(coin.page->tally().total(), 0);
        QVERIFY(!child(coin.page, QStringLiteral("statsBar")));
        QVERIFY(!child(coin.page, QStringLiteral("reiniciarButton")));
        QCOMPARE(coin.page->coin()->middle(), CoinView::Middle::question);
    }
};

QTEST_MAIN(TestCaraCruzPage)
#include "tst_cara_cruz_page.moc"
