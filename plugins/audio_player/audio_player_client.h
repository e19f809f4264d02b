#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace plumaris::engine {
class BinaryMessenger;
}

namespace plumaris::plugins {

class AudioPlayerError : public std::runtime_error {
public:
    AudioPlayerError(QString code, const QString& message)
        : std::runtime_error(message.toStdString())
        , m_code(std::move(code)) {}
    // One of the channel's error codes, e.g. "no-audio-output".
    const QString& code() const { return m_code; }

private:
    QString m_code;
};

// Client half of the audio player. A small value; copy it freely. The
// messenger must outlive the calls in flight.
class AudioPlayerClient {
public:
    explicit AudioPlayerClient(engine::BinaryMessenger* messenger)
        : m_messenger(messenger) {}

    // Completes once the sound has started playing; throws AudioPlayerError
    // when it cannot (no output, bad media, timeout). Never waits forever.
    QCoro::Task<void> play(QByteArray bytes, QString suffix = QStringLiteral("wav")) const;
    QCoro::Task<void> stop() const;

private:
    engine::BinaryMessenger* m_messenger;
};

} // namespace plumaris::plugins
