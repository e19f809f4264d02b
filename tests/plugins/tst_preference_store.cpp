/*
 * Exercises the preference store end to end. Each check builds a messenger, a host on a folder and
 * a client that talks to it through the messenger. It writes through the client, then proves the
 * result by opening a fresh host on the same folder, so what counts is what reached disk. Several
 * checks put a second host, a helper writer process or a lock-holding child on one folder, since
 * only the host holding the folder's lock may write or clean up leftovers. The kill, file-size and
 * full-disk checks show that a write either lands whole or leaves the old value and no temporary
 * file.
 */
#include "engine/messenger.h"
#include "engine/method_channel.h"
#include "fixtures/waits.h"
#include "plugins/preference_store/preference_store_channel.h"
#include "plugins/preference_store/preference_store_client.h"
#include "plugins/preference_store/preference_store_host.h"

#include <QCborMap>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace plumaris;
using plugins::PreferenceStoreClient;
using plugins::PreferenceStoreHost;

namespace {
// Must match preference_burst_writer.cpp.
QString burstValue(int i) {
    // Each unit is "valor-", the index zero-padded to five digits, then "-ñ-", which is 14
    // characters. For i = 7 that is "valor-00007-ñ-", repeated 150 times into 2100 characters, so
    // a value cut mid-write differs from the expected text.
    return QStringLiteral("valor-%1-ñ-").arg(i, 5, 10, QLatin1Char('0')).repeated(150);
}

// A running store: the host over `folder` and a fresh client.
struct Store {
    // Declared first so it is built before the host and client that take its two ends, and
    // destroyed after them.
    engine::Messenger messenger;
    // Opens on the folder given to the constructor; when several Stores share a folder, only one
    // of them holds its lock.
    PreferenceStoreHost host;
    PreferenceStoreClient client{messenger.app()};
    explicit Store(const QString& folder)
        : host(messenger.host(), folder) {}
};
} // namespace

class TestPreferenceStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void survivesARestartOfItsHost();
    void keysKeepOneStableOrder();
    void awkwardKeysStayInsideTheFolder_data();
    void awkwardKeysStayInsideTheFolder();
    void keysDifferingOnlyInCaseNeverShareAFile();
    void killedWriterLeavesEveryAcknowledgedWrite();
    void onlyTheLockHolderRemovesStaleTemporaries();
    void aHostWithoutTheLockNeverWrites_data();
    void aHostWithoutTheLockNeverWrites();
    void writeThatCannotCompleteFailsAndKeepsTheOldValue_data();
    void writeThatCannotCompleteFailsAndKeepsTheOldValue();
    void fullTmpfsRefusesTheWrite();
};

void TestPreferenceStore::survivesARestartOfItsHost() {
    QTemporaryDir dir;
    {
        // The inner scope destroys this store before the next one opens, so the second sees only
        // what the first left on disk.
        Store store(dir.path());
        store.client.setString(QStringLiteral("asistencias"), QStringLiteral("[{\"estado\":\"presente\"}]"));
        store.client.setBool(QStringLiteral("settings_auto_sync_enabled"), false);
        // An empty text is stored as a present key: the later comparison of the optional result
        // against an empty string only matches an optional that holds a value.
        store.client.setString(QStringLiteral("vacío"), QString());
        store.client.setString(QStringLiteral("borrado"), QStringLiteral("x"));
        // remove reports whether the key existed: true for one just written, false for one never
        // set.
        QVERIFY(store.client.remove(QStringLiteral("borrado")));
        QVERIFY(!store.client.remove(QStringLiteral("nunca")));
    }
    Store again(dir.path());
    QCOMPARE(again.client.getString(QStringLiteral("asistencias")),
             QStringLiteral("[{\"estado\":\"presente\"}]"));
    QCOMPARE(again.client.getBool(QStringLiteral("settings_auto_sync_enabled")), false);
    QCOMPARE(again.client.getString(QStringLiteral("vacío")), QString());
    QVERIFY(!again.client.containsKey(QStringLiteral("borrado")));
    // A kind asked for as the other is absent, not converted.
    QCOMPARE(again.client.getBool(QStringLiteral("asistencias")), std::nullopt);

    // clear must reach the disk too: a new store on the folder finds no keys at all.
    again.client.clear();
    Store cleared(dir.path());
    QVERIFY(cleared.client.getKeys().isEmpty());
}

