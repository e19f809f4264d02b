#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <stdexcept>

// Getting an export's bytes onto the disk whole. A writer that returns has
// its file complete and synced; one that cannot be sure throws, and the
// caller removes what it left.
namespace exportacion {

class OutputError : public std::runtime_error {
public:
    explicit OutputError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// Writes `bytes` to `path` (replacing its content), then syncs the file and
// checks that the disk holds every byte. Throws OutputError with the
// system's reason (a full disk, a file-size limit, an I/O error).
void writeWholeFile(const QString& path, const QByteArray& bytes);

// For a zip package another library wrote to `path`: syncs it and reads
// every entry back, so a package cut short or with a damaged entry is
// caught before it takes its final name. Throws OutputError.
void confirmArchive(const QString& path);

// Best effort: syncs the folder's entries after a file moved into it.
void syncFolder(const QString& folder);

// The pattern of the export's hidden work files, as QTemporaryFile takes
// it, and the same as a wildcard.
inline constexpr char kPartTemplate[] = ".Registro-XXXXXX.part";
inline constexpr char kPartWildcard[] = ".Registro-??????.part";

// Removes the export's own work files in `folder` that were last written
// more than an hour before `now`: left by an export that was killed or
// whose folder went away mid-write. Anything else stays. Returns how many
// went.
int removeStaleParts(const QString& folder, const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace exportacion
