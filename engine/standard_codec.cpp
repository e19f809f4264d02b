/*
 * Encodes values as CBOR, frames method calls as [method, arguments] and results as tagged arrays,
 * and decodes both without throwing. Malformed bytes come back as false or as a malformed-reply
 * failure. An empty reply is reserved to mean not-implemented: encodeEnvelope emits it for that
 * kind, and decodeEnvelope maps it back using the method name.
 */
#include "standard_codec.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>

namespace plumaris::engine {

QByteArray StandardCodec::encode(const QCborValue& value) { return value.toCbor(); }

QCborValue StandardCodec::decode(const QByteArray& bytes, bool* ok) {
    if (ok)
        *ok = true;
    // Empty input short-circuits to null with *ok left true.
    if (bytes.isEmpty())
        return QCborValue(QCborValue::Null);
    QCborParserError error;
    QCborValue value = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError) {
        if (ok)
            *ok = false;
        return QCborValue(QCborValue::Undefined);
    }
    return value;
}

QByteArray MethodCall::encode() const {
    QCborArray array;
    array.append(method);
    array.append(arguments);
    return StandardCodec::encode(array);
}

bool MethodCall::decode(const QByteArray& bytes, MethodCall* out) {
    bool ok = false;
    const QCborValue value = StandardCodec::decode(bytes, &ok);
    if (!ok || !value.isArray())
        return false;
    const QCborArray array = value.toArray();
    // Exactly two elements with a text method name; the arguments may be any CBOR value, null
    // included.
    if (array.size() != 2 || !array.at(0).isString())
        return false;
    out->method = array.at(0).toString();
    out->arguments = array.at(1);
    return true;
}

QString MethodResult::describe() const {
    switch (kind) {
    case Kind::success:
        return QStringLiteral("ok");
    case Kind::notImplemented:
        return QStringLiteral("not-implemented: ") + message;
    case Kind::error:
        break;
    }
    // The error kind falls through to the shared form, e.g. code "malformed-call" with message
    // "Unreadable method call" gives "malformed-call: Unreadable method call".
    return code + QStringLiteral(": ") + message;
}

MethodResult MethodResult::success(const QCborValue& value) {
    MethodResult r;
    r.kind = Kind::success;
    r.value = value;
    return r;
}

MethodResult MethodResult::failure(const QString& code, const QString& message, const QCborValue& details) {
    MethodResult r;
    r.kind = Kind::error;
    r.code = code;
    r.message = message;
    r.details = details;
    return r;
}

MethodResult MethodResult::notImplementedResult(const QString& method) {
    MethodResult r;
    r.kind = Kind::notImplemented;
    r.code = QStringLiteral("not-implemented");
    r.message = QStringLiteral("No implementation found for method ") + method;
    return r;
}

QByteArray MethodResult::encodeEnvelope() const {
    QCborArray array;
    switch (kind) {
    case Kind::notImplemented:
        return {};
    case Kind::success:
        // Tag 0 marks success; decodeEnvelope accepts it only with exactly two elements.
        array.append(0);
        array.append(value);
        break;
    case Kind::error:
        array.append(1);
        array.append(code);
        array.append(message);
        array.append(details);
        break;
    }
    return StandardCodec::encode(array);
}

MethodResult MethodResult::decodeEnvelope(const QByteArray& bytes, const QString& method) {
    if (bytes.isEmpty())
        return notImplementedResult(method);
    bool ok = false;
    const QCborValue value = StandardCodec::decode(bytes, &ok);
    // toArray() on a non-array yields an empty array, so the checks below that use it are harmless
    // before isArray() is confirmed.
    const QCborArray array = value.toArray();
    if (!ok || !value.isArray() || array.isEmpty() || !array.at(0).isInteger())
        return failure(QStringLiteral("malformed-reply"), QStringLiteral("Unreadable reply to ") + method);
    if (array.at(0).toInteger() == 0 && array.size() == 2)
        return success(array.at(1));
    if (array.at(0).toInteger() == 1 && array.size() == 4)
        return failure(array.at(1).toString(), array.at(2).toString(), array.at(3));
    // A known tag with the wrong length, e.g. [1, code, message] with three elements, or any other
    // tag, is unreadable.
    return failure(QStringLiteral("malformed-reply"), QStringLiteral("Unreadable reply to ") + method);
}

} // namespace plumaris::engine