void TestPreferenceStore::keysKeepOneStableOrder() {
    QTemporaryDir dir;
    const QStringList written = {QStringLiteral("grupos"),      QStringLiteral("Zeta"),
                                 QStringLiteral("alumnos"),     QStringLiteral("sb-auth-token"),
                                 QStringLiteral("rasgos_9f1c"), QStringLiteral("ñandú"),
                                 QStringLiteral("a.b"),         QStringLiteral("A")};
    QStringList firstOrder;
    {
        Store store(dir.path());
        for (const QString& key : written)
            store.client.setString(key, key);
        firstOrder = store.client.getKeys();
    }
    // std::sort on QString compares UTF-16 code units, so capitals come first and "ñandú" last: A,
    // Zeta, a.b, alumnos, grupos, rasgos_9f1c, sb-auth-token, ñandú.
    QStringList sorted = written;
    std::sort(sorted.begin(), sorted.end());
    // The same sorted order is expected before and after a restart, whatever order the keys were
    // written in.
    QCOMPARE(firstOrder, sorted);
    Store again(dir.path());
    QCOMPARE(again.client.getKeys(), sorted);
}

void TestPreferenceStore::awkwardKeysStayInsideTheFolder_data() {
    QTest::addColumn<QString>("key");
    QTest::newRow("parent") << QStringLiteral("..");
    QTest::newRow("dot") << QStringLiteral(".");
    QTest::newRow("climbing path") << QStringLiteral("../../etc/passwd");
    QTest::newRow("slash") << QStringLiteral("a/b");
    QTest::newRow("backslash") << QStringLiteral("a\\b");
    QTest::newRow("percent") << QStringLiteral("100%");
    QTest::newRow("looks encoded") << QStringLiteral("%2E%2E");
    QTest::newRow("suffix inside") << QStringLiteral("x.pref");
    QTest::newRow("emoji") << QStringLiteral("tema 🎨");
}

void TestPreferenceStore::awkwardKeysStayInsideTheFolder() {
    QFETCH(QString, key);
    QTemporaryDir parent;
    // The folder is a child that does not exist yet; a file that a key escaped into would show up
    // as a second entry beside it in the parent.
    const QString folder = QDir(parent.path()).filePath(QStringLiteral("preferences"));
    {
        Store store(folder);
        store.client.setString(key, QStringLiteral("valor"));
    }
    QCOMPARE(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("preferences")});
    // One file per key; QDir::Files without QDir::Hidden leaves dot-files out of this count.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    Store again(folder);
    // The key must come back exactly from its file name, so the name mapping has to be reversible
    // for every row.
    QCOMPARE(again.client.getKeys(), QStringList{key});
    QCOMPARE(again.client.getString(key), QStringLiteral("valor"));
}

void TestPreferenceStore::keysDifferingOnlyInCaseNeverShareAFile() {
    // The macOS disk is case-insensitive by default: "Token" and "token"
    // must not land on one file there.
    const QString upper = PreferenceStoreHost::fileNameForKey(QStringLiteral("Token"));
    const QString lower = PreferenceStoreHost::fileNameForKey(QStringLiteral("token"));
    QVERIFY(upper.compare(lower, Qt::CaseInsensitive) != 0);
    // keyForFileName undoes fileNameForKey, case included.
    QCOMPARE(PreferenceStoreHost::keyForFileName(upper), QStringLiteral("Token"));

    QTemporaryDir dir;
    Store store(dir.path());
    store.client.setString(QStringLiteral("Token"), QStringLiteral("mayúscula"));
    store.client.setString(QStringLiteral("token"), QStringLiteral("minúscula"));
    Store again(dir.path());
    QCOMPARE(again.client.getString(QStringLiteral("Token")), QStringLiteral("mayúscula"));
    QCOMPARE(again.client.getString(QStringLiteral("token")), QStringLiteral("minúscula"));
}

