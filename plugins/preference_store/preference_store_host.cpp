/*
 * Keeps the preferences as one file per key in a folder, and answers the preference channel from
 * those files. setUp installs one handler that parses each call and routes it to readAll, write,
 * remove or clear, which read and change the disk directly, so this side caches nothing. Every
 * change first passes mayWrite, which lets only the holder of the folder's PreferenceFolderLock
 * touch files. On Unix, replaceFile and syncFolder make each replacement durable before the reply
 * goes out. fileNameForKey and keyForFileName map keys to file names and back, and readAll
 * reverses the one-byte tag format that write produces.
 */
#include "preference_store_host.h"

#include "engine/host_view.h"
#include "engine/method_channel.h"
#include "engine/plugin_registry.h"
#include "preference_store_channel.h"

#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace plumaris::plugins {

namespace {
// Every key file ends in this suffix. readAll, clear and the stale-temporary pattern pick files by
// it, so the hidden ".lock" file is left alone.
const QString kSuffix = QStringLiteral(".pref");
// The first byte of each file tells readAll how to read the rest: after 's' come UTF-8 bytes,
// after 'b' one '1' or '0'. So setBool true stores the two bytes "b1", and setString "hi" stores
// "shi".
constexpr char kStringTag = 's';
constexpr char kBoolTag = 'b';

// Makes the rename itself durable, not only the file's bytes.
void syncFolder(const QString& folder) {
#if defined(Q_OS_UNIX)
    // A failure to open the folder is not reported; the write still counts as done, because the
    // file's own bytes were flushed already.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}
#if defined(Q_OS_UNIX)
// Builds "<what> <path>: <system text>" from errno, so it must run before any call that may change
// errno; fail() calls it before close and unlink for that reason.
QString systemError(const char* what, const QString& path) {
    return QString::fromLatin1(what) + QLatin1Char(' ') + path + QStringLiteral(": ") +
           QString::fromLocal8Bit(std::strerror(errno));
}

// Writes `bytes` as the new content of `path`, or fails and leaves the old
// file as it was. A full disk or a file-size limit shows up as a short or
// failed write, or only at fsync or close; each is checked, and the size on
// disk is compared with what was meant to be there before the rename.
bool replaceFile(const QString& path, const QByteArray& bytes, QString* error) {
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = target + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        *error = systemError("Cannot create a temporary file for", path);
        return false;
    }
    // This is the shared exit for failures while fd is still open. It records the message, closes
    // fd and deletes the temporary, so the old file is all that remains.
    auto fail = [&](const char* what) {
        *error = systemError(what, path);
        ::close(fd);
        ::unlink(temporary.constData());
        return false;
    };
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    // The loop is needed because write may take fewer bytes than asked. EINTR means a signal came
    // before anything was written, so the same chunk is tried again.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes sets no errno, so it is reported as a full disk to give the
        // message a reason.
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return fail("Cannot write");
        }
        data += written;
        left -= written;
    }
    if (::fsync(fd) != 0)
        return fail("Cannot flush");
    // After fsync, the size the system holds must equal the bytes meant. A 10-byte payload plus
    // its tag must show st_size 11; otherwise the replacement is refused with EIO.
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return fail("Cannot check");
    if (qint64(info.st_size) != bytes.size()) {
        errno = EIO;
        return fail("Short write of");
    }
    // This does not go through fail(), which would close fd a second time.
    if (::close(fd) != 0) {
        *error = systemError("Cannot close", path);
        ::unlink(temporary.constData());
        return false;
    }
    // Only here does the old value give way; every failure above left it in place and removed the
    // temporary.
    if (::rename(temporary.constData(), target.constData()) != 0) {
        *error = systemError("Cannot replace", path);
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}
#endif

} // namespace

