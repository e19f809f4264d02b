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

// The .env that ships with the program in `applicationDir`: a macOS
// bundle's "Contents/Resources/assets/.env" (the program is in
// Contents/MacOS), else "assets/.env" beside the program (a build or a
// Linux install). When neither exists, the one beside the program, so an
// error names where it belongs.
QString locate(const QString& applicationDir);

// PLUMARIS_ENV_FILE when it is set, else locate(the program's folder).
QString defaultPath();

QHash<QString, QString> parse(const QString& text);

// The settings in the file at `path` (empty: defaultPath()); none when it
// cannot be read. For optional settings: the backend's are read strictly
// by readBackendSettings.
QHash<QString, QString> readValues(const QString& path = QString());

// Reads the backend address and public key from `path`. Throws
// EnvFileError naming the file when it is missing, unreadable or empty,
// and naming the key when SUPABASE_URL or SUPABASE_ANON_KEY is missing or
// has no value.
BackendSettings readBackendSettings(const QString& path);

} // namespace EnvFile
