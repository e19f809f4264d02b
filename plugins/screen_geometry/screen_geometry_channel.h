#pragma once

#include <QString>

// Contract of the screen-geometry channel.
//   primaryDisplaySize -> {width: real, height: real}
//        the primary display's full size (not its visible area) in logical
//        pixels.
// Errors: "no-screen" (the system reports no display).
namespace plumaris::plugins::screen_geometry {
inline const QString kChannel = QStringLiteral("plumaris/screen_geometry");
inline const QString kRegistrarName = QStringLiteral("ScreenGeometryPlugin");
} // namespace plumaris::plugins::screen_geometry
