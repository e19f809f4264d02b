#pragma once

#include <functional>

class QWidget;

// The store writes and loads run on the interface thread and block it, so
// what the teacher is meant to see while they run (a busy button, a
// spinner) has to be on the screen before they start. A zero timer does not
// give that: the next turn of the event loop runs before the posted paint.
namespace PaintFirst {

// Puts what `widget`'s window shows now on the screen at once: pending
// layouts are settled and the window is repainted synchronously.
void paintNow(QWidget* widget);

// For blocking work behind a busy state the caller has just set: paints
// `widget`'s window, then runs `work` while `widget` still exists.
void runAfterBusyPaint(QWidget* widget, const std::function<void()>& work);

// For a screen that loads synchronously when it opens: runs `work` once, on
// the turn of the event loop after `page` (or a widget inside it) has first
// been painted, so the loading state is on the screen while the load
// blocks. Nothing runs when the page goes before it is painted.
void runAfterFirstPaint(QWidget* page, std::function<void()> work);

} // namespace PaintFirst
