#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <stdexcept>

namespace plumaris::supabase {

// Every failure of the client derives from SupabaseException. Callers tell
// the two kinds the screens care about apart by type:
//  - NetworkException: no answer came back (no connection, timeout); the
//    service said nothing, so there is no message of its own to show;
//  - AuthException / PostgrestException / StorageException: the service
//    answered and refused; message() is the service's own text.
// A plain SupabaseException is anything else (an answer the client could
// not read, a call made in the wrong state).
class SupabaseException : public std::runtime_error {
public:
    explicit SupabaseException(const QString& message, int statusCode = 0);
    SupabaseException(const QString& message, int statusCode, const QString& whatText);

    const QString& message() const { return m_message; }
    // HTTP status of the answer; 0 when there was none.
    int statusCode() const { return m_statusCode; }

private:
    QString m_message;
    int m_statusCode;
};

class NetworkException : public SupabaseException {
public:
    NetworkException(const QString& message, QNetworkReply::NetworkError error, bool timedOut);

    QNetworkReply::NetworkError networkError() const { return m_error; }
    bool timedOut() const { return m_timedOut; }

private:
    QNetworkReply::NetworkError m_error;
    bool m_timedOut;
};

class AuthException : public SupabaseException {
public:
    AuthException(const QString& message, int statusCode, const QString& errorCode = {});

    // The service's machine-readable code ("invalid_credentials"), when given.
    const QString& errorCode() const { return m_errorCode; }

    // Built from an error answer of the auth service.
    static AuthException fromResponse(int statusCode, const QByteArray& body);

private:
    QString m_errorCode;
};

class PostgrestException : public SupabaseException {
public:
    PostgrestException(const QString& message, int statusCode, const QString& code,
                       const QString& details = {}, const QString& hint = {});

    // The database's code: "42501" for a row the access rules refuse,
    // "23505" for a duplicate key, "PGRST116" for a wrong number of rows.
    // what() carries it as well, so a caller that only has the text of the
    // error can still look for it.
    const QString& code() const { return m_code; }
    const QString& details() const { return m_details; }
    const QString& hint() const { return m_hint; }

    static PostgrestException fromResponse(int statusCode, const QByteArray& body);

private:
    QString m_code;
    QString m_details;
    QString m_hint;
};

class StorageException : public SupabaseException {
public:
    StorageException(const QString& message, int statusCode, const QString& error = {});

    // The storage service's short error name ("not_found", "Duplicate").
    const QString& error() const { return m_error; }

    static StorageException fromResponse(int statusCode, const QByteArray& body);

private:
    QString m_error;
};

} // namespace plumaris::supabase
