// The real PlumarisRunner, started as the system starts it, with a probe
// library in App's place beside it.

#include "fixtures/waits.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <csignal>
#include <sys/types.h>

namespace {
// A temporary folder laid out like an installed app: the runner copied as PlumarisRunner, the
// probe library beside it as libApp.so, and home and run folders. Each test makes its own, so
// processes share a home and a single-instance record only within one test.
struct RunnerFolder {
    QTemporaryDir dir;
    QString program;

    RunnerFolder() {
        program = dir.filePath(QStringLiteral("PlumarisRunner"));
        QFile::copy(QStringLiteral(RUNNER_EXECUTABLE), program);
        // Given App's file name, so the runner loads the probe where it would load App.
        QFile::copy(QStringLiteral(PROBE_LIBRARY), dir.filePath(QStringLiteral("libApp.so")));
        QDir(dir.path()).mkpath(QStringLiteral("home"));
        QDir(dir.path()).mkpath(QStringLiteral("run"));
        // The runtime folder gets owner-only access, the mode XDG requires of it.
        QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Each test gets its own home and data folder, and with it its own
    // single-instance name and preference store.
    std::unique_ptr<QProcess> start(const QString& mode, const QStringList& arguments = {},
                                    const QStringList& extraEnvironment = {}) const {
        // Unlike the install test, the system environment is inherited here; only the home, XDG
        // folders, platform and probe mode are overridden.
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   QStringLiteral("offscreen:configfile=") + QStringLiteral(SCREEN_CONFIG));
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("home/.local/share")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("home/.config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("PLUMARIS_PROBE_MODE"), mode);
        // Each entry is split at its first '=': "TMPDIR=/a=b" gives the name TMPDIR and the value
        // "/a=b".
        for (const QString& entry : extraEnvironment)
            env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        process->setProcessEnvironment(env);
        process->setProgram(program);
        process->setArguments(arguments);
        // Returns without waiting; each caller waits in its own way.
        process->start();
        return process;
    }
};

QString text(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}

// Every file of a folder (hidden ones too) with its size, time and bytes.
QStringList snapshot(const QString& folder) {
    // Entries are sorted by name. Two equal snapshots therefore mean no file was added, removed,
    // resized, touched or rewritten.
    QStringList files;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        QFile file(info.filePath());
        // An unreadable file gets a marker in place of its bytes, so it is still listed.
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
        files.append(QStringLiteral("%1 %2 %3 %4")
                         .arg(info.fileName())
                         .arg(info.size())
                         .arg(info.lastModified().toMSecsSinceEpoch())
                         .arg(QString::fromLatin1(bytes.toHex())));
    }
    return files;
}
} // namespace

class TestRunnerProcess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyChannelAnswersAndClosingEndsTheProgram();
    void failingAppLeavesTheRunnerRunning_data();
    void failingAppLeavesTheRunnerRunning();
    void aSecondStartHandsItsLinkToTheFirst();
    void aSecondStartWithoutLinkEndsAndTerminationLetsGo();
    void terminationWaitsForTheLibraryAsClosingDoes();
    void aStartThatCanNeitherHandOverNorLockLeavesTheRecord_data();
    void aStartThatCanNeitherHandOverNorLockLeavesTheRecord();
};

// In "channels" mode the program is expected to end by itself, so waiting for it to finish also
// checks that closing ends the program.
void TestRunnerProcess::everyChannelAnswersAndClosingEndsTheProgram() {
    RunnerFolder folder;
    auto runner = folder.start(QStringLiteral("channels"));
    QVERIFY(runner->waitForFinished(waits::kMs));
    const QString out = text(runner->readAllStandardOutput());
    const QString err = text(runner->readAllStandardError());
    // Both streams go into the message.
    QVERIFY2(runner->exitStatus() == QProcess::NormalExit && runner->exitCode() == 0, qPrintable(out + err));
    QVERIFY2(out.contains(QStringLiteral("probe: all eight channels answered")), qPrintable(out + err));
    QVERIFY(out.contains(QStringLiteral("probe: version " EXPECTED_VERSION)));
    QVERIFY(out.contains(QStringLiteral("probe: display 1920x1080")));
    // The runner frame matches the 1280x900 that initialFrame gives.
    QVERIFY(out.contains(QStringLiteral("probe: runner frame 1280x900")));
    // The preference store lives in the application-support folder.
    QVERIFY(QDir(folder.dir.filePath(QStringLiteral("home/.local/share/" BUNDLE_IDENTIFIER "/preferences")))
                .exists(QStringLiteral("probe_key.pref")));
}

