#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class BusyButton;
class OutlinedTextField;
class QPushButton;

// Shown by the start gate after a password-recovery link: the teacher types
// a new password, or cancels, which signs out. `onDone` runs after the
// password was changed or after cancelling.
class UpdatePasswordPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumPasswordLength = 6;
    static constexpr int cardMaxWidth = 420;

    explicit UpdatePasswordPage(std::function<void()> onDone, QWidget* parent = nullptr);
    ~UpdatePasswordPage() override;

    bool isLoading() const { return m_isLoading; }
    bool obscurePassword() const;
    OutlinedTextField* passwordField() const { return m_password; }
    BusyButton* updateButton() const { return m_update; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void setLoading(bool loading);
    QCoro::Task<void> updatePassword();
    QCoro::Task<void> cancel();

    std::function<void()> m_onDone;
    bool m_isLoading = false;
    bool m_isCancelling = false;
    OutlinedTextField* m_password = nullptr;
    BusyButton* m_update = nullptr;
    QPushButton* m_cancel = nullptr;
};
