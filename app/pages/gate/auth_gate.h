#pragma once

#include "services/account_service.h"
#include "services/profile_check.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

// The home screen and the target of every restart. It follows the
// authentication events and shows exactly one of: the
// new-password screen, the sign-in screen, a waiting screen while it looks
// the teacher's profile up, the profile setup or the dashboard.
//
// The local record is tied to one account (ProfileCheck::claimLocalRecord):
// when a session of another account arrives, the record is wiped, without
// an upload, before any screen shows it.
class AuthGate : public QWidget {
    Q_OBJECT
public:
    enum class Screen { none, updatePassword, login, waiting, profileSetup, dashboard };

    explicit AuthGate(QWidget* parent = nullptr);
    ~AuthGate() override;

    Screen screen() const { return m_screen; }
    QWidget* currentScreen() const { return m_current; }
    bool isChecking() const { return m_isChecking; }
    std::optional<ProfileStatus> profileStatus() const { return m_profileStatus; }
    bool isPasswordRecovery() const { return m_isPasswordRecovery; }
    // Profile checks this gate started (one per lookup).
    int checksStarted() const { return m_checksStarted; }

signals:
    void screenChanged(AuthGate::Screen screen);

private:
    void onAccountEvent(AccountEvent event);
    // Runs the wipe of claimLocalRecord for the current session; forgets
    // what this gate knew of the previous account when it wiped.
    void claimFor(const QString& userId);
    void startCheck(const QString& userId);
    QCoro::Task<void> checkProfile(QString userId);
    void rebuild();
    Screen chooseScreen() const;
    QWidget* makeScreen(Screen screen);

    bool m_isChecking = false;
    std::optional<ProfileStatus> m_profileStatus;
    bool m_isPasswordRecovery = false;
    // Changes whenever what the gate knew no longer holds, so the outcome of
    // a check started before is dropped.
    quint64 m_generation = 0;
    int m_checksStarted = 0;

    Screen m_screen = Screen::none;
    QPointer<QWidget> m_current;
    QVBoxLayout* m_layout;
};