// kill -9 mid-burst: every acknowledged write is on disk whole, and so is
// anything else that got there. PLUMARIS_KILL_CYCLES repeats it on the same
// folder, each kill at another point (an endurance run); the next writer
// is the folder's holder and cleans up what the killed one left.
void TestPreferenceStore::killedWriterLeavesEveryAcknowledgedWrite() {
    QTemporaryDir dir;
    // An unset or non-numeric PLUMARIS_KILL_CYCLES reads as 0 and is raised to one cycle.
    const int cycles = qMax(1, qEnvironmentVariableIntValue("PLUMARIS_KILL_CYCLES"));
    qsizetype total = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        // A single run kills after 300 acknowledgements. An endurance run moves the point between
        // 1 and 400: cycle 0 gives 1, cycle 1 gives 98, and cycle 5 gives 1 + 485 % 400 = 86.
        const int killAfter = cycles == 1 ? 300 : 1 + (cycle * 97) % 400;
        QProcess writer;
        writer.setProgram(QStringLiteral(BURST_WRITER));
        writer.setArguments({dir.path(), QStringLiteral("1000000")});
        // Kept separate so only the writer's standard output, where the ack lines arrive, feeds
        // the count.
        writer.setProcessChannelMode(QProcess::SeparateChannels);
        QByteArray output;
        connect(&writer, &QProcess::readyReadStandardOutput, this,
                [&] { output += writer.readAllStandardOutput(); });
        writer.start();
        QVERIFY(writer.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(output.count('\n') >= killAfter, waits::kMs);
        writer.kill(); // SIGKILL: no cleanup, no flush, mid-write
        QVERIFY(writer.waitForFinished(10000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        // Output printed before the kill but not yet read is gathered here, so acknowledgements
        // after the kill point are checked as well.
        output += writer.readAllStandardOutput();

        QList<int> acknowledged;
        for (const QByteArray& line : output.split('\n')) {
            // Only lines starting with "ack " count; the number after it is the index of the
            // acknowledged write.
            if (line.startsWith("ack "))
                acknowledged.append(line.mid(4).toInt());
        }
        // There are at least killAfter acks, and killAfter is at least 1, so acknowledged.last()
        // below always has an element.
        QVERIFY(acknowledged.size() >= killAfter);
        total += acknowledged.size();

        engine::Messenger spare;
        // A second messenger and host read the folder as the killed writer left it; readAll
        // reports any problem through error, and an empty error is required.
        PreferenceStoreHost reader(spare.host(), dir.path());
        QString error;
        const QMap<QString, QCborValue> stored = reader.readAll(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (int i : acknowledged) {
            const QString key = QStringLiteral("burst_%1").arg(i, 5, 10, QLatin1Char('0'));
            QVERIFY2(stored.contains(key), qPrintable(key));
            // Every fifth index (those ending in 4 or 9) is a flag, true when the index is even,
            // so burst_00004 holds true and burst_00009 false. The rest hold burstValue(i).
            if (i % 5 == 4)
                QCOMPARE(stored.value(key), QCborValue(i % 2 == 0));
            else
                QCOMPARE(stored.value(key).toString(), burstValue(i));
        }
        // The key rewritten each round holds the last acknowledged value or
        // the one in flight when the kill came, never a cut-off text.
        const int last = acknowledged.last();
        const QString counter = stored.value(QStringLiteral("contador")).toString();
        // With last = 312, only "312" or "313" passes.
        QVERIFY2(counter == QString::number(last) || counter == QString::number(last + 1), qPrintable(counter));
        // Whatever else reached the disk is whole, too.
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            if (!it.key().startsWith(QLatin1String("burst_")) || !it.value().isString())
                continue;
            // mid(6) drops the six characters of "burst_", so "burst_00042" is checked against
            // burstValue(42).
            QCOMPARE(it.value().toString(), burstValue(it.key().mid(6).toInt()));
        }
    }
    if (cycles > 1)
        qInfo("%d kills, %lld acknowledged writes, none lost or torn", cycles, static_cast<long long>(total));
}

// One process at a time holds the folder: a second one on the same record
// is told so and touches no temporary file, since it may be the holder's
// write in flight; the next holder, after a kill -9, removes the leftovers.
void TestPreferenceStore::onlyTheLockHolderRemovesStaleTemporaries() {
    QTemporaryDir dir;
    {
        Store first(dir.path());
        first.client.setString(QStringLiteral("grupos"), QStringLiteral("[1]"));
        // The first store takes the lock; a second store in the same process on the same folder
        // does not get it.
        QVERIFY(first.host.holdsFolderLock());
        Store second(dir.path());
        QVERIFY(!second.host.holdsFolderLock());
    }
    // A leftover temporary named after the key's file, like one a killed writer could leave
    // behind.
    const QString stale = QDir(dir.path()).filePath(PreferenceStoreHost::fileNameForKey(QStringLiteral("grupos")) +
                                                    QStringLiteral(".tmp-Ab12Cd"));
    {
        QFile file(stale);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\x01[1,2");
    }
    QProcess holder;
    // Another process holding the lock, alone (no child that inherits it).
    holder.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import fcntl, sys, time\n"
                                 "f = open(sys.argv[1], 'a')\n"
                                 "fcntl.flock(f, fcntl.LOCK_EX)\n"
                                 "print('held', flush=True)\n"
                                 "time.sleep(60)\n"),
                  QDir(dir.path()).filePath(QStringLiteral(".lock"))});
    QVERIFY(holder.waitForStarted());
    // Waits for the child's "held" line, so the lock is already taken before the next store opens.
    QVERIFY(holder.waitForReadyRead(waits::kMs));
    // Kills the child on every exit from the test, including a failed check that returns early.
    const auto stop = qScopeGuard([&holder] {
        holder.kill();
        holder.waitForFinished();
    });
    {
        Store other(dir.path());
        QVERIFY(!other.host.holdsFolderLock());
        // Without the lock the host leaves the temporary file in place.
        QVERIFY(QFile::exists(stale));
    }
    holder.kill(); // SIGKILL: the system drops its lock
    QVERIFY(holder.waitForFinished());
    Store next(dir.path());
    QVERIFY(next.host.holdsFolderLock());
    QVERIFY(!QFile::exists(stale));
    // Removing the temporary leaves the committed value untouched.
    QCOMPARE(next.client.getString(QStringLiteral("grupos")), QStringLiteral("[1]"));
}

