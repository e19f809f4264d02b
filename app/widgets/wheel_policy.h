#pragma once

class QWidget;

// Controls that would change their value under the mouse wheel (a
// drop-down, a spin box, a slider) sit inside scrolling pages: a teacher
// scrolling the page with the pointer over one would change a setting
// without knowing. Such a control changes only by a click, or by the
// keyboard once it has focus; the wheel goes on to the page under it. A
// control whose wheel is its purpose (the attendance grid's day slider)
// is left as it is.
namespace WheelPolicy {

// Takes focus only by a click or Tab, never by the wheel, and hands every
// wheel event on to its parent (which scrolls the page).
void passToPage(QWidget* control);

} // namespace WheelPolicy
