#pragma once

class QDialog;
class QPushButton;

// What Enter and Escape do in the app's dialogs. A QDialog on its own makes
// the first push button in the focus order the default one, which is
// "Cancelar" wherever it was made first: Enter would then throw away what
// the teacher typed. Escape always cancels (QDialog's own handling).
namespace DialogKeys {

// A form dialog: Enter in any of its fields presses `primary`, whose checks
// run as for a click (an invalid field shows its message and the dialog
// stays). `cancel` ("Cancelar", or whatever closes without saving) is never
// pressed by Enter, not even while it has focus. Another button keeps Qt's
// rule: Enter presses it while it has focus. A multi-line field keeps Enter
// for a new line. Call it once the dialog holds its buttons.
void enterPresses(QDialog* dialog, QPushButton* primary, QPushButton* cancel = nullptr);

// A question before something is deleted or discarded: Enter presses no
// button at all, so the answer takes a click (or Space on a focused
// button).
void enterPressesNothing(QDialog* dialog);

} // namespace DialogKeys
