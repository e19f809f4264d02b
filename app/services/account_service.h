#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

// The cloud answered a request and refused it: message() is the service's
// own text, which the account screens show as it is in their red bars.
// Anything else a service call throws (no answer, an answer that could not
// be read) is some other std::exception, for which the screens have a
// fixed text of their own. what() is the client's text of the refusal.
class ServiceRefusal : public std::runtime_error {
public:
    ServiceRefusal(const QString& message, int statusCode, const char* whatText);

    const QString& message() const { return m_message; }
    // HTTP status of the refusal.
    int statusCode() const { return m_statusCode; }

private:
    QString m_message;
    int m_statusCode;
};

// What happened to the session, as the start gate follows it.
enum class AccountEvent { initialSession, signedIn, signedOut, tokenRefreshed, userUpdated, passwordRecovery };

// The account calls of the screens, over the app's backend client. The
// requests throw ServiceRefusal for an authentication request the service
// refused, and what the client throws for anything else (no answer, no
// client made yet).
class AccountService {
public:
    AccountService() = delete;

    // Whether the app's backend client exists (made at start-up).
    static bool isAvailable();
    // The signed-in user's id; none while signed out or without a client.
    static std::optional<QString> currentUserId();
    // The signed-in user's e-mail; empty while signed out.
    static QString currentEmail();
    static bool hasSession();
    // Whether the signed-in user has a Google identity; none while signed
    // out or while the session does not list the identities.
    static std::optional<bool> isGoogleLinked();

    // `handler` gets the latest event at once (when one was raised), then
    // every later one, always from the event loop, until `context` is
    // destroyed. Does nothing without a client.
    static void subscribe(QObject* context, std::function<void(AccountEvent)> handler);

    // Password sign-in; raises signedIn.
    static QCoro::Task<void> signIn(QString email, QString password);
    // Creates the account (signed in at once when the service allows it).
    static QCoro::Task<void> signUp(QString email, QString password);
    // The password-recovery mail, whose link comes back to `redirectTo`.
    static QCoro::Task<void> sendRecoveryMail(QString email, QString redirectTo);
    // The app's return links, as the backend client is set up to take
    // them: the sign-in's (Google) and the password recovery's.
    static QString signInReturnLink();
    static QString recoveryReturnLink();
    // Opens Google's sign-in in the browser; ends once the browser was
    // asked. The return link to `redirectTo` completes the sign-in.
    static QCoro::Task<void> signInWithGoogle(QString redirectTo);
    // Linking a Google account is the same request, made while signed in.
    static QCoro::Task<void> linkGoogle(QString redirectTo);
    // The signed-in user's new password; raises userUpdated.
    static QCoro::Task<void> changePassword(QString password);
    // Ends the session here at once, whether or not the service answers.
    // Nothing happens without a client.
    static QCoro::Task<void> signOut();
};
