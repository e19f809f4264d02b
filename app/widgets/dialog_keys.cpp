#include "widgets/dialog_keys.h"

#include <QDialog>
#include <QPushButton>

namespace {

// A button that is not auto-default never becomes the default one by
// taking focus, and Enter on it goes on to the dialog.
void noButtonTakesEnter(QDialog* dialog) {
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

} // namespace

namespace DialogKeys {

void enterPresses(QDialog* dialog, QPushButton* primary) {
    if (!dialog)
        return;
    noButtonTakesEnter(dialog);
    if (primary)
        primary->setDefault(true);
}

void enterPressesNothing(QDialog* dialog) {
    if (dialog)
        noButtonTakesEnter(dialog);
}

} // namespace DialogKeys