// Any failure leaves m_fd at -1, so held() is false, and puts the reason in m_problem. The object
// stays usable as a lock that is not held.
PreferenceFolderLock::PreferenceFolderLock(QString folder)
    : m_folder(std::move(folder)) {
    if (!QDir().mkpath(m_folder)) {
        m_problem = QStringLiteral("cannot create the preference folder ") + m_folder;
        return;
    }
    // A hidden file: no key's file name starts with a dot.
    const QByteArray path = QFile::encodeName(QDir(m_folder).filePath(QStringLiteral(".lock")));
    // O_CLOEXEC keeps a launched program from inheriting the descriptor, and with it the lock,
    // after this process lets go.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_problem = systemError("cannot open the lock of", m_folder);
        return;
    }
    // LOCK_NB makes a taken lock fail at once instead of waiting. EWOULDBLOCK marks the case of
    // another holder, which heldElsewhere() reports apart from other failures.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_heldElsewhere = errno == EWOULDBLOCK;
        m_problem = m_heldElsewhere
                        ? QStringLiteral("another instance holds the preference folder ") + m_folder
                        : systemError("cannot lock", m_folder);
        ::close(fd);
        return;
    }
    m_fd = fd;
}

// Closing the descriptor releases the flock, so the lock lasts as long as this object.
PreferenceFolderLock::~PreferenceFolderLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

namespace {
// The lock claimDefaultFolder() took, until registerWith() hands it on.
std::unique_ptr<PreferenceFolderLock>& claimedLock() {
    // This is a process-wide slot. It is empty until claimDefaultFolder() fills it, and emptied
    // again when registerWith() moves the lock out.
    static std::unique_ptr<PreferenceFolderLock> lock;
    return lock;
}
} // namespace

PreferenceStoreHost::PreferenceStoreHost(engine::BinaryMessenger* messenger, QString folder, QObject* parent)
    : PreferenceStoreHost(messenger, std::make_unique<PreferenceFolderLock>(std::move(folder)), parent) {}

// lock must not be null, since m_folder is read from it in the initializer list before m_lock
// takes ownership.
PreferenceStoreHost::PreferenceStoreHost(engine::BinaryMessenger* messenger,
                                         std::unique_ptr<PreferenceFolderLock> lock, QObject* parent)
    : QObject(parent)
    , m_messenger(messenger)
    , m_folder(lock->folder())
    , m_lock(std::move(lock)) {
    setUp();
}

void PreferenceStoreHost::setUp() {
    // A host without the lock leaves temporaries alone, since they may be the holder's writes in
    // progress.
    if (holdsFolderLock())
        removeStaleTemporaries();
    using engine::MethodCall;
    using engine::MethodReply;
    engine::MethodChannel(m_messenger, preference_store::kChannel)
        .setMethodCallHandler([this](const MethodCall& call, const MethodReply& reply) {
            // One handler serves every method, and every branch answers exactly once. key is read
            // up front even for getAll and clear, where it stays unused.
            QString error;
            const QCborMap args = call.arguments.toMap();
            const QString key = args.value(QStringLiteral("key")).toString();
            if (call.method == QLatin1String("getAll")) {
                // A failure to read any file discards the whole map and answers io-error, so the
                // client never receives a partial store.
                const QMap<QString, QCborValue> all = readAll(&error);
                if (!error.isEmpty()) {
                    reply.error(QStringLiteral("io-error"), error);
                    return;
                }
                QCborMap map;
                for (auto it = all.cbegin(); it != all.cend(); ++it)
                    map.insert(it.key(), it.value());
                reply.success(map);
            } else if (call.method == QLatin1String("setString") || call.method == QLatin1String("setBool")) {
                const QCborValue value = args.value(QStringLiteral("value"));
                const bool wantString = call.method == QLatin1String("setString");
                // setString takes either a CBOR text or UTF-8 bytes, and setBool takes only a CBOR
                // bool. An empty key is refused too, since it would map to the bare file ".pref",
                // which readAll skips.
                const bool typeOk = wantString ? (value.isString() || value.isByteArray()) : value.isBool();
                if (key.isEmpty() || !typeOk) {
                    reply.error(QStringLiteral("bad-args"), call.method + QStringLiteral(" needs a key and a value"));
                    return;
                }
                if (write(key, value, &error))
                    reply.success();
                else
                    reply.error(QStringLiteral("io-error"), error);
            } else if (call.method == QLatin1String("remove")) {
                // existed goes back to the client, so its remove() can tell whether the key was
                // there.
                bool existed = false;
                if (key.isEmpty())
                    reply.error(QStringLiteral("bad-args"), QStringLiteral("remove needs a key"));
                else if (remove(key, &existed, &error))
                    reply.success(existed);
                else
                    reply.error(QStringLiteral("io-error"), error);
            } else if (call.method == QLatin1String("clear")) {
                if (clear(&error))
                    reply.success();
                else
                    reply.error(QStringLiteral("io-error"), error);
            } else {
                reply.notImplemented();
            }
        });
}

