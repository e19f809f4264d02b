#pragma once

#include <QString>

#include <stdexcept>

// A JSON object that does not read as the record it should be: a missing or
// mistyped field, or a date text that does not parse.
class RecordFormatError : public std::runtime_error {
public:
    explicit RecordFormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
};
