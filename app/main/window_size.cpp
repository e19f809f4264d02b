/*
 * Derives the main window's size from the primary display, or uses a fixed size without one.
 */
#include "window_size.h"

#include <algorithm>

namespace {
constexpr double kShare = 0.85;
constexpr double kMinWidth = 800;
constexpr double kMaxWidth = 1100;
constexpr double kMinHeight = 600;
constexpr double kMaxHeight = 900;
const QSizeF kFallback(1100, 850);
} // namespace

QSizeF computeWindowSize(std::optional<QSizeF> display) {
    // The negated comparisons also reject NaN sizes, which fail every comparison.
    if (!display || !(display->width() > 0) || !(display->height() > 0))
        return kFallback;
    // For a 1920 x 1080 display: 1632 and 918, clamped to 1100 x 900.
    return QSizeF(std::clamp(display->width() * kShare, kMinWidth, kMaxWidth),
                  std::clamp(display->height() * kShare, kMinHeight, kMaxHeight));
}
