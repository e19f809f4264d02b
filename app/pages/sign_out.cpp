#include "sign_out.h"

#include "pages/auth_gate.h"
#include "services/preferences_service.h"
#include "services/sync_service.h"
#include "supabase/supabase_client.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <qcoro/qcorosignal.h>

namespace {

// The teacher's answer to the question, as a signal a coroutine can await.
class DiscardAnswer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void answered(bool discard);
};

// Asks whether to discard what has not been uploaded; true to sign out.
QCoro::Task<bool> confirmDiscard(QWidget* context) {
    auto* box = new QMessageBox(QMessageBox::Warning, SignOutTexts::unsentTitle, SignOutTexts::unsentText,
                                QMessageBox::NoButton, context->window());
    box->setObjectName(QStringLiteral("unsentChangesDialog"));
    QPushButton* stay = box->addButton(SignOutTexts::stay, QMessageBox::RejectRole);
    QPushButton* leave = box->addButton(SignOutTexts::signOutAnyway, QMessageBox::DestructiveRole);
    box->setDefaultButton(stay);
    box->setEscapeButton(stay);
    auto* answer = new DiscardAnswer(box);
    QObject::connect(box, &QMessageBox::buttonClicked, answer, [answer, leave](QAbstractButton* button) {
        answer->setProperty("discard", button == leave);
    });
    QObject::connect(box, &QDialog::finished, answer, [answer, box](int) {
        const bool discard = answer->property("discard").toBool();
        box->deleteLater();
        emit answer->answered(discard);
    });
    box->open();
    const bool discard = co_await qCoro(answer, &DiscardAnswer::answered);
    co_return bool(discard);
}

} // namespace

QCoro::Task<bool> signOutSafely(QWidget* context) {
    QPointer<QWidget> guard(context);
    // A download still writing keys would bring the record back after the
    // wipe, and an upload would send it under the ending session.
    co_await SyncService::waitUntilIdle();
    if (SyncService::hasUnsentChanges()) {
        const bool uploaded = co_await SyncService::uploadLocalData();
        if (!guard)
            co_return false;
        if (!uploaded || SyncService::hasUnsentChanges()) {
            const bool discard = co_await confirmDiscard(guard);
            if (!discard || !guard)
                co_return false;
            co_await SyncService::waitUntilIdle();
        }
    }
    if (!guard)
        co_return false;
    PreferencesService::clearAllUserData();
    // Ends the session here at once, whether or not the service answers.
    if (plumaris::supabase::Supabase::isInitialized())
        co_await plumaris::supabase::Supabase::client().auth().signOut();
    if (guard)
        AuthGate::restart(guard);
    co_return true;
}

#include "sign_out.moc"
