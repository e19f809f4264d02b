#include "audio_player_host.h"

#include "audio_player_channel.h"
#include "engine/host_view.h"
#include "engine/plugin_registry.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCborMap>
#include <QDir>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>

namespace plumaris::plugins {

AudioPlayerHost::AudioPlayerHost(engine::BinaryMessenger* messenger, QObject* parent)
    : QObject(parent)
    , m_messenger(messenger)
    , m_hasOutput([] { return !QMediaDevices::audioOutputs().isEmpty(); })
    , m_startTimeoutMs(audio_player::kStartTimeoutMs)
    , m_startTimer(new QTimer(this)) {
#if defined(Q_OS_LINUX)
    // The ffmpeg backend crashes on machines without a sound card; the
    // gstreamer one reports the missing output. The choice must be made
    // before QtMultimedia is first used, which is here in the runner.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
#endif
    m_startTimer->setSingleShot(true);
    connect(m_startTimer, &QTimer::timeout, this, [this] {
        answer(engine::MethodResult::failure(QStringLiteral("timeout"),
                                             QStringLiteral("The sound did not start playing in time")));
        finishPlayback();
    });

    engine::MethodChannel(m_messenger, audio_player::kChannel)
        .setMethodCallHandler([this](const engine::MethodCall& call, const engine::MethodReply& reply) {
            const QCborMap args = call.arguments.toMap();
            if (call.method == QLatin1String("play")) {
                const QCborValue bytes = args.value(QStringLiteral("bytes"));
                if (!bytes.isByteArray() || bytes.toByteArray().isEmpty()) {
                    reply.error(QStringLiteral("bad-args"), QStringLiteral("play needs the sound's bytes"));
                    return;
                }
                play(bytes.toByteArray(), args.value(QStringLiteral("suffix")).toString(), reply);
            } else if (call.method == QLatin1String("stop")) {
                finishPlayback();
                reply.success();
            } else {
                reply.notImplemented();
            }
        });
}

AudioPlayerHost::~AudioPlayerHost() {
    engine::MethodChannel(m_messenger, audio_player::kChannel).setMethodCallHandler({});
    finishPlayback();
}

void AudioPlayerHost::registerWith(engine::PluginRegistrar* registrar) {
    registrar->addPlugin(std::make_unique<AudioPlayerHost>(registrar->messenger()));
}

void AudioPlayerHost::play(const QByteArray& bytes, const QString& suffix, const engine::MethodReply& reply) {
    finishPlayback();
    if (!m_hasOutput()) {
        reply.error(QStringLiteral("no-audio-output"), QStringLiteral("This machine has no audio output"));
        return;
    }
    // The suffix only names the file type for the backend; anything but a
    // short word falls back to wav so it cannot shape the path.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    const QString type = word.match(suffix).hasMatch() ? suffix : QStringLiteral("wav");

    auto* player = new QMediaPlayer(this);
    auto* file = new QTemporaryFile(
        QDir(QDir::tempPath()).filePath(QStringLiteral("plumaris-sound-XXXXXX.") + type), player);
    if (!file->open() || file->write(bytes) != bytes.size() || !file->flush()) {
        const QString message =
            QStringLiteral("Cannot write the sound to a temporary file: ") + file->errorString();
        delete player;
        reply.error(QStringLiteral("playback-error"), message);
        return;
    }
    player->setAudioOutput(new QAudioOutput(player));
    m_player = player;
    m_pendingReply = reply;

    connect(player, &QMediaPlayer::errorOccurred, this,
            [this, player](QMediaPlayer::Error, const QString& text) {
                if (player != m_player)
                    return;
                answer(engine::MethodResult::failure(QStringLiteral("playback-error"), text));
                finishPlayback();
            });
    connect(
        player, &QMediaPlayer::mediaStatusChanged, this, [this, player](QMediaPlayer::MediaStatus status) {
            if (player != m_player)
                return;
            // "Playing" is reported as soon as play() is called, before the
            // media was even read; buffered media is what shows it really plays.
            if (status == QMediaPlayer::BufferedMedia &&
                player->playbackState() == QMediaPlayer::PlayingState) {
                answer(engine::MethodResult::success());
            } else if (status == QMediaPlayer::InvalidMedia) {
                answer(engine::MethodResult::failure(QStringLiteral("invalid-media"), player->errorString()));
                finishPlayback();
            } else if (status == QMediaPlayer::EndOfMedia) {
                // A very short sound may end before "playing" was ever reported.
                answer(engine::MethodResult::success());
                finishPlayback();
            }
        });

    m_startTimer->start(m_startTimeoutMs);
    player->setSource(QUrl::fromLocalFile(file->fileName()));
    if (m_player == player)
        player->play();
}

void AudioPlayerHost::answer(const engine::MethodResult& result) {
    if (!m_pendingReply)
        return;
    const engine::MethodReply reply = *std::exchange(m_pendingReply, std::nullopt);
    m_startTimer->stop();
    reply.send(result);
}

void AudioPlayerHost::finishPlayback() {
    answer(
        engine::MethodResult::failure(QStringLiteral("interrupted"),
                                      QStringLiteral("The sound was stopped or replaced before it started")));
    m_startTimer->stop();
    if (QMediaPlayer* player = m_player.data()) {
        m_player = nullptr;
        player->disconnect(this);
        player->stop();
        // Its signal may be what brought us here; the file goes with it.
        player->deleteLater();
    }
}

} // namespace plumaris::plugins
