/*
 * Finds, reads and parses the key=value file that configures the app. parse does the line handling
 * for both readers. readValues is lenient and answers with no values when the file cannot be
 * opened. readBackendSettings checks existence, readability and content in turn, then requires the
 * two backend keys through required.
 */
#include "env_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

QString unquoted(const QString& value) {
    if (value.size() >= 2) {
        // A value loses its quotes only when it starts and ends with the same mark, so a lone
        // quote character or mismatched marks stay as written.
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

QString required(const QHash<QString, QString>& values, const QString& key, const QString& path) {
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        throw EnvFileError(QStringLiteral("The key %1 is missing from the environment file %2").arg(key, path));
    // A line written as "KEY=" leaves the key present but empty, and that case gets its own
    // message.
    if (it->isEmpty())
        throw EnvFileError(QStringLiteral("The key %1 has no value in the environment file %2").arg(key, path));
    return *it;
}

} // namespace

namespace EnvFile {

QString locate(const QString& applicationDir) {
    const QDir dir(applicationDir);
    const QString bundled = QDir::cleanPath(dir.filePath(QStringLiteral("../Resources/assets/.env")));
    if (QFileInfo(bundled).isFile())
        return bundled;
    return dir.filePath(QStringLiteral("assets/.env"));
}

QString defaultPath() {
    const QString overridden = qEnvironmentVariable("PLUMARIS_ENV_FILE");
    if (!overridden.isEmpty())
        return overridden;
    return locate(QCoreApplication::applicationDirPath());
}

QHash<QString, QString> parse(const QString& text) {
    QHash<QString, QString> values;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        // Trimming also drops the carriage return left by Windows line endings, since lines are
        // split on the newline only.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(QLatin1String("export ")))
            line = line.mid(7).trimmed();
        const qsizetype equals = line.indexOf(u'=');
        // Only the first '=' splits the line, so "A=b=c" gives A the value "b=c"; a line with no
        // '=', or one that starts with '=', is skipped. A key seen again replaces the earlier
        // value.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (key.isEmpty())
            continue;
        values.insert(key, unquoted(line.mid(equals + 1).trimmed()));
    }
    return values;
}

QHash<QString, QString> readValues(const QString& path) {
    QFile file(path.isEmpty() ? defaultPath() : path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(QString::fromUtf8(file.readAll()));
}

BackendSettings readBackendSettings(const QString& path) {
    QFile file(path);
    // Checked before opening, so a missing file and an unreadable one get different messages.
    if (!file.exists())
        throw EnvFileError(QStringLiteral("The environment file %1 does not exist").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw EnvFileError(QStringLiteral("The environment file %1 cannot be read: %2").arg(path, file.errorString()));
    const QString text = QString::fromUtf8(file.readAll());
    if (text.trimmed().isEmpty())
        throw EnvFileError(QStringLiteral("The environment file %1 is empty").arg(path));
    const auto values = parse(text);
    BackendSettings settings;
    settings.url = required(values, QStringLiteral("SUPABASE_URL"), path);
    settings.anonKey = required(values, QStringLiteral("SUPABASE_ANON_KEY"), path);
    return settings;
}

} // namespace EnvFile
