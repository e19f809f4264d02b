/*
 * Writes export files to disk and confirms they landed whole, turning each failure into an
 * OutputError. The message is a Spanish description followed by the system's reason.
 * writeWholeFile and confirmArchive both pass through syncAndMeasure, which forces the data to
 * disk and checks the size the disk reports. confirmArchive also opens the file as a zip and reads
 * every entry to its end. syncFolder and removeStaleParts act on a folder: the first flushes its
 * entries, the second deletes part files not modified within the last hour.
 */
#include "services/export/file_output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exportacion {

namespace {

// Every failure here leaves through OutputError, with the message "what: why".
[[noreturn]] void fail(const QString& what, const QString& why) {
    throw OutputError(what + QStringLiteral(": ") + why);
}

// Reads errno, so it has to be called right after the failing system call, before anything else
// can change it.
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The kernel may hold written pages and meet the full disk only when it
// writes them out: fsync is where that failure reaches us.
void syncAndMeasure(int fd, qint64 expected) {
    if (::fsync(fd) != 0)
        fail(QStringLiteral("No se pudo guardar el archivo en el disco"), systemError());
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        fail(QStringLiteral("No se pudo revisar el archivo"), systemError());
    // A non-negative expected value demands exactly that size. The value -1, which confirmArchive
    // passes, accepts any non-empty file.
    if (expected >= 0 ? qint64(st.st_size) != expected : st.st_size <= 0)
        fail(QStringLiteral("El archivo quedó incompleto en el disco"),
             QString::number(qint64(st.st_size)) + QStringLiteral(" bytes"));
}

// Turns a libzip error code into its text, initialising and releasing the zip_error_t around the
// lookup.
QString zipError(int code) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return text;
}

} // namespace

void writeWholeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Unbuffered: every write is the system's own, so its failure shows at
    // once instead of in a flush nobody checks.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        fail(QStringLiteral("No se pudo abrir el archivo"), file.errorString());
    qint64 done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked. The loop resumes from done, and a return of 0
        // or less stops with an error.
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            fail(QStringLiteral("No se pudo escribir el archivo"), file.errorString());
        done += n;
    }
    if (!file.flush())
        fail(QStringLiteral("No se pudo escribir el archivo"), file.errorString());
    // After fsync, the size is checked against bytes.size() through the handle that is still open.
    syncAndMeasure(file.handle(), bytes.size());
    file.close();
    // close() can fail by itself, so the device error is read afterwards.
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("No se pudo cerrar el archivo"), file.errorString());
}

void confirmArchive(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("No se pudo abrir el archivo"), systemError());
    // fd is closed on both paths, and the catch rethrows the same OutputError.
    try {
        syncAndMeasure(fd, -1);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);

    int code = 0;
    // ZIP_CHECKCONS asks libzip for extra consistency checks on open. A failure reports only an
    // error code.
    zip_t* zip = zip_open(name.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip)
        fail(QStringLiteral("El archivo quedó dañado"), zipError(code));
    // Reading each entry to its end checks its length and CRC.
    QString problem;
    const zip_int64_t entries = zip_get_num_entries(zip, 0);
    // An archive with no entries counts as damaged.
    if (entries <= 0)
        problem = QStringLiteral("sin contenido");
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (zip_int64_t i = 0; problem.isEmpty() && i < entries; ++i) {
        zip_file_t* entry = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (!entry) {
            problem = QString::fromUtf8(zip_strerror(zip));
            break;
        }
        zip_int64_t n = 0;
        while ((n = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()))) > 0) {
        }
        if (n < 0)
            problem = QString::fromUtf8(zip_file_strerror(entry));
        // A close failure is reported only when no read error was recorded first.
        if (zip_fclose(entry) != 0 && problem.isEmpty())
            problem = QString::fromUtf8(zip_strerror(zip));
    }
    zip_discard(zip);
    if (!problem.isEmpty())
        fail(QStringLiteral("El archivo quedó dañado"), problem);
}

// Syncing the directory makes its entries durable, such as a newly created or renamed file. This
// is best effort: a folder that can't be opened, or a failed fsync, is ignored.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

int removeStaleParts(const QString& folder, const QDateTime& now) {
    const QFileInfoList parts =
        QDir(folder).entryInfoList({QString::fromLatin1(kPartWildcard)},
                                   QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::CaseSensitive);
    int removed = 0;
    for (const QFileInfo& part : parts) {
        const QDateTime written = part.lastModified();
        // Only files last modified more than 3600 s before now are removed. Invalid timestamps and
        // times later than now are kept, and a failed remove is skipped without being counted.
        if (written.isValid() && written.secsTo(now) > 3600 && QFile::remove(part.filePath()))
            ++removed;
    }
    return removed;
}

} // namespace exportacion
