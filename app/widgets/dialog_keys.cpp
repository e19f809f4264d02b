#include "widgets/dialog_keys.h"

#include "widgets/icon_button.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>

namespace {

bool isEnter(const QKeyEvent* e) {
    const Qt::KeyboardModifiers others = e->modifiers() & ~Qt::KeypadModifier;
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && others == Qt::NoModifier;
}

// Where the teacher types or chooses a value, as opposed to a button that
// acts (a scroll area is neither, though it takes focus).
bool isField(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w);
}

bool isButton(const QWidget* w) {
    return qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w);
}

bool takesTab(const QWidget* w, const QDialog* dialog) {
    return w->window() == dialog && w->isEnabled() && w->isVisibleTo(dialog) &&
           (w->focusPolicy() & Qt::TabFocus);
}

QWidget* firstField(QDialog* dialog) {
    for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain())
        if (takesTab(w, dialog) && isField(w))
            return w;
    return nullptr;
}

// Gives a form dialog its focus as it opens, and Enter to a focused icon
// button.
class EnterHook : public QObject {
public:
    EnterHook(QDialog* dialog, QPushButton* primary)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_primary(primary) {
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_dialog)
            return false;
        if (event->type() == QEvent::Show)
            QMetaObject::invokeMethod(this, &EnterHook::focusOnOpen, Qt::QueuedConnection);
        else if (event->type() == QEvent::KeyPress)
            return pressIconButton(static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    // Just after the dialog shows: left alone, the window would hand its
    // focus to the first widget of its focus order when it becomes active,
    // the × or "Cancelar" of many. Not during the show itself, where QDialog
    // tells its focus widget it came by Tab, and a field then has its text
    // selected as on a Tab into it.
    void focusOnOpen() {
        if (!m_dialog->isVisible())
            return;
        QWidget* current = m_dialog->focusWidget();
        if (current && current != m_dialog && (current == m_primary || !isButton(current)))
            return;
        QWidget* target = firstField(m_dialog);
        if (!target && m_primary && takesTab(m_primary, m_dialog))
            target = m_primary;
        if (target)
            target->setFocus(Qt::OtherFocusReason);
    }

    // Enter reaches the dialog from a focused icon button, which does
    // nothing with it by itself.
    bool pressIconButton(QKeyEvent* e) {
        if (!isEnter(e) || e->isAutoRepeat())
            return false;
        auto* button = qobject_cast<IconButton*>(m_dialog->focusWidget());
        if (!button || !button->isEnabled() || !button->isVisible())
            return false;
        button->click();
        return true;
    }

    QDialog* m_dialog;
    QPointer<QPushButton> m_primary;
};

// Opens a question on its safe answer: left to itself, a dialog focuses the
// first button of its focus order, which in a message box laid out for the
// desktop can be the one that discards.
class SafeHook : public QObject {
public:
    SafeHook(QDialog* dialog, QAbstractButton* safe)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_safe(safe) {
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_dialog && event->type() == QEvent::Show && m_safe && takesTab(m_safe, m_dialog))
            m_safe->setFocus(Qt::TabFocusReason);
        return false;
    }

private:
    QDialog* m_dialog;
    QPointer<QAbstractButton> m_safe;
};

} // namespace

namespace DialogKeys {

void enterPresses(QDialog* dialog, QPushButton* primary) {
    if (!dialog)
        return;
    // The dialog's own default, kept while focus is in a field, and given
    // back when a focused push button lets it go.
    if (primary)
        primary->setDefault(true);
    new EnterHook(dialog, primary);
}

void enterPressesNothing(QDialog* dialog, QAbstractButton* safe) {
    if (!dialog)
        return;
    if (safe)
        new SafeHook(dialog, safe);
    // A button that is not auto-default never becomes the default one by
    // taking focus, and Enter on it goes on to the dialog, which has no
    // default to press.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

} // namespace DialogKeys