PreferenceStoreHost::~PreferenceStoreHost() {
    // Removing the handler keeps a later message from calling into this destroyed object through
    // the captured this.
    engine::MethodChannel(m_messenger, preference_store::kChannel).setMethodCallHandler({});
}

bool PreferenceStoreHost::mayWrite(QString* error) const {
    if (holdsFolderLock())
        return true;
    *error = QStringLiteral("Nothing written: ") + m_lock->problem();
    return false;
}

void PreferenceStoreHost::removeStaleTemporaries() const {
    // Only the lock holder writes here, and it has written nothing yet: any
    // temporary file is what a killed writer left, a copy of some value.
    const QDir dir(m_folder);
    // The pattern matches the names replaceFile's mkstemp template produces for key files, such as
    // "a.pref.tmp-" plus six characters.
    const QStringList stale =
        dir.entryList({QStringLiteral("*") + kSuffix + QStringLiteral(".tmp-*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : stale)
        QFile::remove(dir.filePath(name));
}

void PreferenceStoreHost::registerWith(engine::PluginRegistrar* registrar) {
    // The claimed lock is used only if it is for the current default folder; otherwise a fresh
    // lock is taken. A claimed lock that failed is still handed on, and the host then only reads.
    std::unique_ptr<PreferenceFolderLock> lock = std::move(claimedLock());
    if (!lock || lock->folder() != defaultFolder())
        lock = std::make_unique<PreferenceFolderLock>(defaultFolder());
    registrar->addPlugin(std::make_unique<PreferenceStoreHost>(registrar->messenger(), std::move(lock)));
}

const PreferenceFolderLock& PreferenceStoreHost::claimDefaultFolder() {
    auto& lock = claimedLock();
    // A lock already held for the default folder is returned again. A failed one is retried, so a
    // later call can succeed after the other holder has quit. The old lock is dropped first, so
    // its descriptor closes before the new open.
    if (!lock || !lock->held() || lock->folder() != defaultFolder()) {
        lock.reset();
        lock = std::make_unique<PreferenceFolderLock>(defaultFolder());
    }
    return *lock;
}

QString PreferenceStoreHost::defaultFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("preferences"));
}

// For example, "a.b" becomes "a%2Eb.pref" and "ui_scale" stays "ui_scale.pref". Because '.' is
// encoded, no file name starts with a dot or equals "..".
QString PreferenceStoreHost::fileNameForKey(const QString& key) {
    // Lower-case letters, digits, '_' and '-' stay readable; everything else
    // is percent-encoded so no key can climb out of the folder. Upper-case
    // letters are encoded too: on a case-insensitive disk (the macOS
    // default) "Token" and "token" would otherwise share one file.
    return QString::fromLatin1(QUrl::toPercentEncoding(key, "_-", ".~ABCDEFGHIJKLMNOPQRSTUVWXYZ")) + kSuffix;
}

// A name without the suffix gives an empty key, which readAll skips. Decoding the percent escapes
// undoes fileNameForKey.
QString PreferenceStoreHost::keyForFileName(const QString& fileName) {
    if (!fileName.endsWith(kSuffix))
        return {};
    return QUrl::fromPercentEncoding(fileName.left(fileName.size() - kSuffix.size()).toLatin1());
}

QMap<QString, QCborValue> PreferenceStoreHost::readAll(QString* error) const {
    QMap<QString, QCborValue> result;
    const QDir dir(m_folder);
    if (!dir.exists())
        return result;
    const QStringList files = dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        const QString key = keyForFileName(name);
        if (key.isEmpty())
            continue;
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Cannot read ") + file.fileName() + QStringLiteral(": ") + file.errorString();
            return {};
        }
        const QByteArray bytes = file.readAll();
        // An empty file, or one with an unknown first byte, is skipped instead of failing the
        // read.
        if (bytes.isEmpty())
            continue;
        // For 'b', anything but '1' after the tag reads as false, including a missing second byte.
        if (bytes.at(0) == kStringTag)
            result.insert(key, QString::fromUtf8(bytes.constData() + 1, bytes.size() - 1));
        else if (bytes.at(0) == kBoolTag)
            result.insert(key, bytes.size() > 1 && bytes.at(1) == '1');
    }
    return result;
}

