/*
 * Turns error answers of the auth, table and storage services into typed exceptions. Each
 * fromResponse parses the body, and a body that is not a JSON object goes to fallbackMessage.
 * Otherwise the message is the first non-empty value among that service's keys, then its code or
 * error name, then fallbackMessage. what() equals the message, except for PostgrestException,
 * which appends the code.
 */
#include "supabase/supabase_errors.h"

#include "supabase/json_util.h"

namespace plumaris::supabase {

namespace {

// Text of an error answer that is not JSON: short bodies are shown as they
// are, anything else (an HTML error page) becomes the status alone.
QString fallbackMessage(int statusCode, const QByteArray& body) {
    // For example, status 502 with body "Bad gateway" gives "Bad gateway", while an empty body,
    // one over 200 characters or one starting with '<' gives "Error HTTP 502".
    const QString text = QString::fromUtf8(body).trimmed();
    if (!text.isEmpty() && text.size() <= 200 && !text.startsWith(QLatin1Char('<')))
        return text;
    return QStringLiteral("Error HTTP %1").arg(statusCode);
}

QString firstText(const Json& object, std::initializer_list<const char*> keys) {
    // Keys are tried in the given order, so the caller's list decides which field wins; an empty
    // result means none of the keys had text.
    for (const char* key : keys) {
        const QString v = textOf(object, key);
        if (!v.isEmpty())
            return v;
    }
    return {};
}

} // namespace

SupabaseException::SupabaseException(const QString& message, int statusCode)
    : SupabaseException(message, statusCode, message) {}

SupabaseException::SupabaseException(const QString& message, int statusCode, const QString& whatText)
    : std::runtime_error(whatText.toStdString())
    , m_message(message)
    , m_statusCode(statusCode) {}

NetworkException::NetworkException(const QString& message, QNetworkReply::NetworkError error, bool timedOut)
    : SupabaseException(message, 0)
    , m_error(error)
    , m_timedOut(timedOut) {}

AuthException::AuthException(const QString& message, int statusCode, const QString& errorCode)
    : SupabaseException(message, statusCode)
    , m_errorCode(errorCode) {}

AuthException AuthException::fromResponse(int statusCode, const QByteArray& body) {
    const auto json = parseJson(body);
    if (!json || !json->is_object())
        return AuthException(fallbackMessage(statusCode, body), statusCode);
    // The auth service has answered in more than one shape over time:
    // {"code", "error_code", "msg"}, {"error", "error_description"} and
    // {"message"}.
    QString message = firstText(*json, {"msg", "message", "error_description"});
    const QString code = firstText(*json, {"error_code", "error"});
    if (message.isEmpty())
        message = code.isEmpty() ? fallbackMessage(statusCode, body) : code;
    return AuthException(message, statusCode, code);
}

// For example, message "permission denied" with code "42501" gives what() "permission denied
// (code: 42501)", while message() stays "permission denied".
PostgrestException::PostgrestException(const QString& message, int statusCode, const QString& code,
                                       const QString& details, const QString& hint)
    : SupabaseException(message, statusCode,
                        code.isEmpty() ? message
                                       : message + QStringLiteral(" (code: ") + code + QLatin1Char(')'))
    , m_code(code)
    , m_details(details)
    , m_hint(hint) {}

PostgrestException PostgrestException::fromResponse(int statusCode, const QByteArray& body) {
    const auto json = parseJson(body);
    if (!json || !json->is_object())
        return PostgrestException(fallbackMessage(statusCode, body), statusCode, {});
    // Unlike the auth case, "error" here only supplies the message; the code comes from "code"
    // alone.
    QString message = firstText(*json, {"message", "msg", "error"});
    if (message.isEmpty())
        message = fallbackMessage(statusCode, body);
    return PostgrestException(message, statusCode, textOf(*json, "code"), textOf(*json, "details"),
                              textOf(*json, "hint"));
}

StorageException::StorageException(const QString& message, int statusCode, const QString& error)
    : SupabaseException(message, statusCode)
    , m_error(error) {}

StorageException StorageException::fromResponse(int statusCode, const QByteArray& body) {
    const auto json = parseJson(body);
    if (!json || !json->is_object())
        return StorageException(fallbackMessage(statusCode, body), statusCode);
    QString message = firstText(*json, {"message", "msg"});
    const QString error = textOf(*json, "error");
    // When the answer carries only an error name, such as {"error":"not_found"}, that name is also
    // the message.
    if (message.isEmpty())
        message = error.isEmpty() ? fallbackMessage(statusCode, body) : error;
    return StorageException(message, statusCode, error);
}

} // namespace plumaris::supabase