void TestPreferenceStore::aHostWithoutTheLockNeverWrites_data() {
    QTest::addColumn<QString>("operation");
    QTest::newRow("set a text") << QStringLiteral("setString");
    QTest::newRow("set a flag") << QStringLiteral("setBool");
    QTest::newRow("remove a key") << QStringLiteral("remove");
    QTest::newRow("clear") << QStringLiteral("clear");
}

// A second host on a held folder (in this process or another) reads it but
// changes nothing in it: each change fails and the first one's files stay
// byte for byte; once the holder is gone, the next host may write.
void TestPreferenceStore::aHostWithoutTheLockNeverWrites() {
    QFETCH(QString, operation);
    QTemporaryDir dir;
    // Snapshot of the folder: every file, hidden ones such as the lock file included, sorted by
    // name, each with its content in hex, or "?" when it cannot be opened. Equal snapshots mean
    // nothing was added, removed, renamed or rewritten.
    auto files = [&dir] {
        QStringList listed;
        const QDir folder(dir.path());
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            QFile file(folder.filePath(name));
            listed.append(name + u' ' +
                          QString::fromLatin1(file.open(QIODevice::ReadOnly) ? file.readAll().toHex() : "?"));
        }
        return listed;
    };
    // Held through a pointer so it can be released mid-test, freeing the lock for the next store.
    auto first = std::make_unique<Store>(dir.path());
    first->client.setString(QStringLiteral("grupos"), QStringLiteral("[1]"));
    first->client.setBool(QStringLiteral("settings_auto_sync_enabled"), true);
    const QStringList before = files();
    {
        Store second(dir.path());
        QVERIFY(!second.host.holdsFolderLock());
        // Reading still works for a host without the lock.
        QCOMPARE(second.client.getString(QStringLiteral("grupos")), QStringLiteral("[1]"));
        const QString key = QStringLiteral("grupos");
        auto change = [&] {
            if (operation == QLatin1String("setString"))
                second.client.setString(key, QStringLiteral("[\"del segundo\"]"));
            else if (operation == QLatin1String("setBool"))
                second.client.setBool(key, false);
            else if (operation == QLatin1String("remove"))
                second.client.remove(key);
            else
                second.client.clear();
        };
        // Each operation must throw PreferenceStoreError rather than fail silently.
        QVERIFY_THROWS_EXCEPTION(plugins::PreferenceStoreError, change());
        QCOMPARE(files(), before);
    }
    // Destroying the first store releases the lock; the second is already gone by now.
    first.reset();
    Store next(dir.path());
    QVERIFY(next.host.holdsFolderLock());
    next.client.setString(QStringLiteral("grupos"), QStringLiteral("[2]"));
    // A temporary store reads the value back while next still holds the lock, confirming the write
    // reached disk.
    QCOMPARE(Store(dir.path()).client.getString(QStringLiteral("grupos")), QStringLiteral("[2]"));
}

