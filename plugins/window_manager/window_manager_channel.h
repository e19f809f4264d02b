#pragma once

#include <QString>

// Contract of the window-management channel. Sizes are maps
// {width: real, height: real} in logical pixels, rounded to whole pixels
// on arrival; they measure the window's content area.
//   ensureInitialized             -> null
//   waitUntilReadyToShow {options} -> null, answered on the event loop once
//        the options are applied (the caller shows the window then). The
//        options, each optional:
//          titleBarStyle: "normal" | "hidden"   skipTaskbar: bool
//          minimumSize: size   size: size   center: bool
//          backgroundColor: integer 0xAARRGGBB   title: text
//        Applied in this order: title bar and task-bar flag, leaving
//        full-screen/maximised/minimised state, minimum size, size,
//        centring, background, title. The minimum size comes before the
//        size so that a size below an earlier minimum is kept.
//   show | focus | center         -> null
//   setSize {size} | setMinimumSize {size} -> null
//   getBounds                     -> {x, y, width, height} (frame position, content size)
//   isVisible                     -> bool
//   setPreventClose {value: bool} -> null. While set, a close of the window
//        (its title bar, the system's quit) does not end the program at once:
//        the window hides (it keeps the engine and its channels) and the host
//        calls `windowClose` on kCloseChannel at the library's end. The
//        program ends once that call is answered (any answer, an error or no
//        handler included), unless the window was shown again meanwhile (a
//        second start brings it back): then it runs on, and the late answer
//        is dropped.
// Errors: "no-window" (the plug-in serves no window), "bad-args".
namespace plumaris::plugins::window_manager {
inline const QString kChannel = QStringLiteral("plumaris/window_manager");
inline const QString kRegistrarName = QStringLiteral("WindowManagerPlugin");
// Host -> library: the close hand-shake of setPreventClose.
inline const QString kCloseChannel = QStringLiteral("plumaris/window_manager/close");
inline const QString kWindowCloseMethod = QStringLiteral("windowClose");
inline const QString kTitleBarNormal = QStringLiteral("normal");
inline const QString kTitleBarHidden = QStringLiteral("hidden");
} // namespace plumaris::plugins::window_manager
