/*
 * Checks LoggingService::uploadLogsToSupabase against a local cloud fixture. With no log file or
 * nobody signed in it returns false and sends nothing to storage; a second upload replaces the
 * stored object; and an unreachable server yields false plus one logged error. Each case builds
 * its own preferences, log capture and cloud, signs up a teacher, and then inspects the request
 * lines the server recorded and the log lines that were captured.
 */
#include "fixtures/log_capture.h"
#include "fixtures/preference_fixture.h"
#include "fixtures/sync/local_cloud_fixture.h"

#include "services/logging_service.h"

#include <QFileInfo>
#include <QtTest>

using synctest::await;

namespace {

// A missing or unreadable file gives an empty array instead of failing, so the comparisons still
// run.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps only the request lines whose path contains " /storage/". The leading space matches the
// path where it follows the method.
QStringList storageRequests(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines) {
        if (line.contains(QLatin1String(" /storage/")))
            out.append(line);
    }
    return out;
}

} // namespace

class TestLogUpload : public QObject {
    Q_OBJECT

private slots:
    void nothingToUploadOrNobodySignedIn_data() {
        QTest::addColumn<QString>("situation");
        QTest::newRow("no file chosen") << QStringLiteral("no file");
        QTest::newRow("file not on disk") << QStringLiteral("deleted");
        QTest::newRow("nobody signed in") << QStringLiteral("signed out");
    }
    void nothingToUploadOrNobodySignedIn() {
        QFETCH(QString, situation);
        PreferenceFixture prefs;
        LogCapture log;
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        QVERIFY(!cloud.signUpTeacher().isEmpty());
        if (situation == QLatin1String("no file"))
            LoggingService::resetForTesting();
        else if (situation == QLatin1String("deleted"))
            QVERIFY(QFile::remove(LoggingService::currentLogFile()));
        else
            cloud.signOut();
        // Drains the setup requests, so the check below sees only what the upload attempt sent.
        cloud.server().takeRequests();

        QCOMPARE(await(LoggingService::uploadLogsToSupabase()), false);
        QVERIFY(storageRequests(cloud.server().takeRequests()).isEmpty());
    }

    void secondUploadReplacesTheObject() {
        PreferenceFixture prefs;
        LogCapture log;
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        const QString userId = cloud.signUpTeacher();
        QVERIFY(!userId.isEmpty());
        // The object key is error_reports/, then the user id, then the current log file's name.
        // The next check ties that name to today's date with a .log suffix.
        const QString objectPath =
            QStringLiteral("error_reports/") + userId + QLatin1Char('/') + QFileInfo(LoggingService::currentLogFile()).fileName();
        QVERIFY(objectPath.endsWith(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log")));

        LoggingService::log(QStringLiteral("primer aviso"));
        QVERIFY(await(LoggingService::uploadLogsToSupabase()));
        QCOMPARE(log.count(QStringLiteral("INFO"), QStringLiteral("Log subido exitosamente a la nube: ") + objectPath), 1);

        LoggingService::log(QStringLiteral("segundo aviso"));
        // The file is read after the second entry and before the upload, so it holds exactly what
        // should end up stored.
        const QByteArray sent = fileBytes(LoggingService::currentLogFile());
        QVERIFY(await(LoggingService::uploadLogsToSupabase()));
        const QByteArray stored =
            await(cloud.client().storage().from(QStringLiteral("app_data")).download(objectPath));
        QCOMPARE(stored, sent);
        QVERIFY(stored.contains("segundo aviso"));
        // Each successful upload logs one INFO line with this prefix, so the two uploads give a
        // count of two.
        QCOMPARE(log.count(QStringLiteral("INFO"), QStringLiteral("Log subido exitosamente a la nube: ")), 2);
    }

    void unreachableCloudIsLoggedAndReportsFalse() {
        PreferenceFixture prefs;
        LogCapture log;
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        QVERIFY(!cloud.signUpTeacher().isEmpty());
        cloud.server().kill();

        QCOMPARE(await(LoggingService::uploadLogsToSupabase()), false);
        // Only the fixed prefix is matched, because the error text that follows it depends on how
        // the connection failed.
        QCOMPARE(log.count(QStringLiteral("ERROR"), QStringLiteral("Error al subir log a Supabase\nError: ")), 1);
    }
};

QTEST_GUILESS_MAIN(TestLogUpload)
#include "tst_log_upload.moc"
