#pragma once

class QAbstractButton;
class QDialog;
class QPushButton;

// What Enter and Escape do in the app's dialogs, and where their focus is
// when they open. A QDialog on its own makes the first push button in the
// focus order the default one, which is "Cancelar" wherever it was made
// first: Enter in a field would then throw away what the teacher typed.
// Escape always cancels (QDialog's own handling).
namespace DialogKeys {

// A form dialog. `primary` is its default button: Enter in any of its
// fields presses it, and its checks run as for a click (an invalid field
// shows its message and the dialog stays). Every other push button keeps
// Qt's rule: while it has focus, Enter presses it, so a focused "Cancelar"
// cancels. A focused IconButton (the × of a header) is pressed by Enter
// too, where Qt leaves a tool button to Space alone. A multi-line field
// keeps Enter for a new line.
// The dialog opens with focus on its first field, else on `primary`, never
// on a button that closes it; a field it focused itself before showing
// keeps the focus. Call it once the dialog holds its buttons.
void enterPresses(QDialog* dialog, QPushButton* primary);

// A question before something is deleted or discarded: Enter presses no
// button at all, not even a focused one, so the answer takes a click (or
// Space on a focused button). It opens with focus on `safe`, the answer
// that keeps everything, when one is given.
void enterPressesNothing(QDialog* dialog, QAbstractButton* safe = nullptr);

} // namespace DialogKeys
