#include "widgets/dialog_keys.h"

#include <QDialog>
#include <QPushButton>

namespace {

// A button that is not auto-default never becomes the default one by
// taking focus, and Enter on it goes on to the dialog.
void neverOnEnter(QPushButton* button) {
    if (!button)
        return;
    button->setAutoDefault(false);
    button->setDefault(false);
}

void noButtonTakesEnter(QDialog* dialog) {
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    for (QPushButton* button : buttons)
        neverOnEnter(button);
}

} // namespace

namespace DialogKeys {

void enterPresses(QDialog* dialog, QPushButton* primary, QPushButton* cancel) {
    if (!dialog)
        return;
    neverOnEnter(cancel);
    // The dialog's own default, kept while focus is in a field, and given
    // back when a focused button lets it go.
    if (primary)
        primary->setDefault(true);
}

void enterPressesNothing(QDialog* dialog) {
    if (dialog)
        noButtonTakesEnter(dialog);
}

} // namespace DialogKeys
