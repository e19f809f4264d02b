#pragma once

// The coin toss's rules: the draw, the tally and its percentages, the
// click the screen synthesises, and the coin's perspective turn.

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <QTransform>

class RandomSource;

namespace CaraCruzLogic {

inline constexpr int kFlipMs = 1800;
inline constexpr int kBounceMs = 400;
// How long the result waits for the sound to start before it shows anyway.
inline constexpr int kSoundGraceMs = 300;

inline constexpr int kSampleRate = 22050;
inline constexpr int kSampleCount = 11025;
inline constexpr int kWavHeaderSize = 44;

// True for heads ("CARA").
bool drawHeads(RandomSource& random);

struct Tally {
    int heads = 0;
    int tails = 0;
    int total() const { return heads + tails; }
    void count(bool heads);
    // Whole percents, halves up; 0 before the first toss. The two need not
    // add up to 100.
    int headsPercent() const;
    int tailsPercent() const;
};

// The click: a decaying metallic ring with a short low strike, 16-bit mono
// PCM at 22050 Hz, half a second, as a whole WAV file (22094 bytes).
QByteArray generateCoinSound();
// Sample i of the click, before it is written.
qint16 coinSample(int i);

// The coin turned about its horizontal axis through `centre` by `angle`
// radians, in perspective (a 4×4 identity with 0.001 at row 3, column 2,
// then the turn about X), flattened onto the screen.
QTransform flipTransform(double angle, const QPointF& centre);
// The turn for a spin progress v: four whole turns at v = 1.
double flipAngle(double progress);

} // namespace CaraCruzLogic
