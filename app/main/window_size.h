#pragma once

#include <QSizeF>

#include <optional>

// The main window's size for a primary display of `display` logical
// pixels: 85 % of it, the width held to 800..1100 and the height to
// 600..900. Without a readable display: 1100 x 850.
QSizeF computeWindowSize(std::optional<QSizeF> display);