void TestRunnerProcess::failingAppLeavesTheRunnerRunning_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("message");
    // Each mode makes the probe fail a different way; the second column is the message that must
    // reach stderr.
    QTest::newRow("non-zero status") << QStringLiteral("status") << QStringLiteral("ended with status 7");
    QTest::newRow("exception") << QStringLiteral("throw") << QStringLiteral("probe start-up exploded");
}

void TestRunnerProcess::failingAppLeavesTheRunnerRunning() {
    QFETCH(QString, mode);
    QFETCH(QString, message);
    RunnerFolder folder;
    auto runner = folder.start(mode);
    QVERIFY(runner->waitForFinished(waits::kMs));
    const QString out = text(runner->readAllStandardOutput());
    const QString err = text(runner->readAllStandardError());
    // The failure reaches the console, the program goes on with the
    // runner's frame and no content, and ends normally when closed.
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY2(out.contains(QStringLiteral("probe: still running, window 1280x900 min 1100x750 empty")),
             qPrintable(out + err));
    QCOMPARE(runner->exitStatus(), QProcess::NormalExit);
    QCOMPARE(runner->exitCode(), 0);
}

void TestRunnerProcess::aSecondStartHandsItsLinkToTheFirst() {
    RunnerFolder folder;
    const QString own = QStringLiteral("vaderorovuz://login-callback/?code=first");
    const QString handed = QStringLiteral("vaderorovuz://reset-callback/?code=second");
    // The first start carries its own link and runs with PLUMARIS_PROBE_LINKS=2. The test then
    // waits for it to end by itself once both links appear.
    auto first = folder.start(QStringLiteral("links"), {own}, {QStringLiteral("PLUMARIS_PROBE_LINKS=2")});
    QByteArray firstOut;
    // The slot appends output as it arrives; the QTRY loop runs the event loop that delivers it.
    connect(first.get(), &QProcess::readyReadStandardOutput, this,
            [&] { firstOut += first->readAllStandardOutput(); });
    // "probe: listening" is awaited before the second start, so the hand-over has a listener.
    QTRY_VERIFY_WITH_TIMEOUT(firstOut.contains("probe: listening"), waits::kMs);

    auto second = folder.start(QStringLiteral("links"), {handed}, {QStringLiteral("PLUMARIS_PROBE_LINKS=1")});
    // The second start must end normally with 0 after handing its link over.
    QVERIFY(second->waitForFinished(waits::kMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // It never became an instance of its own: App was not even loaded.
    QVERIFY(!second->readAllStandardOutput().contains("probe:"));

    QVERIFY(first->waitForFinished(waits::kMs));
    firstOut += first->readAllStandardOutput();
    QCOMPARE(first->exitCode(), 0);
    const QString out = text(firstOut);
    QVERIFY2(out.contains(QStringLiteral("probe: link ") + own), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("probe: link ") + handed), qPrintable(out));
    // The first start's own link comes before the handed one.
    QVERIFY(out.indexOf(own) < out.indexOf(handed));
}

// A second start without a link must not run a second app over the same
// record; SIGTERM ends the first as closing it would, taking its socket away.
void TestRunnerProcess::aSecondStartWithoutLinkEndsAndTerminationLetsGo() {
    RunnerFolder folder;
    const QString tmp = folder.dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    // TMPDIR points at a private folder so the first instance's socket file can be counted there.
    const QStringList env{QStringLiteral("PLUMARIS_PROBE_LINKS=5"), QStringLiteral("TMPDIR=") + tmp};
    auto first = folder.start(QStringLiteral("links"), {}, env);
    QByteArray firstOut;
    connect(first.get(), &QProcess::readyReadStandardOutput, this,
            [&] { firstOut += first->readAllStandardOutput(); });
    QTRY_VERIFY_WITH_TIMEOUT(firstOut.contains("probe: listening"), waits::kMs);
    // QDir::System is needed for the socket to be listed; exactly one file must be there.
    QCOMPARE(QDir(tmp).entryList(QDir::System | QDir::Files).size(), 1);

    auto second = folder.start(QStringLiteral("links"), {}, env);
    QVERIFY(second->waitForFinished(waits::kMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(!second->readAllStandardOutput().contains("probe:"));
    // The second start ended without disturbing the first.
    QCOMPARE(first->state(), QProcess::Running);

    first->terminate();
    QVERIFY(first->waitForFinished(waits::kMs));
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
    // After SIGTERM, the socket file is gone from TMPDIR.
    QCOMPARE(QDir(tmp).entryList(QDir::System | QDir::Files), QStringList());
}

// SIGTERM goes the way of the window's close: the window hides, the
// library finishes what it owes, and only then the program ends.
void TestRunnerProcess::terminationWaitsForTheLibraryAsClosingDoes() {
    RunnerFolder folder;
    // In "finish" mode the probe prints "probe: holding the close" and finishes its work only
    // after it is asked to close.
    auto runner = folder.start(QStringLiteral("finish"));
    QByteArray out;
    connect(runner.get(), &QProcess::readyReadStandardOutput, this,
            [&] { out += runner->readAllStandardOutput(); });
    QTRY_VERIFY_WITH_TIMEOUT(out.contains("probe: holding the close"), waits::kMs);
    runner->terminate();
    QVERIFY(runner->waitForFinished(waits::kMs));
    out += runner->readAllStandardOutput();
    QCOMPARE(runner->exitStatus(), QProcess::NormalExit);
    QCOMPARE(runner->exitCode(), 0);
    // The two lines must be adjacent and in this order: the window hides first, the work finishes
    // after.
    QVERIFY2(out.contains("probe: asked to close, window hidden\nprobe: work finished\n"), out.constData());
}

void TestRunnerProcess::aStartThatCanNeitherHandOverNorLockLeavesTheRecord_data() {
    QTest::addColumn<QStringList>("arguments");
    // Both rows must fail the same way, with or without a link to hand over.
    QTest::newRow("no link") << QStringList();
    QTest::newRow("a return link") << QStringList{
        QStringLiteral("vaderorovuz://login-callback/?code=second")};
}

// The running instance is stopped (kill -STOP), so it answers no hand-over
// yet still holds the record: the second start says so and ends without
// loading App or writing a byte of the first one's folder.
void TestRunnerProcess::aStartThatCanNeitherHandOverNorLockLeavesTheRecord() {
    QFETCH(QStringList, arguments);
    RunnerFolder folder;
    // In "hold" mode the first instance keeps running with its preferences record written.
    auto first = folder.start(QStringLiteral("hold"));
    QByteArray firstOut;
    connect(first.get(), &QProcess::readyReadStandardOutput, this,
            [&] { firstOut += first->readAllStandardOutput(); });
    QTRY_VERIFY_WITH_TIMEOUT(firstOut.contains("probe: holding"), waits::kMs);
    const QString record =
        folder.dir.filePath(QStringLiteral("home/.local/share/" BUNDLE_IDENTIFIER "/preferences"));
    const QStringList before = snapshot(record);
    // The lock file and probe_key must both be present, so the later comparison has something to
    // protect.
    QVERIFY2(before.size() == 2, qPrintable(before.join(u'\n'))); // the lock and probe_key

    const pid_t pid = pid_t(first->processId());
    // SIGSTOP freezes the first process: it keeps its files and lock but answers nothing.
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    // If a check returns early, the guard resumes the first process so it can be ended with the
    // test; sending SIGCONT twice does no harm.
    auto resume = qScopeGuard([pid] { ::kill(pid, SIGCONT); });

    // In "channels" mode, a second start that became an instance would print probe lines and write
    // the preferences.
    auto second = folder.start(QStringLiteral("channels"), arguments);
    // The limit is longer than the usual wait, because the second start's hand-over gets no
    // answer.
    QVERIFY(second->waitForFinished(60000));
    const QString out = text(second->readAllStandardOutput());
    const QString err = text(second->readAllStandardError());
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    // Exit status 1 marks this refusal, apart from the 0 of a successful hand-over.
    QCOMPARE(second->exitCode(), 1);
    QVERIFY2(err.contains(QStringLiteral("Quenda NEM ya está abierta en este equipo.")), qPrintable(err));
    QVERIFY2(!out.contains(QStringLiteral("probe:")), qPrintable(out));
    // The record's files are unchanged down to size, modification time and bytes.
    QCOMPARE(snapshot(record), before);

    ::kill(pid, SIGCONT);
    // Resumed first, so the first process can handle SIGTERM and end normally.
    first->terminate();
    QVERIFY(first->waitForFinished(20000));
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestRunnerProcess)
#include "tst_runner_process.moc"
