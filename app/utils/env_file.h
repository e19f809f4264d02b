#pragma once

#include <QHash>
#include <QString>

#include <stdexcept>

// The deployment settings that ship beside the app as ".env": lines of
// key=value. Blank lines and lines starting with '#' are skipped; a leading
// "export " and quotes around the value are dropped.
class EnvFileError : public std::runtime_error {
public:
    explicit EnvFileError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

struct BackendSettings {
    QString url;     // SUPABASE_URL
    QString anonKey; // SUPABASE_ANON_KEY
};

namespace EnvFile {

// "<application folder>/assets/.env", or PLUMARIS_ENV_FILE when it is set.
QString defaultPath();

QHash<QString, QString> parse(const QString& text);

// Reads the backend address and public key from `path`. Throws
// EnvFileError naming the file when it is missing, unreadable or empty,
// and naming the key when SUPABASE_URL or SUPABASE_ANON_KEY is missing or
// has no value.
BackendSettings readBackendSettings(const QString& path);

} // namespace EnvFile
