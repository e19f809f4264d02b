#pragma once

// A folder on a disk with little or no room left, for the export's
// full-disk paths. Where this process may mount (root on Linux) the folder
// lies on a small tmpfs of its own, filled up to the room asked for; where
// it may not, the folder is ordinary and a Limit held around the write
// under test keeps any file from growing beyond that room (RLIMIT_FSIZE,
// with SIGXFSZ ignored so the write fails instead of ending the process).
// Either way a write past the room fails the way a full disk makes it fail.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
#if defined(__linux__)
#include <sys/mount.h>
#endif

namespace exporttest {

class FullFolder {
public:
    explicit FullFolder(qint64 room)
        : m_room(room) {
        m_root = m_dir.filePath(QStringLiteral("disco"));
        QDir().mkpath(m_root);
#if defined(__linux__)
        if (::mount("tmpfs", QFile::encodeName(m_root).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    "size=512k,mode=0755") == 0) {
            m_mounted = true;
            fill();
        }
#endif
        QDir().mkpath(path());
    }
    ~FullFolder() {
#if defined(__linux__)
        if (m_mounted)
            ::umount2(QFile::encodeName(m_root).constData(), MNT_DETACH);
#endif
    }
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;

    // The folder to export into; nothing else is in it.
    QString path() const {
        return m_root + QStringLiteral("/carpeta");
    }
    bool mounted() const {
        return m_mounted;
    }

    // While alive, files cannot grow beyond the room (fallback only).
    class Limit {
    public:
        explicit Limit(qint64 room)
            : m_active(room >= 0) {
            if (!m_active)
                return;
            ::getrlimit(RLIMIT_FSIZE, &m_old);
            const rlimit limit{rlim_t(room), m_old.rlim_max};
            m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ~Limit() {
            if (!m_active)
                return;
            ::setrlimit(RLIMIT_FSIZE, &m_old);
            std::signal(SIGXFSZ, m_oldHandler);
        }
        Limit(const Limit&) = delete;
        Limit& operator=(const Limit&) = delete;

    private:
        bool m_active;
        rlimit m_old{};
        void (*m_oldHandler)(int) = SIG_DFL;
    };
    [[nodiscard]] Limit limit() const {
        return Limit(m_mounted ? -1 : m_room);
    }

private:
    // Fills the tmpfs to the last page, then frees the room asked for.
    void fill() {
        QFile filler(m_root + QStringLiteral("/relleno"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray page(4096, 'x');
        while (filler.write(page) == page.size()) {
        }
        const qint64 full = filler.size();
        filler.resize(std::max<qint64>(0, full - (m_room + 4095) / 4096 * 4096));
    }

    QTemporaryDir m_dir;
    QString m_root;
    qint64 m_room;
    bool m_mounted = false;
};

} // namespace exporttest
