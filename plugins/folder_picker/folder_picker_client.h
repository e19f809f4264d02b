#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace plumaris::engine {
class BinaryMessenger;
}

namespace plumaris::plugins {

class FolderPickerError : public std::runtime_error {
public:
    FolderPickerError(QString code, const QString& message)
        : std::runtime_error(message.toStdString())
        , m_code(std::move(code)) {}
    const QString& code() const { return m_code; }

private:
    QString m_code;
};

// Client half of the folder picker. A small value; the messenger must
// outlive the calls in flight.
class FolderPickerClient {
public:
    explicit FolderPickerClient(engine::BinaryMessenger* messenger)
        : m_messenger(messenger) {}

    // The folder the teacher chose, or nullopt when they cancelled. Throws
    // FolderPickerError when the dialog cannot be shown.
    QCoro::Task<std::optional<QString>> getDirectoryPath(QString initialDirectory = {},
                                                         QString title = {}) const;

private:
    engine::BinaryMessenger* m_messenger;
};

} // namespace plumaris::plugins
