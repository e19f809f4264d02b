/*
 * Decides which top-level screen to show (new password, sign in, waiting, profile setup or
 * dashboard) from account events and the teacher profile check, and swaps a single child widget
 * when that choice changes. The generation counter belongs to one check; signing out or a wiped
 * local record bumps it, so a check that finishes late is dropped. m_isChecking and
 * m_profileStatus tell chooseScreen() whether a check is running or done, and every change ends in
 * rebuild().
 */
#include "auth_gate.h"

#include "pages/routes.h"
#include "providers/app_stores.h"
#include "providers/centro_trabajo_provider.h"
#include "providers/grupo_provider.h"
#include "services/profile_service.h"
#include "services/sync_service.h"
#include "utils/detached.h"
#include "widgets/navigator.h"

#include <QDebug>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

// Started detached; the upload's result is not looked at.
QCoro::Task<void> uploadWithoutLooking() {
    co_await SyncService::uploadLocalData();
}

} // namespace

AuthGate::AuthGate(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AuthGate"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // With an account already signed in at start, the local record is claimed before the check, so
    // the check sees the right data.
    if (AccountService::isAvailable()) {
        AccountService::subscribe(this, [this](AccountEvent event) { onAccountEvent(event); });
        if (const auto userId = AccountService::currentUserId()) {
            claimFor(*userId);
            startCheck(*userId);
        }
    }
    rebuild();
}

AuthGate::~AuthGate() = default;

// claimLocalRecord() returns true when it cleared local data. If it throws, the gate's state is
// left as it was.
void AuthGate::claimFor(const QString& userId) {
    bool wiped = false;
    try {
        wiped = ProfileCheck::claimLocalRecord(userId);
    } catch (const std::exception& e) {
        qCritical().noquote() << "The local record could not be tied to the account:" << e.what();
        return;
    }
    if (!wiped)
        return;
    // What this gate knew belonged to the other account.
    ++m_generation;
    m_isChecking = false;
    m_profileStatus.reset();
    // Pages pushed on top of the gate show the other account's data, so the stack goes back to the
    // gate, but only when the gate is the first page.
    if (Navigator* navigator = Navigator::of(this); navigator && navigator->pageAt(0) == this)
        navigator->popToFirst();
    if (AppStores::hasCurrent()) {
        try {
            AppStores::current().centros().loadCentros();
            AppStores::current().grupos().loadAllGrupos();
        } catch (const std::exception& e) {
            qCritical().noquote() << "The stores could not be reloaded after clearing the record:" << e.what();
        }
    }
}

void AuthGate::onAccountEvent(AccountEvent event) {
    const auto userId = AccountService::currentUserId();
    if (userId)
        claimFor(*userId);
    // Recovery wins over every other screen until the new-password screen clears the flag.
    if (event == AccountEvent::passwordRecovery) {
        m_isPasswordRecovery = true;
        rebuild();
        return;
    }
    if (userId) {
        // A check runs at most once per sign-in; a later event with a result or a running check
        // only redraws.
        if (!m_profileStatus && !m_isChecking)
            startCheck(*userId);
        else
            rebuild();
        return;
    }
    // No signed-in user: any running check is invalidated and the login screen follows.
    ++m_generation;
    m_profileStatus.reset();
    m_isChecking = false;
    rebuild();
}

void AuthGate::startCheck(const QString& userId) {
    ++m_checksStarted;
    startDetached(checkProfile(userId), "The profile check");
}

QCoro::Task<void> AuthGate::checkProfile(QString userId) {
    QPointer<AuthGate> self(this);
    // The generation at start; if it changed during the awaits, the result belongs to an earlier
    // account and is dropped.
    const quint64 generation = m_generation;
    m_isChecking = true;
    // rebuild() here shows the waiting screen while the check runs.
    rebuild();
    // A profile edit kept on this machine goes first, so the refresh below
    // reads it back instead of the older row.
    auto send = ProfileService::sendUnsentEdit();
    co_await std::move(send);
    auto check = checkTeacherProfile(userId);
    const ProfileStatus status = co_await std::move(check);
    if (!self || self->m_generation != generation)
        co_return;
    if (status == ProfileStatus::profileReady)
        startDetached(uploadWithoutLooking(), "The upload after sign-in");
    self->m_profileStatus = status;
    self->m_isChecking = false;
    self->rebuild();
}

// The order is the priority: recovery, then sign-in, then waiting, and only a finished check
// chooses between setup and dashboard.
AuthGate::Screen AuthGate::chooseScreen() const {
    if (m_isPasswordRecovery)
        return Screen::updatePassword;
    if (!AccountService::currentUserId())
        return Screen::login;
    if (m_isChecking || !m_profileStatus)
        return Screen::waiting;
    return *m_profileStatus == ProfileStatus::needsProfile ? Screen::profileSetup : Screen::dashboard;
}

QWidget* AuthGate::makeScreen(Screen screen) {
    switch (screen) {
    case Screen::updatePassword: {
        QPointer<AuthGate> self(this);
        return Routes::makeNewPasswordScreen([self] {
            if (!self)
                return;
            self->m_isPasswordRecovery = false;
            // Later on the event loop: the new-password screen is still
            // running the code that called this.
            QTimer::singleShot(0, self.data(), [self] {
                if (self)
                    self->rebuild();
            });
        });
    }
    case Screen::login:
        return Routes::makeSignInScreen();
    case Screen::waiting:
        return Routes::makeWaitingScreen();
    case Screen::profileSetup:
        return Routes::makeProfileSetupScreen();
    case Screen::dashboard:
        return Routes::makeDashboardScreen();
    case Screen::none:
        break;
    }
    return nullptr;
}

void AuthGate::rebuild() {
    const Screen wanted = chooseScreen();
    // Same screen with a widget already present: nothing is rebuilt, so repeated calls are cheap.
    if (wanted == m_screen && m_current)
        return;
    if (m_current) {
        QWidget* old = m_current;
        m_layout->removeWidget(old);
        old->hide();
        // deleteLater, not delete, because the old screen may be running the code that led here.
        old->deleteLater();
    }
    m_screen = wanted;
    m_current = makeScreen(wanted);
    if (m_current) {
        m_layout->addWidget(m_current);
        m_current->show();
    }
    emit screenChanged(wanted);
}
