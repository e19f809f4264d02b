#pragma once

#include <optional>

// One percentage rule for every count the app shows as a whole percent:
// part / whole × 100, to the nearest whole number, halves up (23 of 40 is
// 58, 1 of 8 is 13, 7 of 8 is 88). Worked in integers, so no halfway case
// is lost to a double that lies just below it.
namespace Percent {

// None when `whole` is 0 or less; a negative part counts as 0.
std::optional<int> halvesUp(int part, int whole);

} // namespace Percent
