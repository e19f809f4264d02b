#pragma once

#include "engine/method_channel.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

#include <QMediaPlayer>
class QTemporaryFile;
class QTimer;

namespace plumaris::engine {
class BinaryMessenger;
class PluginRegistrar;
} // namespace plumaris::engine

namespace plumaris::plugins {

// Host half of the audio player: plays a sound given as bytes through
// QtMultimedia. The bytes go to a temporary file (every backend reads files;
// not every one reads a memory device). Every play call is answered: with
// success once the sound is heard, with an error when there is no output,
// the media is bad, or nothing started within the timeout.
class AudioPlayerHost : public QObject {
    Q_OBJECT
public:
    explicit AudioPlayerHost(engine::BinaryMessenger* messenger, QObject* parent = nullptr);
    ~AudioPlayerHost() override;

    static void registerWith(engine::PluginRegistrar* registrar);

    // The output check asks the system by default; tests replace it to
    // reach the player on a machine without a sound card.
    void setOutputCheck(std::function<bool()> hasOutput) { m_hasOutput = std::move(hasOutput); }
    void setStartTimeout(int milliseconds) { m_startTimeoutMs = milliseconds; }

    bool isPlaying() const { return m_player != nullptr; }

private:
    void play(const QByteArray& bytes, const QString& suffix, const engine::MethodReply& reply);
    void answer(const engine::MethodResult& result);
    void finishPlayback();

    engine::BinaryMessenger* m_messenger;
    std::function<bool()> m_hasOutput;
    int m_startTimeoutMs;
    QPointer<QMediaPlayer> m_player;
    QTemporaryFile* m_file = nullptr;
    QTimer* m_startTimer = nullptr;
    std::optional<engine::MethodReply> m_pendingReply;
};

} // namespace plumaris::plugins
