#pragma once

#include "engine_export.h"

#include <QByteArray>
#include <QCborValue>
#include <QString>

namespace plumaris::engine {

// The one message encoding every channel uses. Values are CBOR items:
// null, bool, integer, real, text, bytes, list (array) and map. Encoded
// values are copied across, so neither side can hold a reference into the
// other.
class PLUMARIS_ENGINE_EXPORT StandardCodec {
public:
    static QByteArray encode(const QCborValue& value);
    // Empty input decodes to null. Malformed input sets *ok to false and
    // yields an undefined value instead of throwing.
    static QCborValue decode(const QByteArray& bytes, bool* ok = nullptr);
};

struct PLUMARIS_ENGINE_EXPORT MethodCall {
    QString method;
    QCborValue arguments;

    QByteArray encode() const;
    static bool decode(const QByteArray& bytes, MethodCall* out);
};

// What a method call comes back with. `notImplemented` is the answer of a
// host that has no such method; `channelMissing` that of a channel nobody
// registered. Both count as failures to the caller.
struct PLUMARIS_ENGINE_EXPORT MethodResult {
    enum class Kind { success, error, notImplemented };

    Kind kind = Kind::success;
    QCborValue value;
    QString code;
    QString message;
    QCborValue details;

    bool ok() const { return kind == Kind::success; }
    // "code: message", for logs and exceptions.
    QString describe() const;

    static MethodResult success(const QCborValue& value = QCborValue(QCborValue::Null));
    static MethodResult failure(const QString& code, const QString& message,
                                const QCborValue& details = QCborValue(QCborValue::Null));
    static MethodResult notImplementedResult(const QString& method);

    // Envelopes on the wire: [0, value] for success, [1, code, message,
    // details] for an error, and an empty message for not-implemented.
    QByteArray encodeEnvelope() const;
    static MethodResult decodeEnvelope(const QByteArray& bytes, const QString& method);
};

} // namespace plumaris::engine
