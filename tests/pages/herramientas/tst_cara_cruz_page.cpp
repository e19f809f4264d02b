#include "herramientas_test_support.h"
#include "pages/herramientas/cara_cruz_page.h"
#include "pages/herramientas/coin_view.h"
#include "plugins/audio_player/audio_player_host.h"
#include "widgets/app_bar.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>

#include <qcoro/qcorotimer.h>

using namespace tooltest;

namespace {
// Counts what the page asks of the sound, answering at once, after a delay
// or with an error.
class FakeSound : public CoinSoundOutput {
public:
    enum class Answer { now, late, error };
    Answer answer = Answer::now;
    int plays = 0;
    int beeps = 0;
    QByteArray lastWav;

    QCoro::Task<void> play(QByteArray wav) override {
        ++plays;
        lastWav = wav;
        if (answer == Answer::error)
            throw std::runtime_error("no-audio-output");
        if (answer == Answer::late) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(3000);
            co_await timer;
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
        QTRY_VERIFY_WITH_TIMEOUT(!page->isFlipping(), 2000);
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
        QTRY_VERIFY_WITH_TIMEOUT(!coin.page->isFlipping(), 2000);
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
        QTest::addColumn<int>("atLeastMs");
        QTest::addColumn<int>("atMostMs");
        QTest::newRow("answers at once") << int(FakeSound::Answer::now) << 0 << 0 << 250;
        QTest::newRow("answers late") << int(FakeSound::Answer::late) << 0 << 280 << 2500;
        QTest::newRow("fails") << int(FakeSound::Answer::error) << 1 << 0 << 250;
    }
    void soundAndResult() {
        QFETCH(int, answer);
        QFETCH(int, beeps);
        QFETCH(int, atLeastMs);
        QFETCH(int, atMostMs);
        Coin coin;
        coin.sound->answer = FakeSound::Answer(answer);
        coin.random->bounds.append(1);
        coin.page->flip();
        QElapsedTimer clock;
        clock.start();
        coin.page->flipAnimation()->setCurrentTime(coin.page->flipAnimation()->duration());
        QTRY_VERIFY_WITH_TIMEOUT(!coin.page->isFlipping(), 3000);
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(elapsed >= atLeastMs && elapsed <= atMostMs, qPrintable(QString::number(elapsed)));
        QCOMPARE(coin.sound->beeps, beeps);
        QCOMPARE(coin.sound->lastWav, coin.page->coinSound());
        QCOMPARE(coin.page->tally().heads, 1);
        QCOMPARE(coin.page->coin()->middle(), CoinView::Middle::heads);
        // The bounce starts with the result and ends held at 1.15.
        QVariantAnimation* bounce = coin.page->bounceAnimation();
        QCOMPARE(bounce->state(), QAbstractAnimation::Running);
        bounce->setCurrentTime(bounce->duration());
        QCOMPARE(coin.page->coin()->scale(), 1.15);
    }

    void throughTheAudioPlugin() {
        // The real client. With no plug-in on the other end, and then with
        // the real plug-in on a machine without sound: each error leads to
        // the system click, and the toss is still counted.
        Coin coin;
        auto beeper = std::make_shared<CountingBeep>();
        coin.page->setSoundOutput(beeper);
        coin.toss(true);
        QTRY_COMPARE_WITH_TIMEOUT(beeper->beeps, 1, 2000);
        QCOMPARE(coin.page->tally().heads, 1);

        plumaris::plugins::AudioPlayerHost host(coin.ui.messenger.host());
        host.setOutputCheck([] { return false; });
        coin.toss(false);
        QTRY_COMPARE_WITH_TIMEOUT(beeper->beeps, 2, 2000);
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
