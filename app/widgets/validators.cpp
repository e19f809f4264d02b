/*
 * Builds validators as lambdas that capture their message and return it on failure or an empty
 * text on success; firstFailure runs a list in order and stops at the first message. isAbsent
 * treats an invalid or null QVariant as no value, and textOf turns that into an empty text.
 */
#include "validators.h"

#include <QRegularExpression>

namespace {
bool isAbsent(const QVariant& value) {
    return !value.isValid() || value.isNull();
}
QString textOf(const QVariant& value) {
    return isAbsent(value) ? QString() : value.toString();
}
} // namespace

namespace Validators {

Validator required(const QString& message) {
    return [message](const QVariant& value) {
        if (isAbsent(value))
            return message;
        // The blank rule applies only to string values; any other present value passes.
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return message;
        return QString();
    };
}

Validator notEmpty(const QString& message) {
    return [message](const QVariant& value) {
        if (isAbsent(value))
            return message;
        if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
            return message;
        return QString();
    };
}

Validator minLength(int length, const QString& message) {
    return [length, message](const QVariant& value) {
        const QString text = textOf(value);
        // Blank text fails before length is counted: with length 3, "ab" and "   " fail, "abc"
        // passes.
        return text.trimmed().isEmpty() || text.size() < length ? message : QString();
    };
}

Validator maxLength(int length, const QString& message) {
    return [length, message](const QVariant& value) {
        const QString text = textOf(value);
        return text.trimmed().isEmpty() || text.size() > length ? message : QString();
    };
}

Validator email(const QString& message) {
    return [message](const QVariant& value) {
        const QString text = textOf(value).trimmed();
        if (text.isEmpty())
            return QString();
        static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s.]+(\\.[^@\\s.]+)+$"));
        return pattern.match(text).hasMatch() ? QString() : message;
    };
}

Validator custom(std::function<bool(const QString&)> passes, const QString& message) {
    return [passes = std::move(passes), message](const QVariant& value) {
        // An empty passes function fails every value.
        return passes && passes(textOf(value)) ? QString() : message;
    };
}

QString firstFailure(const QList<Validator>& validators, const QVariant& value) {
    for (const auto& v : validators) {
        // Empty validators in the list are skipped.
        if (!v)
            continue;
        const QString message = v(value);
        if (!message.isEmpty())
            return message;
    }
    return {};
}

} // namespace Validators
