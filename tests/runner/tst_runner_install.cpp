// The Linux install: `cmake --install` into a fresh prefix, then the
// installed program started as the desktop starts it, with nothing of the
// build tree or of the system's fonts to fall back on; and again once the
// whole tree has been moved to another folder, since nothing in it names
// the folder it was installed to (the desktop entry aside).

#include "fixtures/waits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Path of the installed app folder relative to the prefix: "lib/" plus the bundle identifier.
// Every file checked inside the install is located through it.
const QString appDir = QStringLiteral("lib/" BUNDLE_IDENTIFIER);

// Result of one cmake --install run. exitCode stays -1 when cmake timed out or crashed, so any
// check for 0 fails. output holds stdout and stderr together.
struct Install {
    int exitCode = -1;
    QString output;
};

// Runs cmake --install of the build tree into prefix, with a limit of 120 seconds.
// PLUMARIS_ENV_FILE is first removed from the inherited environment so a value from the test's own
// shell cannot leak in. It is set again only when envFile is non-empty, so an empty envFile means
// cmake sees no such variable at all; the "no .env" row relies on this.
Install install(const QString& prefix, const QString& envFile) {
    QProcess cmake;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PLUMARIS_ENV_FILE"));
    if (!envFile.isEmpty())
        env.insert(QStringLiteral("PLUMARIS_ENV_FILE"), envFile);
    cmake.setProcessEnvironment(env);
    // Channels are merged so the output also holds cmake's errors; the refusal tests search that
    // text for the name of the missing setting.
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(CMAKE_COMMAND),
                {QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"), prefix});
    // On timeout the default Install is returned: exit code -1 and empty output.
    if (!cmake.waitForFinished(120000))
        return {};
    // An abnormal exit is reported as -1 instead of QProcess's exit code, so a crashed install
    // never reads as success.
    return {cmake.exitStatus() == QProcess::NormalExit ? cmake.exitCode() : -1,
            QString::fromUtf8(cmake.readAll())};
}

// Returns the whole file as bytes, or an empty array when it cannot be opened, so a missing file
// reads as empty.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// All tests share one install, made by initTestCase into m_prefix under m_root. The "moved" row
// renames that tree away and back again, so every other test finds it at m_prefix.
class TestRunnerInstall : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void installCarriesWhatTheProgramNeeds();
    void installedProgramStartsFromItsOwnFiles_data();
    void installedProgramStartsFromItsOwnFiles();
    void refusedWithoutUsableSettings_data();
    void refusedWithoutUsableSettings();

private:
    // Temporary root holding the shared prefix and, during the moved row, the "elsewhere" folder;
    // it is deleted together with the test object.
    QTemporaryDir m_root;
    QString m_prefix;
};

void TestRunnerInstall::initTestCase() {
    QVERIFY(m_root.isValid());
    // The prefix is a subfolder that does not exist yet; cmake creates it.
    m_prefix = m_root.filePath(QStringLiteral("prefix"));
    // A build configured with its own .env ships that one.
    const Install done = install(m_prefix, QStringLiteral(FIXTURE_ENV));
    // The message carries cmake's output, so a failed install shows why it failed.
    QVERIFY2(done.exitCode == 0, qPrintable(done.output));
}