bool PreferenceStoreHost::write(const QString& key, const QCborValue& value, QString* error) {
    if (!mayWrite(error))
        return false;
    // The folder is made again if it has gone missing since the lock was taken.
    if (!QDir().mkpath(m_folder)) {
        *error = QStringLiteral("Cannot create ") + m_folder;
        return false;
    }
    // Text may come as UTF-8 bytes (what the client sends: the lists are
    // megabytes, and every conversion of them costs) or as a CBOR text.
    const char tag = value.isBool() ? kBoolTag : kStringTag;
    // For example, true gives the payload "1". A byte array (UTF-8 from the client) is stored as
    // sent, and only a CBOR text is converted to UTF-8 here.
    const QByteArray payload = value.isBool()         ? QByteArray(1, value.toBool() ? '1' : '0')
                               : value.isByteArray() ? value.toByteArray()
                                                     : value.toString().toUtf8();
    const QString path = QDir(m_folder).filePath(fileNameForKey(key));
#if defined(Q_OS_UNIX)
    QByteArray bytes;
    bytes.reserve(payload.size() + 1);
    bytes.append(tag);
    bytes.append(payload);
    if (!replaceFile(path, bytes, error))
        return false;
#else
    // QSaveFile writes to its own temporary and renames it over path only in commit();
    // cancelWriting drops that temporary after a failure.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(&tag, 1) != 1 || file.write(payload) != payload.size() ||
        !file.commit()) {
        *error = QStringLiteral("Cannot write ") + file.fileName() + QStringLiteral(": ") + file.errorString();
        file.cancelWriting();
        return false;
    }
#endif
    syncFolder(m_folder);
    return true;
}

bool PreferenceStoreHost::remove(const QString& key, bool* existed, QString* error) {
    *existed = false;
    if (!mayWrite(error))
        return false;
    QFile file(QDir(m_folder).filePath(fileNameForKey(key)));
    *existed = file.exists();
    if (*existed && !file.remove()) {
        *error = QStringLiteral("Cannot remove ") + file.fileName() + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // There is no sync when nothing was removed, since the folder did not change.
    if (*existed)
        syncFolder(m_folder);
    return true;
}

bool PreferenceStoreHost::clear(QString* error) {
    if (!mayWrite(error))
        return false;
    const QDir dir(m_folder);
    // Only key files are removed; the lock file and any temporaries stay. A failure stops the
    // loop, leaves the files removed so far gone, and skips the folder sync.
    const QStringList files = dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files);
    for (const QString& name : files) {
        if (!QFile::remove(dir.filePath(name))) {
            *error = QStringLiteral("Cannot remove ") + dir.filePath(name);
            return false;
        }
    }
    syncFolder(m_folder);
    return true;
}

} // namespace plumaris::plugins
