/*
 * Tests EnvFile in four areas: reading the two backend settings from a .env file, the errors it
 * throws when a file cannot yield both, the default path and its environment override, and
 * locate's search for a shipped .env relative to the program folder. Each test builds its files in
 * its own QTemporaryDir, so it reads nothing outside that folder and leaves nothing behind. The
 * data functions hold the cases, and the matching slots run them one row at a time.
 */
#include "utils/env_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestEnvFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsBothKeys_data();
    void readsBothKeys();
    void refusesWhatCannotStart_data();
    void refusesWhatCannotStart();
    void overriddenByTheEnvironment();
    void foundWhereTheProgramShipsIt_data();
    void foundWhereTheProgramShipsIt();
};

namespace {
// Writes contents to a file named .env in dir and returns its path. The file is closed when QFile
// leaves scope, before the caller reads it.
QString writeFile(const QTemporaryDir& dir, const QByteArray& contents) {
    const QString path = dir.filePath(QStringLiteral(".env"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(contents);
    return path;
}
} // namespace

// Every row expects the same url and key. The reader must therefore skip comments and blank lines,
// strip CR, accept a last line without a newline, drop an export prefix, quotes and spaces around
// '=', ignore other keys, and split only at the first '='.
void TestEnvFile::readsBothKeys_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("plain") << QByteArray("SUPABASE_URL=http://127.0.0.1:54321\nSUPABASE_ANON_KEY=clave\n");
    QTest::newRow("comments, blanks, CRLF, no final newline")
        << QByteArray("# local\r\n\r\nSUPABASE_URL=http://127.0.0.1:54321\r\nSUPABASE_ANON_KEY=clave");
    QTest::newRow("quotes, export and spaces around '='")
        << QByteArray("export SUPABASE_URL = \"http://127.0.0.1:54321\"\nSUPABASE_ANON_KEY='clave'\n");
    QTest::newRow("other keys and a value holding '='")
        << QByteArray("OTRA=1\nSUPABASE_ANON_KEY=clave\nSUPABASE_URL=http://127.0.0.1:54321\nX=a=b\n");
}

void TestEnvFile::readsBothKeys() {
    QFETCH(QByteArray, contents);
    QTemporaryDir dir;
    const BackendSettings settings = EnvFile::readBackendSettings(writeFile(dir, contents));
    QCOMPARE(settings.url, QStringLiteral("http://127.0.0.1:54321"));
    QCOMPARE(settings.anonKey, QStringLiteral("clave"));
}

// named is the text the error message must contain. For "<path>" rows the message must name the
// file itself, because the whole file is missing, empty or blank. A key with an empty value, or
// one that appears only in a comment, counts as absent.
void TestEnvFile::refusesWhatCannotStart_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("named"); // what the message must name; "<path>" for the file
    QTest::newRow("missing file") << false << QByteArray() << "<path>";
    QTest::newRow("empty file") << true << QByteArray() << "<path>";
    QTest::newRow("only blanks") << true << QByteArray(" \n\t\n") << "<path>";
    QTest::newRow("no address") << true << QByteArray("SUPABASE_ANON_KEY=clave\n") << "SUPABASE_URL";
    QTest::newRow("no key") << true << QByteArray("SUPABASE_URL=http://127.0.0.1:54321\n") << "SUPABASE_ANON_KEY";
    QTest::newRow("key without a value")
        << true << QByteArray("SUPABASE_URL=http://127.0.0.1:54321\nSUPABASE_ANON_KEY=\n") << "SUPABASE_ANON_KEY";
    QTest::newRow("key commented out")
        << true << QByteArray("SUPABASE_URL=http://127.0.0.1:54321\n# SUPABASE_ANON_KEY=clave\n") << "SUPABASE_ANON_KEY";
}

void TestEnvFile::refusesWhatCannotStart() {
    QFETCH(bool, exists);
    QFETCH(QByteArray, contents);
    QFETCH(QString, named);
    QTemporaryDir dir;
    // For the missing-file row nothing is written, so the path points into an empty temporary
    // folder.
    const QString path = exists ? writeFile(dir, contents) : dir.filePath(QStringLiteral(".env"));
    try {
        EnvFile::readBackendSettings(path);
        // Reached only if no EnvFileError was thrown, which fails the row.
        QFAIL("accepted");
    } catch (const EnvFileError& e) {
        const QString message = QString::fromUtf8(e.what());
        QVERIFY2(message.contains(named == QLatin1String("<path>") ? path : named), qPrintable(message));
        // Every error message must name the file path, whatever else it names.
        QVERIFY2(message.contains(path), qPrintable(message));
    }
}

void TestEnvFile::overriddenByTheEnvironment() {
    // The variable's value is returned exactly as given. Once the variable is removed, the default
    // is expected to end in /assets/.env.
    qputenv("PLUMARIS_ENV_FILE", "/tmp/elsewhere/.env");
    QCOMPARE(EnvFile::defaultPath(), QStringLiteral("/tmp/elsewhere/.env"));
    qunsetenv("PLUMARIS_ENV_FILE");
    QVERIFY(EnvFile::defaultPath().endsWith(QStringLiteral("/assets/.env")));
}

void TestEnvFile::foundWhereTheProgramShipsIt_data() {
    // Each row lists the empty files to create and the folder handed to locate; expected is the
    // path locate must return, relative to the root. When no candidate is a regular file, locate
    // still returns the assets/.env path beside the program folder.
    QTest::addColumn<QStringList>("files");  // made under the temporary root
    QTest::addColumn<QString>("programDir"); // the program's folder, under the root
    QTest::addColumn<QString>("expected");
    QTest::newRow("macOS bundle") << QStringList{QStringLiteral("Q.app/Contents/Resources/assets/.env")}
                                  << "Q.app/Contents/MacOS" << "Q.app/Contents/Resources/assets/.env";
    QTest::newRow("bundle resources win over a stray copy")
        << QStringList{QStringLiteral("Q.app/Contents/Resources/assets/.env"),
                       QStringLiteral("Q.app/Contents/MacOS/assets/.env")}
        << "Q.app/Contents/MacOS" << "Q.app/Contents/Resources/assets/.env";
    QTest::newRow("build or Linux install") << QStringList{QStringLiteral("lib/q/assets/.env")} << "lib/q"
                                            << "lib/q/assets/.env";
    QTest::newRow("nowhere: named beside the program") << QStringList{} << "Q.app/Contents/MacOS"
                                                       << "Q.app/Contents/MacOS/assets/.env";
    QTest::newRow("a folder named .env is no file")
        << QStringList{QStringLiteral("Q.app/Contents/Resources/assets/.env/x")} << "Q.app/Contents/MacOS"
        << "Q.app/Contents/MacOS/assets/.env";
}

void TestEnvFile::foundWhereTheProgramShipsIt() {
    QFETCH(QStringList, files);
    QFETCH(QString, programDir);
    QFETCH(QString, expected);
    QTemporaryDir root;
    // The program folder is created even when files is empty, so the fallback row has a real
    // directory to start from.
    QDir(root.path()).mkpath(programDir);
    for (const QString& file : files) {
        QDir(root.path()).mkpath(QFileInfo(root.filePath(file)).path());
        QFile f(root.filePath(file));
        // Opening for writing creates an empty file; only its presence matters to locate.
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QCOMPARE(EnvFile::locate(root.filePath(programDir)), root.filePath(expected));
}

QTEST_MAIN(TestEnvFile)
#include "tst_env_file.moc"