void TestRunnerInstall::installCarriesWhatTheProgramNeeds() {
    const QDir prefix(m_prefix);
    const QString program = prefix.filePath(appDir + QStringLiteral("/PlumarisRunner"));
    QVERIFY(QFileInfo(program).isExecutable());
    for (const char* file : {"libApp.so", "libPlumarisEngine.so", "libPlumarisChannels.so", "fonts/Roboto-Regular.ttf",
                             "fonts/MaterialIcons-Regular.ttf", "fonts/NotoColorEmoji.ttf"})
        QVERIFY2(QFileInfo::exists(prefix.filePath(appDir + u'/' + QLatin1String(file))), file);

    // CONFIGURED_ENV_FILE is empty unless the build was configured with its own .env. When it is
    // set, the installed .env must equal that file; otherwise it must equal the fixture that
    // initTestCase passed through PLUMARIS_ENV_FILE.
    const QString configured = QStringLiteral(CONFIGURED_ENV_FILE);
    QCOMPARE(contents(prefix.filePath(appDir + QStringLiteral("/assets/.env"))),
             contents(configured.isEmpty() ? QStringLiteral(FIXTURE_ENV) : configured));

    // The link in bin and the desktop entry both reach the installed program.
    QCOMPARE(QFileInfo(prefix.filePath(QStringLiteral("bin/quenda-nem"))).canonicalFilePath(),
             QFileInfo(program).canonicalFilePath());
    // The desktop entry is the one file that names the install folder, so its Exec line is checked
    // against the program's absolute path in the original prefix.
    const QString desktop =
        QString::fromUtf8(contents(prefix.filePath(QStringLiteral("share/applications/" BUNDLE_IDENTIFIER ".desktop"))));
    // The launcher replaces %u with the URL being opened, so the program gets the link as its
    // argument.
    QVERIFY2(desktop.contains(QStringLiteral("\nExec=") + program + QStringLiteral(" %u\n")), qPrintable(desktop));
    // The entry registers the program as the handler of the app's URL scheme.
    QVERIFY(desktop.contains(QStringLiteral("MimeType=x-scheme-handler/" URL_SCHEME ";")));
}

void TestRunnerInstall::installedProgramStartsFromItsOwnFiles_data() {
    QTest::addColumn<bool>("moved");
    QTest::newRow("where it was installed") << false;
    QTest::newRow("moved to another folder") << true;
}

void TestRunnerInstall::installedProgramStartsFromItsOwnFiles() {
    QFETCH(bool, moved);
    // The tree moves as a whole (the bin link and all), and back afterwards.
    const QString prefix = moved ? m_root.filePath(QStringLiteral("elsewhere/quenda")) : m_prefix;
    if (moved) {
        // The parent is created first, because a rename cannot create the folder it moves into.
        QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("elsewhere"))));
        QVERIFY(QDir().rename(m_prefix, prefix));
    }
    // The guard renames the tree back even when a check returns early, so the shared prefix is at
    // m_prefix for whatever runs next.
    const auto moveBack = qScopeGuard([&] {
        if (moved)
            QDir().rename(prefix, m_prefix);
    });
    // A fresh home for each row, so no settings or caches from an earlier start exist.
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("run"));
    // Owner-only access (0700), the mode the XDG base directory specification requires of a
    // runtime directory.
    QFile::setPermissions(home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A font configuration with no folders: the system knows no font, so
    // every family must come from the install.
    const QString fontsConf = home.filePath(QStringLiteral("fonts.conf"));
    {
        QFile conf(fontsConf);
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // The configuration holds only a cache folder inside the home, so fontconfig writes
        // nowhere else.
        conf.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                   "<cachedir>" + home.filePath(QStringLiteral("fc-cache")).toUtf8() + "</cachedir>\n</fontconfig>\n");
    }
    // The environment is built from scratch and only PATH is carried over. No variable of the
    // test's shell can point the program back at the build tree or at a .env file.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    // The offscreen platform with a screen configuration file lets the program run without a
    // display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=" SCREEN_CONFIG));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("FONTCONFIG_FILE"), fontsConf);
    env.insert(QStringLiteral("PLUMARIS_SESSION_STORE"), QStringLiteral("memory"));
    // Turns on the plumaris.fonts debug category; its "Font <family> from <path>" lines are what
    // the checks below read.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("plumaris.fonts.debug=true"));

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    // Started through the bin link, as a launcher on PATH would start it.
    program.start(QDir(prefix).filePath(QStringLiteral("bin/quenda-nem")), {});
    QVERIFY(program.waitForStarted(waits::kMs));
    QString out;
    // The trailing slash makes the matches below require this prefix's fonts folder itself.
    const QString fonts = QDir(prefix).filePath(appDir + QStringLiteral("/fonts/"));
    // Each readAll drains QProcess's buffer, so every chunk is appended to out before searching
    // it.
    const auto loaded = [&] {
        out += QString::fromUtf8(program.readAll());
        // Start-up counts as under way once the emoji family is reported from the install; the
        // other families are checked after the wait below.
        return out.contains(QStringLiteral("Font Noto Color Emoji from ") + fonts);
    };
    QTRY_VERIFY2_WITH_TIMEOUT(loaded(), qPrintable(out), waits::kMs);
    // Let the start-up run on; it ends by putting the app's screen into
    // the window, or says why it could not.
    QTest::qWait(1500);
    // Picks up whatever the program printed during the wait.
    out += QString::fromUtf8(program.readAll());
    // Still running means start-up neither crashed nor exited.
    QCOMPARE(program.state(), QProcess::Running);

    for (const char* family : {"Roboto", "Material Icons", "Noto Color Emoji"})
        QVERIFY2(out.contains(QStringLiteral("Font ") + QLatin1String(family) + QStringLiteral(" from ") + fonts),
                 qPrintable(out));
    QVERIFY2(!out.contains(QStringLiteral("Font not found")), qPrintable(out));
    QVERIFY2(!out.contains(QStringLiteral("Start-up failed")), qPrintable(out));
    // Any line naming .env fails the row, whatever that line says.
    QVERIFY2(!out.contains(QStringLiteral(".env")), qPrintable(out));

    // App and the engine are the installed copies, not the build's.
    const QString maps = QString::fromUtf8(contents(QStringLiteral("/proc/%1/maps").arg(program.processId())));
    QVERIFY2(maps.contains(QDir(prefix).filePath(appDir + QStringLiteral("/libApp.so"))), qPrintable(maps));
    QVERIFY(maps.contains(QDir(prefix).filePath(appDir + QStringLiteral("/libPlumarisEngine.so"))));
    QVERIFY(!maps.contains(QStringLiteral(BUILD_DIR "/bin/")));
    // After the move, no mapped file may lie under the old prefix.
    if (moved)
        QVERIFY2(!maps.contains(m_prefix + u'/'), qPrintable(maps));

    // terminate sends SIGTERM; a kill follows after 10 s, so the program is gone before the guard
    // renames the tree back.
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
}

