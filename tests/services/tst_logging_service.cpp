/*
 * Drives LoggingService against a temporary data folder and a fixed clock: each case points
 * XDG_DATA_HOME at a fresh directory, pins the time, and reads back the day's log file. The cases
 * cover the entry layout for each level with an optional error and trace, and the one-time session
 * banner, whose version comes either from init or from the application-information host over a
 * messenger. They also cover deleting old .log files during init, retrying a failed init on the
 * next log, and writes or clock calls that must not throw or recurse. cleanup undoes the logger,
 * the installed messenger and the clock so that no case leaks into the next.
 */
#include "services/logging_service.h"
#include "services/platform.h"

#include "engine/messenger.h"
#include "plugins/application_info/application_info_host.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

namespace {
// Every expected timestamp and the day file's name follow from this pinned moment.
const QDateTime kNow(QDate(2026, 3, 5), QTime(9, 7, 3));
// This is the banner init writes for version 2.1.0 and build 17, stamped with kNow's time of day.
const QString kBanner =
    QStringLiteral("[09:07:03] [INFO] === INICIO DE SESIÓN DE APLICACIÓN - Versión 2.1.0+17 ===\n");

// A missing or unopenable file reads as an empty string, so comparisons fail cleanly instead of
// aborting.
QString readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Creates a file (or a folder) last modified at the given moment.
void touch(const QString& path, const QDateTime& modified, bool folder = false) {
    if (folder) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    const qint64 ms = modified.toMSecsSinceEpoch();
    // Access and modification times get the same value. The milliseconds are split into whole
    // seconds and nanoseconds, so 1500 ms becomes {1, 500000000}.
    const timespec times[2] = {{ms / 1000, (ms % 1000) * 1000000}, {ms / 1000, (ms % 1000) * 1000000}};
    // utimensat returns 0 on success. AT_FDCWD makes a relative path resolve from the working
    // directory.
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// A clock that logs when asked for the time: without a guard each entry
// would ask for the time again, forever.
class LoggingClock : public Clock {
public:
    // It returns kNow after logging, so the outer entry still gets a time even though the nested
    // one is suppressed.
    QDateTime now() const override {
        LoggingService::log(QStringLiteral("desde el reloj"), LogLevel::warning);
        return kNow;
    }
};
} // namespace

class TestLoggingService : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

    // The folder is derived from XDG_DATA_HOME, so it points into the case's temporary directory
    // only once init has set that variable.
    QString logsFolder() const { return LoggingService::logFolder(); }
    QString todaysFile() const {
        // The name carries the pinned day, which makes it the file every entry of the case is
        // expected to land in.
        return QDir(logsFolder()).filePath(QStringLiteral("plumaris_2026-03-05.log"));
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Pointing the data home at the temporary directory keeps each case's files apart, and
        // they are removed when cleanup resets m_dir.
        qputenv("XDG_DATA_HOME", m_dir->path().toUtf8());
        LoggingService::resetForTesting();
        Platform::setClock(std::make_shared<FixedClock>(kNow));
    }

    void cleanup() {
        LoggingService::resetForTesting();
        Platform::install(nullptr); // the case's messenger is gone
        Platform::setClock(nullptr);
        m_dir.reset();
    }

    void folderIsUnderTheApplicationData() {
        QVERIFY(logsFolder().startsWith(m_dir->path()));
        QVERIFY(logsFolder().endsWith(QStringLiteral("/logs")));
    }

