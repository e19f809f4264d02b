#pragma once

#include <QString>

#include <exception>

namespace ErrorText {

// What a caught failure says, for a log line: an exception's own message,
// or "error desconocido" for anything else thrown.
QString describe(const std::exception_ptr& failure);

} // namespace ErrorText