// Each row gives the .env text to install with and the name the failed install's output must
// contain.
void TestRunnerInstall::refusedWithoutUsableSettings_data() {
    QTest::addColumn<QByteArray>("envText"); // empty: no .env at all
    QTest::addColumn<QString>("named");
    QTest::newRow("no .env") << QByteArray() << "PLUMARIS_ENV_FILE";
    QTest::newRow("no public key") << QByteArray("SUPABASE_URL=http://127.0.0.1:9\n") << "SUPABASE_ANON_KEY";
    // The address is present but set to an empty quoted value, while the key is present.
    QTest::newRow("an empty address")
        << QByteArray("SUPABASE_URL=\"\"\nSUPABASE_ANON_KEY=clave\n") << "SUPABASE_URL";
}

void TestRunnerInstall::refusedWithoutUsableSettings() {
    // In such a build the install ships the configured file, so the bad one would not be used.
    if (!QStringLiteral(CONFIGURED_ENV_FILE).isEmpty())
        QSKIP("this build ships the .env it was configured with");
    QFETCH(QByteArray, envText);
    QFETCH(QString, named);
    QTemporaryDir dir;
    QString envFile;
    // An empty envText writes no file, and install() then leaves PLUMARIS_ENV_FILE unset.
    if (!envText.isEmpty()) {
        envFile = dir.filePath(QStringLiteral("bad.env"));
        QFile file(envFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(envText);
    }
    // A fresh prefix of its own, apart from the shared install.
    const QString prefix = dir.filePath(QStringLiteral("prefix"));
    const Install done = install(prefix, envFile);
    QVERIFY2(done.exitCode != 0, qPrintable(done.output));
    QVERIFY2(done.output.contains(named), qPrintable(done.output));
    // Nothing half-installed.
    QVERIFY(!QFileInfo::exists(QDir(prefix).filePath(appDir)));
}

QTEST_MAIN(TestRunnerInstall)
#include "tst_runner_install.moc"