    void entryFormat_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("trace");
        QTest::addColumn<QString>("expected");
        QTest::newRow("message only")
            << int(LogLevel::info) << QString() << QString() << "[09:07:03] [INFO] Pase de lista guardado\n";
        QTest::newRow("warning with error")
            << int(LogLevel::warning) << "disco lleno" << QString()
            << "[09:07:03] [WARNING] Pase de lista guardado\nError: disco lleno\n";
        QTest::newRow("error with trace")
            << int(LogLevel::error) << "fallo"
            << "#0 main\n#1 start"
            << "[09:07:03] [ERROR] Pase de lista guardado\nError: fallo\nStacktrace:\n#0 main\n#1 start\n";
        QTest::newRow("trace only") << int(LogLevel::error) << QString() << "#0 main"
                                    << "[09:07:03] [ERROR] Pase de lista guardado\nStacktrace:\n#0 main\n";
    }

    // The expected text is the banner followed by one entry. The Error and Stacktrace lines appear
    // only when their value is given, each under its own label, and each line ends with a newline.
    void entryFormat() {
        QFETCH(int, level);
        QFETCH(QString, error);
        QFETCH(QString, trace);
        QFETCH(QString, expected);
        LoggingService::init(QStringLiteral("2.1.0"), QStringLiteral("17"));
        LoggingService::log(QStringLiteral("Pase de lista guardado"), LogLevel(level), error, trace);
        QCOMPARE(LoggingService::currentLogFile(), todaysFile());
        QCOMPARE(readAll(todaysFile()), kBanner + expected);
    }

    void entriesAppendAndTheDayFileStaysPastMidnight() {
        LoggingService::init(QStringLiteral("2.1.0"), QStringLiteral("17"));
        // A second init neither writes another banner nor changes the recorded version.
        LoggingService::init(QStringLiteral("9.9.9"), QStringLiteral("99")); // no second banner
        // Moving the clock past midnight does not switch files: the entry still lands in the file
        // opened on the first day, stamped with the new time.
        Platform::setClock(std::make_shared<FixedClock>(QDateTime(QDate(2026, 3, 6), QTime(0, 0, 1))));
        LoggingService::log(QStringLiteral("después de medianoche"));
        QCOMPARE(readAll(todaysFile()),
                 kBanner + QStringLiteral("[00:00:01] [INFO] después de medianoche\n"));
    }

    void loggingBeforeInitWritesTheBannerFirst() {
        // The version and build number come from the application-information host.
        plumaris::engine::Messenger messenger;
        // The host answers on the messenger's host side. Installing the app side lets the implicit
        // init inside log fetch the version and build number.
        plumaris::plugins::ApplicationInfoHost host(messenger.host());
        Platform::install(messenger.app());
        LoggingService::log(QStringLiteral("primero"));
        QVERIFY(LoggingService::isInitialized());
        QCOMPARE(readAll(todaysFile()),
                 QStringLiteral("[09:07:03] [INFO] === INICIO DE SESIÓN DE APLICACIÓN - Versión ") +
                     plumaris::plugins::ApplicationInfoHost::version() + QLatin1Char('+') +
                     plumaris::plugins::ApplicationInfoHost::buildNumber() +
                     QStringLiteral(" ===\n[09:07:03] [INFO] primero\n"));
    }

    void withoutTheFacilityTheBannerIsMissingButLoggingWorks() {
        plumaris::engine::Messenger messenger; // nobody answers the channel
        Platform::install(messenger.app());
        // With no answer on the channel the banner is skipped, but initialisation still counts as
        // done and the entry is written.
        LoggingService::log(QStringLiteral("sin banner"));
        QVERIFY(LoggingService::isInitialized());
        QCOMPARE(readAll(todaysFile()), QStringLiteral("[09:07:03] [INFO] sin banner\n"));
    }

    void rotation_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("deleted");
        // Ages are in seconds. The rows show that a file six days old is removed while one five
        // days and twenty-three hours old stays.
        constexpr qint64 day = 86400;
        QTest::newRow("5 d 23 h stays") << "plumaris_2026-02-27.log" << 5 * day + 23 * 3600 << false << false;
        QTest::newRow("6 d goes") << "plumaris_2026-02-27.log" << 6 * day << false << true;
        // Removal depends only on the .log suffix and the age, not on the name's prefix or the
        // date in it.
        QTest::newRow("any name ending .log") << "otra cosa.log" << 9 * day << false << true;
        QTest::newRow("not a .log file") << "plumaris_2026-01-01.txt" << 60 * day << false << false;
        QTest::newRow("log in the name only") << "plumaris.log.bak" << 60 * day << false << false;
        // Directories are left alone even with a .log name, and a negative age, which puts the
        // modification time in the future, is kept as well.
        QTest::newRow("a folder named .log") << "viejo.log" << 60 * day << true << false;
        QTest::newRow("modified in the future") << "reloj.log" << -3 * day << false << false;
    }

    void rotation() {
        QFETCH(QString, name);
        QFETCH(qint64, ageSeconds);
        QFETCH(bool, folder);
        QFETCH(bool, deleted);
        QVERIFY(QDir().mkpath(logsFolder()));
        const QString path = QDir(logsFolder()).filePath(name);
        // The file is aged relative to kNow, which is the clock init reads.
        touch(path, kNow.addSecs(-ageSeconds), folder);
        LoggingService::init(QStringLiteral("2.1.0"), QStringLiteral("17"));
        QCOMPARE(QFile::exists(path), !deleted);
        // After rotation the day's file holds only the banner.
        QCOMPARE(readAll(todaysFile()), kBanner);
    }

    void failedInitIsRetriedByTheNextLog() {
        // A file where the logs folder belongs makes initialisation fail.
        const QString appData = QFileInfo(logsFolder()).path();
        QVERIFY(QDir().mkpath(appData));
        // A regular file sitting at the logs path makes creating the folder fail.
        touch(logsFolder(), kNow);
        LoggingService::init(QStringLiteral("2.1.0"), QStringLiteral("17"));
        QVERIFY(!LoggingService::isInitialized());
        QCOMPARE(LoggingService::currentLogFile(), QString());
        // After a failed init, log tries to initialise again, fails again, and returns without
        // writing.
        LoggingService::log(QStringLiteral("sin archivo")); // nothing written, nothing thrown

        // Once the blocking file is gone, the next log initialises and writes its entry.
        QVERIFY(QFile::remove(logsFolder()));
        LoggingService::log(QStringLiteral("ya hay carpeta"));
        QVERIFY(LoggingService::isInitialized());
        QVERIFY(readAll(todaysFile()).endsWith(QStringLiteral("[09:07:03] [INFO] ya hay carpeta\n")));
    }

    void aWriteFailureStaysOutOfTheCaller() {
        LoggingService::init(QStringLiteral("2.1.0"), QStringLiteral("17"));
        QVERIFY(QFile::remove(todaysFile()));
        // The path now names a folder, so opening it for writing fails. log has to absorb that
        // failure, and the folder stays in place.
        QVERIFY(QDir().mkpath(todaysFile())); // the day's file is now a folder
        LoggingService::log(QStringLiteral("no cabe"), LogLevel::error);
        QVERIFY(QFileInfo(todaysFile()).isDir());
    }

    void loggingFromInsideLoggingDoesNotLoop() {
        LoggingService::init(QStringLiteral("2.1.0"), QStringLiteral("17"));
        // The clock is swapped after init so the banner keeps kNow. The check then proves that the
        // nested entry from now() never reaches the file.
        Platform::setClock(std::make_shared<LoggingClock>());
        LoggingService::log(QStringLiteral("afuera"));
        const QString text = readAll(todaysFile());
        QVERIFY(text.endsWith(QStringLiteral("[09:07:03] [INFO] afuera\n")));
        QVERIFY(!text.contains(QStringLiteral("desde el reloj")));
    }
};

QTEST_GUILESS_MAIN(TestLoggingService)
#include "tst_logging_service.moc"
