/*
 * Implements the coin toss's stateless rules: the draw from the shared random source, the tally's
 * percentages, the synthesised click with its WAV wrapper, and the perspective transform. The page
 * calls generateCoinSound once when it is built, flipAngle on each animation frame and drawHeads
 * when a spin ends; the coin view calls flipTransform on each paint.
 */
#include "pages/herramientas/cara_cruz_logic.h"

#include "services/platform.h"
#include "utils/percent.h"

#include <QMatrix4x4>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace CaraCruzLogic {

namespace {
constexpr double kPi = 3.14159265358979323846264338327950288;

// Writes v as four little-endian bytes, the byte order WAV headers and samples use.
void put32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void put16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
} // namespace

bool drawHeads(RandomSource& random) {
    // Heads only when the source returns 1 from bounded(2).
    return random.bounded(2) == 1;
}

void Tally::count(bool isHeads) {
    (isHeads ? heads : tails) += 1;
}

int Tally::headsPercent() const {
    // value_or(0) supplies the 0 shown whenever halvesUp gives no value, as with an empty tally.
    return Percent::halvesUp(heads, total()).value_or(0);
}

int Tally::tailsPercent() const {
    return Percent::halvesUp(tails, total()).value_or(0);
}

// t is in seconds. Three partials at 2200, 3300 and 5500 Hz decay by e^(-12t), so at the last
// sample (t ≈ 0.5) the envelope is about e^-6 ≈ 0.0025. The 800 Hz strike covers the first 200
// samples (about 9 ms) and fades linearly to zero.
qint16 coinSample(int i) {
    const double t = double(i) / kSampleRate;
    const double envelope = std::exp(-12.0 * t);
    const double ring = std::sin(2 * kPi * 2200 * t) + 0.5 * std::sin(2 * kPi * 3300 * t) +
                        0.3 * std::sin(2 * kPi * 5500 * t);
    const double strike = i < 200 ? std::sin(2 * kPi * 800 * t) * (1.0 - i / 200.0) : 0.0;
    // The partials and strike can sum to about 2.8, and 2.8 × 12000 is above 32767, so the value
    // is clamped; trunc rounds toward zero.
    const double value = std::clamp((ring + strike) * envelope * 12000.0, -32767.0, 32767.0);
    return qint16(std::trunc(value));
}

// 11025 samples × 2 bytes make 22050 data bytes, so the RIFF size field is 36 + 22050 and the
// whole file is 44 + 22050 = 22094 bytes.
QByteArray generateCoinSound() {
    const quint32 dataSize = kSampleCount * 2;
    QByteArray wav;
    wav.reserve(kWavHeaderSize + int(dataSize));
    wav.append("RIFF", 4);
    put32(wav, 36 + dataSize);
    wav.append("WAVE", 4);
    wav.append("fmt ", 4);
    put32(wav, 16);
    put16(wav, 1); // PCM
    put16(wav, 1); // mono
    put32(wav, kSampleRate);
    // Byte rate and block align for 16-bit mono: the rate × 2 bytes per second, and 2 bytes per
    // frame.
    put32(wav, kSampleRate * 2);
    put16(wav, 2);
    put16(wav, 16);
    wav.append("data", 4);
    put32(wav, dataSize);
    for (int i = 0; i < kSampleCount; ++i)
        put16(wav, quint16(coinSample(i)));
    return wav;
}

QTransform flipTransform(double angle, const QPointF& centre) {
    QMatrix4x4 m;
    // A non-zero entry at row 3, column 2 makes w depend on z, so the face gets a perspective
    // divide once the X rotation tilts it into depth.
    m(3, 2) = 0.001f;
    m.rotate(float(angle * 180.0 / kPi), 1.0f, 0.0f, 0.0f);
    // Qt's own rotate(a, Qt::XAxis) projects with another depth, so the
    // matrix is built here and only flattened.
    QTransform t = m.toTransform();
    // The turn pivots on the origin, so centre is moved to the origin first and back afterwards;
    // QTransform products apply left to right.
    return QTransform::fromTranslate(-centre.x(), -centre.y()) * t *
           QTransform::fromTranslate(centre.x(), centre.y());
}

double flipAngle(double progress) {
    // Progress 1 gives 8π. The page's OutBack easing carries progress slightly past 1, so the
    // angle briefly exceeds 8π near the end.
    return progress * 8.0 * kPi;
}

} // namespace CaraCruzLogic
