#pragma once

// The name wheel's rules: the angles of its segments, the spin's target,
// which segment ends under the pointer, and how names are cut to fit.
//
// Angles are in radians, clockwise from the right-hand horizontal (screen
// coordinates, y down), and the wheel turns clockwise. Qt's drawPie counts
// counter-clockwise in sixteenths of a degree, so pieAngles() negates; the
// painter's rotate() already turns clockwise in screen coordinates.

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class RandomSource;

namespace RuletaLogic {

inline constexpr double kTwoPi = 6.283185307179586476925286766559;
inline constexpr int kSpinMs = 4500;

// A name of more than 18 UTF-16 code units becomes its first 16 and "…".
QString truncateName(const QString& name);

// Where segment i of n starts and how far it spans (segment 0 starts at
// the top).
double segmentStart(int index, int n);
double segmentSpan(int n);
// The same as drawPie wants them: sixteenths of a degree, counter-clockwise.
struct PieAngles {
    int start16 = 0;
    int span16 = 0;
};
PieAngles pieAngles(int index, int n);

// The rotation a spin adds: (a + 5) whole turns plus f of a turn, for a in
// 0..5 and f in [0, 1).
double spinTarget(int wholeTurns, double fraction);
// a and f drawn from the source.
double drawSpinTarget(RandomSource& random);

// The angle in [0, 2π).
double normalizeAngle(double angle);

// The segment under the pointer (at the top) once the wheel rests at
// `baseAngle`; none with no segments.
std::optional<int> winnerIndex(double baseAngle, int n);

// Segment i's colour: the primary colour, then eleven fixed ones,
// repeating from the thirteenth participant.
QColor segmentColor(int index, const QColor& primary);

} // namespace RuletaLogic
