/*
 * Opens a warning box with open(), not exec(), and suspends the coroutine until the box finishes.
 * The click handler records whether the destructive button was clicked; the finished handler reads
 * that, schedules the box for deletion and emits it through a helper the coroutine awaits. The two
 * public functions differ only in text and button.
 */
#include "widgets/unsent_changes_dialog.h"

#include "widgets/dialog_keys.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <qcoro/qcorosignal.h>

namespace {

// The teacher's answer, as a signal a coroutine can await.
class DiscardAnswer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void answered(bool discard);
};

QCoro::Task<bool> ask(QWidget* context, QString text, QString goOn) {
    // A null context answers false without showing anything.
    if (!context)
        co_return false;
    auto* box = new QMessageBox(QMessageBox::Warning, UnsentChangesTexts::title, text, QMessageBox::NoButton,
                                context->window());
    box->setObjectName(QStringLiteral("unsentChangesDialog"));
    QPushButton* stay = box->addButton(UnsentChangesTexts::stay, QMessageBox::RejectRole);
    QPushButton* leave = box->addButton(goOn, QMessageBox::DestructiveRole);
    // Going on loses changes: Enter answers nothing, Escape stays.
    DialogKeys::enterPressesNothing(box, stay);
    box->setEscapeButton(stay);
    // A child of the box, so it goes when the box is deleted.
    auto* answer = new DiscardAnswer(box);
    QObject::connect(box, &QMessageBox::buttonClicked, answer, [answer, leave](QAbstractButton* button) {
        // Kept as a property; a close without a click leaves it unset, which reads as false.
        answer->setProperty("discard", button == leave);
    });
    QObject::connect(box, &QDialog::finished, answer, [answer, box](int) {
        const bool discard = answer->property("discard").toBool();
        // deleteLater, because the box is still inside its own finished signal; the emit after it
        // runs before the deletion.
        box->deleteLater();
        emit answer->answered(discard);
    });
    box->open();
    const bool discard = co_await qCoro(answer, &DiscardAnswer::answered);
    co_return bool(discard);
}

} // namespace

QCoro::Task<bool> askDiscardUnsentChanges(QWidget* context) {
    auto task = ask(context, UnsentChangesTexts::text, UnsentChangesTexts::signOutAnyway);
    co_return co_await std::move(task);
}

QCoro::Task<bool> askLinkDespiteUnsentChanges(QWidget* context) {
    auto task = ask(context, UnsentChangesTexts::linkText, UnsentChangesTexts::linkAnyway);
    co_return co_await std::move(task);
}

#include "unsent_changes_dialog.moc"
