#pragma once

#include <QString>

#include <stdexcept>

// A repository could not read the list it keeps, or refused to change a
// stored text it could not read.
class RepositoryError : public std::runtime_error {
public:
    explicit RepositoryError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};
