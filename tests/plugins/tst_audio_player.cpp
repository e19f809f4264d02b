#include "engine/messenger.h"
#include "engine/method_channel.h"
#include "plugins/audio_player/audio_player_channel.h"
#include "plugins/audio_player/audio_player_client.h"
#include "plugins/audio_player/audio_player_host.h"
#include "fixtures/sync/await_task.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QTest>
#include <QtEndian>

#include <cmath>

using namespace plumaris;
using plugins::AudioPlayerClient;
using plugins::AudioPlayerError;
using plugins::AudioPlayerHost;

namespace {
// A short 16-bit mono click as a WAV file in memory.
QByteArray clickWav() {
    const int rate = 22050;
    const int samples = 2205;
    QByteArray data(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / rate;
        const auto value = qint16(std::sin(2 * M_PI * 2200 * t) * std::exp(-12 * t) * 12000);
        qToLittleEndian(value, data.data() + 2 * i);
    }
    QByteArray wav;
    auto u32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    u32(36 + quint32(data.size()));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(data.size()));
    return wav + data;
}

// Runs a play call to its end; returns the error code, "" on success, or
// "unfinished" when it had not ended long after any start timeout.
QString playOutcome(const AudioPlayerClient& client, const QByteArray& bytes) {
    QString code;
    try {
        synctest::await(client.play(bytes), waits::kMs);
    } catch (const AudioPlayerError& e) {
        code = e.code();
    } catch (const std::runtime_error&) {
        code = QStringLiteral("unfinished");
    }
    return code;
}
} // namespace

class TestAudioPlayer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noOutputIsAClearError();
    void systemCheckAnswersWithoutHanging();
    void playbackAttemptAlwaysEnds_data();
    void playbackAttemptAlwaysEnds();
    void missingBytesAreRejected();
};

void TestAudioPlayer::noOutputIsAClearError() {
    engine::Messenger m;
    AudioPlayerHost host(m.host());
    host.setOutputCheck([] { return false; });
    QCOMPARE(playOutcome(AudioPlayerClient(m.app()), clickWav()), QStringLiteral("no-audio-output"));
    QVERIFY(!host.isPlaying());
}

void TestAudioPlayer::systemCheckAnswersWithoutHanging() {
    // Whatever this machine has, the call ends; without a sound card (as on
    // the test machines) it ends with the clear error.
    engine::Messenger m;
    AudioPlayerHost host(m.host());
    const QString code = playOutcome(AudioPlayerClient(m.app()), clickWav());
    QVERIFY2(code != QStringLiteral("unfinished"), "the play call never ended");
    if (QMediaDevices::audioOutputs().isEmpty())
        QCOMPARE(code, QStringLiteral("no-audio-output"));
}

void TestAudioPlayer::playbackAttemptAlwaysEnds_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("mustFail");
    QTest::newRow("wav") << clickWav() << false;
    QTest::newRow("garbage") << QByteArray("definitely not a sound file") << true;
}

void TestAudioPlayer::playbackAttemptAlwaysEnds() {
    // Past the output check the real player runs, whatever device (or none)
    // is behind it; the call must end (at the latest through the start
    // timeout), and cleanly.
    QFETCH(QByteArray, bytes);
    QFETCH(bool, mustFail);
    engine::Messenger m;
    AudioPlayerHost host(m.host());
    host.setOutputCheck([] { return true; });
    host.setStartTimeout(1500);
    const QString code = playOutcome(AudioPlayerClient(m.app()), bytes);
    QVERIFY2(code != QStringLiteral("unfinished"), "the play call never ended");
    qInfo("play ended with \"%s\"", qPrintable(code));
    if (mustFail)
        QVERIFY2(!code.isEmpty(), "unreadable bytes reported as playing");
    if (!code.isEmpty()) {
        const QStringList expected = {QStringLiteral("playback-error"), QStringLiteral("invalid-media"),
                                      QStringLiteral("timeout")};
        QVERIFY2(expected.contains(code), qPrintable(code));
        QVERIFY(!host.isPlaying());
    }
}

void TestAudioPlayer::missingBytesAreRejected() {
    engine::Messenger m;
    AudioPlayerHost host(m.host());
    host.setOutputCheck([] { return true; });
    QCOMPARE(playOutcome(AudioPlayerClient(m.app()), QByteArray()), QStringLiteral("bad-args"));
    const engine::MethodResult stop =
        engine::MethodChannel(m.app(), plugins::audio_player::kChannel).invokeSync(QStringLiteral("stop"));
    QVERIFY(stop.ok());
}

QTEST_MAIN(TestAudioPlayer)
#include "tst_audio_player.moc"