void TestPreferenceStore::writeThatCannotCompleteFailsAndKeepsTheOldValue_data() {
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("stored");
    // The limit counts the one-byte type tag too.
    QTest::newRow("cut off at 1 KiB") << 1024 << 2251 << false;
    QTest::newRow("nothing may be written") << 0 << 10 << false;
    // 1023 characters plus the tag byte reach the limit exactly, so the value is kept. 2251
    // overruns 1024 part-way, and a limit of 0 refuses even the first byte.
    QTest::newRow("exactly fits") << 1024 << 1023 << true;
}

// A file-size limit makes write() fail part-way, as a full disk does; the
// writer runs in a child so the limit binds it alone.
void TestPreferenceStore::writeThatCannotCompleteFailsAndKeepsTheOldValue() {
    QFETCH(int, limit);
    QFETCH(int, size);
    QFETCH(bool, stored);
    QTemporaryDir dir;
    {
        engine::Messenger messenger;
        PreferenceStoreHost host(messenger.host(), dir.path());
        PreferenceStoreClient(messenger.app()).setString(QStringLiteral("grupos"), QStringLiteral("[\"antes\"]"));
    }
    QProcess writer;
    writer.start(QStringLiteral(BURST_WRITER), {QStringLiteral("--fsize-limit"), QString::number(limit), dir.path(),
                                               QStringLiteral("grupos"), QString::number(size)});
    // The child exits normally either way and reports on stdout whether the value was stored or
    // refused.
    QVERIFY(writer.waitForFinished(30000));
    QCOMPARE(writer.exitCode(), 0);
    QCOMPARE(writer.readAllStandardOutput().trimmed(), stored ? QByteArray("stored") : QByteArray("refused"));

    engine::Messenger spare;
    PreferenceStoreHost reader(spare.host(), dir.path());
    QString error;
    const QString value = reader.readAll(&error).value(QStringLiteral("grupos")).toString();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A stored write holds size copies of 'x'; a refused one leaves the seeded text.
    QCOMPARE(value, stored ? QString(size, QLatin1Char('x')) : QStringLiteral("[\"antes\"]"));
    // No half-written temporary file stays behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{PreferenceStoreHost::fileNameForKey(QStringLiteral("grupos"))});
}

// The same on a real full file system, where the test may mount one.
void TestPreferenceStore::fullTmpfsRefusesTheWrite() {
    QTemporaryDir mountPoint;
    const QString where = mountPoint.path();
    // Mounting needs privileges; where the command fails, the test is skipped instead of failing.
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    QStringLiteral("size=64k"), QStringLiteral("tmpfs"), where}) != 0)
        QSKIP("a tmpfs cannot be mounted here");
    // Declared before the messenger and the hosts, so it unmounts only after they are destroyed,
    // and before the temporary mount point is removed.
    auto unmount = qScopeGuard([where] { QProcess::execute(QStringLiteral("umount"), {where}); });
    engine::Messenger messenger;
    PreferenceStoreHost host(messenger.host(), where);
    PreferenceStoreClient client(messenger.app());
    client.setString(QStringLiteral("alumnos"), QStringLiteral("[1,2,3]"));
    bool refused = false;
    try {
        // 204800 characters cannot fit in a 64 KiB file system at one byte or more each, so the
        // write must throw.
        client.setString(QStringLiteral("alumnos"), QString(200 * 1024, QLatin1Char('x')));
    } catch (const std::exception&) {
        refused = true;
    }
    QVERIFY(refused);
    // The same client still reports the old value after the refused write.
    QCOMPARE(client.getString(QStringLiteral("alumnos")), std::optional<QString>(QStringLiteral("[1,2,3]")));
    engine::Messenger spare;
    PreferenceStoreHost reader(spare.host(), where);
    QString error;
    QCOMPARE(reader.readAll(&error).value(QStringLiteral("alumnos")).toString(), QStringLiteral("[1,2,3]"));
    // Only the key's file remains and no partial temporary is left; hidden entries fall outside
    // this filter.
    QCOMPARE(QDir(where).entryList(QDir::Files).size(), 1);
}

QTEST_MAIN(TestPreferenceStore)
#include "tst_preference_store.moc"
