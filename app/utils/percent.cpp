#include "utils/percent.h"

#include <QtGlobal>

namespace Percent {

std::optional<int> halvesUp(int part, int whole) {
    if (whole <= 0)
        return std::nullopt;
    // round(100 p / w) with halves up, for p, w >= 0: floor((200 p + w) / 2 w).
    const qint64 p = qMax(0, part);
    const qint64 w = whole;
    return int((200 * p + w) / (2 * w));
}

} // namespace Percent
