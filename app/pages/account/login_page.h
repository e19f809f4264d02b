#pragma once

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class BusyButton;
class Card;
class LoginHeroPanel;
class OutlinedTextField;
class QLabel;
class QPushButton;

// The screen the start gate shows while nobody is signed in: one card for
// signing in, creating an account and asking for a password-reset mail,
// beside a decorative panel. It never navigates: a successful sign-in
// raises the client's sign-in event and the gate takes over.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    enum class Mode { signIn, signUp, reset };

    static constexpr int cardMaxWidth = 420;
    static constexpr int cardAnimationMs = 800;
    static constexpr int cardSlideOffset = 40;

    explicit LoginPage(QWidget* parent = nullptr);
    ~LoginPage() override;

    bool isLoading() const { return m_isLoading; }
    bool isLogin() const { return m_isLogin; }
    bool isResetMode() const { return m_isResetMode; }
    bool obscurePassword() const;
    Mode mode() const;

    OutlinedTextField* emailField() const { return m_email; }
    OutlinedTextField* passwordField() const { return m_password; }
    BusyButton* mainButton() const { return m_main; }
    QPushButton* googleButton() const { return m_google; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildCard(Card* card);
    void updateMode();
    void setLoading(bool loading);
    void switchMode();
    void enterResetMode();
    void onMainButton();
    void onEmailSubmitted();
    void onPasswordSubmitted();

    QCoro::Task<void> signIn();
    QCoro::Task<void> signUp();
    QCoro::Task<void> resetPassword();
    QCoro::Task<void> signInWithGoogle();
    void showError(const QString& message);
    void showSuccess(const QString& message);

    bool m_isLoading = false;
    bool m_isLogin = true;
    bool m_isResetMode = false;
    bool m_animatedIn = false;

    LoginHeroPanel* m_hero = nullptr;
    Card* m_card = nullptr;
    QWidget* m_cardWrapper = nullptr;
    QWidget* m_passwordBlock = nullptr;
    QWidget* m_forgotBlock = nullptr;
    QWidget* m_socialBlock = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    OutlinedTextField* m_email = nullptr;
    OutlinedTextField* m_password = nullptr;
    QPushButton* m_forgot = nullptr;
    BusyButton* m_main = nullptr;
    QLabel* m_question = nullptr;
    QPushButton* m_switch = nullptr;
    QWidget* m_divider = nullptr;
    QPushButton* m_google = nullptr;
};
