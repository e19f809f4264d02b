/*
 * Holds the geometry and choice rules behind the name wheel. The page draws a spin target here.
 * The wheel paints its segments from segmentStart, pieAngles and segmentColor. winnerIndex turns
 * the resting angle back into a participant.
 */
#include "pages/herramientas/ruleta_logic.h"

#include "services/platform.h"

#include <cmath>

namespace RuletaLogic {

QString truncateName(const QString& name) {
    // A name of exactly 18 units stays whole; from 19 units up the result is 17 units long.
    if (name.size() > 18)
        return name.left(16) + QStringLiteral("…");
    return name;
}

double segmentSpan(int n) {
    return n > 0 ? kTwoPi / n : 0.0;
}

double segmentStart(int index, int n) {
    return index * segmentSpan(n) - kTwoPi / 4;
}

// With 4 segments, segment 0 runs from -π/2 to 0, so start is -1440 and end is 0, giving {1440,
// -1440}: from the top, a quarter turn clockwise.
PieAngles pieAngles(int index, int n) {
    const double toSixteenths = 16.0 * 360.0 / kTwoPi;
    // Whole sixteenths from the segment boundaries, so neighbours meet
    // without a gap or an overlap of a rounding step.
    const int start = int(std::lround(segmentStart(index, n) * toSixteenths));
    const int end = int(std::lround(segmentStart(index + 1, n) * toSixteenths));
    return {-start, -(end - start)};
}

double spinTarget(int wholeTurns, double fraction) {
    return (wholeTurns + 5) * kTwoPi + fraction * kTwoPi;
}

double drawSpinTarget(RandomSource& random) {
    const int a = int(random.bounded(6));
    const double f = random.uniform();
    return spinTarget(a, f);
}

double normalizeAngle(double angle) {
    // fmod keeps the sign of its argument, so -π/2 gives -π/2 here and 3π/2 after the next step.
    double a = std::fmod(angle, kTwoPi);
    if (a < 0)
        a += kTwoPi;
    // fmod of a value just below a whole turn can round up to it.
    return a >= kTwoPi ? 0.0 : a;
}

std::optional<int> winnerIndex(double baseAngle, int n) {
    if (n <= 0)
        return std::nullopt;
    // A wheel turned clockwise by baseAngle has the point 2π - baseAngle of its face, counted from
    // the top, under the pointer. With n = 4 and baseAngle π/4 that point is 7π/4, and floor(3.5)
    // gives segment 3.
    const double underPointer = normalizeAngle(kTwoPi - normalizeAngle(baseAngle));
    const int index = int(std::floor(underPointer / segmentSpan(n)));
    // Keeps the result in 0..n-1.
    return ((index % n) + n) % n;
}

QColor segmentColor(int index, const QColor& primary) {
    static const QRgb fixed[] = {0xFFD6A033, 0xFF2E6B47, 0xFF3B6FA0, 0xFF9B59B6, 0xFFE67E22, 0xFF1ABC9C,
                                 0xFFC0392B, 0xFF2980B9, 0xFF8E44AD, 0xFF27AE60, 0xFFF39C12};
    // Index 12 gives the primary colour again and index 13 gives the first fixed colour.
    const int i = ((index % 12) + 12) % 12;
    return i == 0 ? primary : QColor::fromRgba(fixed[i - 1]);
}

} // namespace RuletaLogic
