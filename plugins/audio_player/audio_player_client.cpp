/*
 * Sends play and stop calls over the audio-player channel and turns any failed result into an
 * AudioPlayerError carrying the channel's error code. play completes only after the host reports
 * that playback has started, or throws when it fails.
 */
#include "audio_player_client.h"

#include "audio_player_channel.h"
#include "engine/method_channel.h"

#include <QCborMap>

namespace plumaris::plugins {

namespace {
// Takes method and args by value so that they outlive the suspension at co_await.
QCoro::Task<void> invoke(engine::BinaryMessenger* messenger, QString method, QCborMap args) {
    const engine::MethodResult result =
        co_await engine::MethodChannel(messenger, audio_player::kChannel).call(method, args);
    if (!result.ok())
        throw AudioPlayerError(result.code, QStringLiteral("Audio player ") + method +
                                                QStringLiteral(" failed: ") + result.describe());
}
} // namespace

QCoro::Task<void> AudioPlayerClient::play(QByteArray bytes, QString suffix) const {
    QCborMap args;
    args.insert(QStringLiteral("bytes"), bytes);
    // Sent unchecked; the host uses wav for anything that is not 1 to 8 letters or digits.
    args.insert(QStringLiteral("suffix"), suffix);
    return invoke(m_messenger, QStringLiteral("play"), args);
}

QCoro::Task<void> AudioPlayerClient::stop() const {
    // Sends an empty argument map; the host reads no arguments for stop.
    return invoke(m_messenger, QStringLiteral("stop"), {});
}

} // namespace plumaris::plugins
