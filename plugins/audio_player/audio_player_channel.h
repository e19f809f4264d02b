#pragma once

#include <QString>

// Contract of the audio-player channel.
//   play {bytes: bytes, suffix?: text (file type, default "wav")}
//        -> null once playback has started. The sound plays to its end on
//           its own; a new play replaces a sound still playing.
//   stop -> null
// Errors: "bad-args" (no bytes), "no-audio-output" (the machine has no
// audio output), "invalid-media", "playback-error", "timeout" (playback did
// not start within kStartTimeoutMs), "interrupted" (a newer play or stop
// came before this one started).
namespace plumaris::plugins::audio_player {
inline const QString kChannel = QStringLiteral("plumaris/audio_player");
inline const QString kRegistrarName = QStringLiteral("AudioPlayerPlugin");
inline constexpr int kStartTimeoutMs = 5000;
} // namespace plumaris::plugins::audio_player
