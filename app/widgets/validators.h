#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

// A check of a form field's value: the message to show under the field, or
// an empty text when the value passes. Text fields pass their text, drop-
// downs the chosen value (invalid when none).
using Validator = std::function<QString(const QVariant& value)>;

namespace Validators {

// Fails on no value and on a text that is empty after trimming blanks.
Validator required(const QString& message);
// Fails only on no value or the empty text; blanks count as filled.
Validator notEmpty(const QString& message);
// Length in code units of the text as typed (blanks included). Both also
// fail on no value or a blank text; put them after a required check, which
// reports that case first.
Validator minLength(int length, const QString& message);
Validator maxLength(int length, const QString& message);
// Passes an empty value (combine with required); otherwise wants
// something@domain.tld without blanks.
Validator email(const QString& message);
// Fails when `passes` says false for the value's text.
Validator custom(std::function<bool(const QString&)> passes, const QString& message);

// The message of the first validator that fails, else an empty text.
QString firstFailure(const QList<Validator>& validators, const QVariant& value);

} // namespace Validators
