/*
 * Tests VideotecaService's table parsing and its choice between cached, downloaded and built-in
 * tables. Parsing tests feed text straight to parseData. Request tests store a cache through
 * VideotecaFixture, point the backend client at either the local cloud fixture or one of two small
 * TCP servers, await getVideotecaData, and then check the returned table, the download requests
 * seen, the preference keys left on disk and the console output. A fixed clock pins "now", so
 * cache ages in hours are exact. Download limits and the message handler are process-wide, so
 * tests that change them put them back afterwards.
 */
#include "fixtures/log_capture.h"
#include "fixtures/preference_fixture.h"
#include "fixtures/sync/local_cloud_fixture.h"

#include "data/app_data.h"
#include "services/platform.h"
#include "services/videoteca_service.h"
#include "utils/iso_date.h"

#include <QFile>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using synctest::await;
using Json = VideotecaService::Json;

namespace {

// The instant the fixed clock reports. hoursAgo counts back from it, and freshness expects this
// same instant, formatted with milliseconds, as the stored download time.
const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0));
// Prefix of the request line the local cloud logs for a table download. downloads() counts lines
// that start with it, and missingObjectKeepsTheCache adds " 404" to it to match the status.
const QString kDownloadLine = QStringLiteral("GET /storage/v1/object/videoteca/videoteca_completa.json");
// A one-entry table whose grade can only come from the cache, so firstGrade tells it apart from
// the sample and built-in tables, which both start with "1er Grado".
const QString kCachedText = QStringLiteral(R"([{"grade":"de la caché","gradeId":1}])");

QString samplePath() {
    // PLUMARIS_SAMPLES_DIR is a build-time string literal, joined to the file name by literal
    // concatenation.
    return QStringLiteral(PLUMARIS_SAMPLES_DIR "/videoteca_completa.json");
}

QString fileText(const QString& path) {
    QFile file(path);
    // Gives an empty string when the file cannot be opened, so a comparison against a missing
    // sample fails instead of throwing.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString firstGrade(const VideotecaService::Table& table) {
    // Guards each step so that reading a table with no string grade yields an empty string rather
    // than a JSON type exception.
    if (table.isEmpty() || !table.first().contains("grade") || !table.first()["grade"].is_string())
        return {};
    return QString::fromStdString(table.first()["grade"].get<std::string>());
}

int downloads(const QStringList& lines) {
    int n = 0;
    for (const QString& line : lines)
        n += line.startsWith(kDownloadLine) ? 1 : 0;
    return n;
}

// Builds depth balanced brackets; for example, nested(2) is "[[]]". The parse rows wrap it in
// [{"a":...}], which adds two more levels.
QString nested(int depth) {
    return QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
}

// Answers every request with one fixed status and body, or, when silent,
// reads the request and never answers: for the answers the local cloud
// never gives (its storage holds only JSON lists).
class FixedAnswerServer {
public:
    FixedAnswerServer(int status, QByteArray body, bool silent = false)
        : m_status(status), m_body(std::move(body)), m_silent(silent) {
        // Port 0 lets the system pick a free port, which url() then reads back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // Drains every pending connection, because one newConnection signal can stand for
            // several.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    int requests() const { return m_requests; }

private:
    // Collects a socket's bytes until the blank line that ends the headers. A request counts once,
    // when its headers are complete, and its buffer is then dropped.
    void answer(QTcpSocket* socket) {
        QByteArray& seen = m_pending[socket];
        seen += socket->readAll();
        if (!seen.contains("\r\n\r\n"))
            return;
        ++m_requests;
        m_pending.remove(socket);
        // A silent server counts the request but never writes, so the client sees a stall.
        // stalledDownloadTimesOut depends on this.
        if (m_silent)
            return;
        // The status is whatever the test chose, with the same reason phrase each time.
        // Content-Length matches the body, and the connection is closed after the write.
        socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " Fixed\r\nContent-Type: application/json\r\n"
                      "Content-Length: " + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" +
                      m_body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    int m_status;
    QByteArray m_body;
    bool m_silent;
    int m_requests = 0;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

// Answers with a table that never ends in time: an over-cap length, a body
// without end, or one that trickles in a byte at a time.
class OverlongServer {
public:
    enum Kind { announcedOverCap, endless, trickle };

    explicit OverlongServer(Kind kind)
        : m_kind(kind) {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    int requests() const { return m_requests; }

private:
    void answer(QTcpSocket* socket) {
        QByteArray& seen = m_pending[socket];
        seen += socket->readAll();
        if (!seen.contains("\r\n\r\n"))
            return;
        ++m_requests;
        m_pending.remove(socket);
        // The head has no ending blank line, so each case adds its own length header, or none,
        // before the body.
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
        switch (m_kind) {
        case announcedOverCap:
            // Says so up front, then sends as much as it is let.
            head += "Content-Length: " + QByteArray::number(kAnnounced) + "\r\n\r\n[";
            // Announces kAnnounced, 64 MiB, which is four times the 16 MiB cap checked in the
            // test. The body opens with "[" so it starts out as a valid list.
            send(socket, head);
            // Writes another chunk whenever less than kChunk is still queued. This keeps the
            // server's buffer bounded while it feeds the client for as long as it reads.
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
                if (socket->bytesToWrite() < kChunk)
                    send(socket, chunk());
            });
            break;
        case endless:
            // No length: the body ends when the server closes, which it never does.
            send(socket, head + "\r\n[");
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
                if (socket->bytesToWrite() < kChunk)
                    send(socket, chunk());
            });
            break;
        case trickle: {
            // Promises 1000 bytes and then sends one space every 100 ms. The remaining 999 bytes
            // would take about 100 s, so only a short deadline can end it. The timer is parented
            // to the socket and goes away with it.
            send(socket, head + "Content-Length: 1000\r\n\r\n[");
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket] { send(socket, " "); });
            timer->start(100);
            break;
        }
        }
    }

    // bytesWritten and the timer can fire after the client has dropped the connection, so writes
    // happen only while it is connected.
    static void send(QTcpSocket* socket, const QByteArray& bytes) {
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->write(bytes);
    }

    static QByteArray chunk() {
        // Each entry is 32 bytes, so 2048 of them make 65536 bytes, exactly kChunk. The trailing
        // comma means that chunks joined one after another keep the list open and never close it.
        // The table is built once.
        static const QByteArray entries = QByteArray(R"({"grade":"sin fin","gradeId":1},)").repeated(2048);
        return entries;
    }

    static constexpr qint64 kAnnounced = qint64(64) * 1024 * 1024;
    static constexpr qint64 kChunk = 64 * 1024;
    Kind m_kind;
    QTcpServer m_server;
    int m_requests = 0;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

// The app's backend client pointed at a server of the test's own.
struct ClientAt {
    // Uses in-memory sessions and no token refresh, so nothing outlives the test. The timeout
    // defaults to waits::kRequestTimeout, and stalledDownloadTimesOut lowers it to 300 ms.
    explicit ClientAt(const QUrl& url, std::chrono::milliseconds timeout = waits::kRequestTimeout) {
        using namespace plumaris::supabase;
        SupabaseOptions options;
        options.url = url;
        options.anonKey = QStringLiteral("test-anon-key");
        options.sessionStorage = SessionStorage::memory;
        options.autoRefreshToken = false;
        options.requestTimeout = timeout;
        await(Supabase::initialize(std::move(options)));
    }
    // Disposes the global client so that the next test can initialize its own.
    ~ClientAt() { plumaris::supabase::Supabase::dispose(); }
};

class VideotecaFixture : public PreferenceFixture {
public:
    // Installs the fixed clock for the lifetime of the fixture; the destructor removes it again.
    VideotecaFixture() {
        clock = std::make_shared<FixedClock>(kNow);
        Platform::setClock(clock);
    }
    ~VideotecaFixture() { Platform::setClock(nullptr); }

    // With no time, only the cache key is written. This gives a cache that has no download time at
    // all.
    void storeCache(const QString& text, const std::optional<QString>& time) {
        store(VideotecaService::cacheKey, text);
        if (time)
            store(VideotecaService::lastDownloadKey, *time);
    }
    // onDisk returns nullopt for an absent key, which is how the tests check that a key was
    // removed or never written.
    std::optional<QString> cache() { return onDisk(VideotecaService::cacheKey); }
    std::optional<QString> time() { return onDisk(VideotecaService::lastDownloadKey); }

    std::shared_ptr<FixedClock> clock;
};

// A negative argument gives a time in the future. The qint64 cast keeps hours * 3600 in 64 bits;
// for example, 72 hours becomes 259200 s before kNow.
QString hoursAgo(int hours) {
    return IsoDate::format(kNow.addSecs(-qint64(hours) * 3600));
}

// Global because qInstallMessageHandler takes a plain function pointer, which cannot capture
// state.
QStringList consoleLines;
void captureConsole(QtMsgType, const QMessageLogContext&, const QString& message) {
    consoleLines.append(message);
}

} // namespace

class TestVideotecaService : public QObject {
    Q_OBJECT

private slots:
    // Depths 30 and 31 inside [{"a":...}] mark the boundary: the first is accepted and the second
    // is refused. A depth of 100000 must also be refused with VideotecaFormatError.
    void parseData_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("entries"); // -1: refused
        QTest::newRow("a list of objects") << QStringLiteral(R"([{"grade":"1er Grado"},{}])") << 2;
        QTest::newRow("an empty list") << QStringLiteral("[]") << 0;
        QTest::newRow("not JSON") << QStringLiteral("<html>503</html>") << -1;
        QTest::newRow("an object, not a list") << QStringLiteral(R"({"grade":"1er Grado"})") << -1;
        QTest::newRow("an element that is not an object") << QStringLiteral(R"([{"grade":"1er Grado"},3])") << -1;
        QTest::newRow("nested as deep as allowed") << QStringLiteral("[{\"a\":%1}]").arg(nested(30)) << 1;
        QTest::newRow("one level deeper") << QStringLiteral("[{\"a\":%1}]").arg(nested(31)) << -1;
        QTest::newRow("a hostile depth") << nested(100000) << -1;
    }
    void parseData() {
        QFETCH(QString, text);
        QFETCH(int, entries);
        if (entries < 0) {
            // The check passes only if VideotecaFormatError, or a type derived from it, is thrown.
            QVERIFY_THROWS_EXCEPTION(VideotecaFormatError, VideotecaService::parseData(text));
        } else {
            QCOMPARE(VideotecaService::parseData(text).size(), entries);
        }
    }

    // The one-pass reading builds the same tree as the JSON library's own
    // parse: order, numbers, escapes, and the last of repeated keys (also
    // in an object large enough to get its key index).
    void parseDataBuildsTheLibrarysTree_data() {
        QTest::addColumn<QString>("text");
        // Forty pairs with keys k0 to k29 mean k0 to k9 appear twice. For example, k0 first takes
        // 0 and later 30, and the library's tree keeps 30.
        QString manyKeys = QStringLiteral("[{");
        for (int i = 0; i < 40; ++i)
            manyKeys += QStringLiteral("\"k%1\":%2,").arg(i % 30).arg(i);
        manyKeys += QStringLiteral("\"z\":{\"a\":[1,{\"b\":null}]}}]");
        QTest::newRow("the sample table") << fileText(samplePath());
        QTest::newRow("scalars and escapes") << QStringLiteral(
            "[{\"t\":\"2. Conocer \\\"nuestro\\\" territorio \\u00e9\\ud83d\\ude00\",\"n\":-3,"
            "\"u\":18446744073709551615,\"f\":1.5e3,\"b\":true,\"x\":null,\"e\":[],\"o\":{}}]");
        QTest::newRow("a repeated key") << QStringLiteral(R"([{"grade":"uno","gradeId":1,"grade":"dos"}])");
        QTest::newRow("many keys, some repeated") << manyKeys;
        QTest::newRow("keys in no order") << QStringLiteral(R"([{"z":1,"a":2,"m":{"y":[3,4],"b":5}}])");
    }
    void parseDataBuildsTheLibrarysTree() {
        QFETCH(QString, text);
        const QByteArray utf8 = text.toUtf8();
        // The expected tree comes from the library's own parse of the same UTF-8 bytes. Each
        // element is compared by dump(), so key order and number types have to match, not just
        // values.
        const Json expected = Json::parse(utf8.constBegin(), utf8.constEnd());
        const VideotecaService::Table table = VideotecaService::parseData(text);
        QCOMPARE(qsizetype(expected.size()), table.size());
        for (qsizetype i = 0; i < table.size(); ++i)
            QCOMPARE(QString::fromStdString(table.at(i).dump()),
                     QString::fromStdString(expected.at(size_t(i)).dump()));
    }

    // appData() is the built-in table. The counts give 3 trimesters per grade, 4 fields per
    // trimester and 2 categories per field. Videos are summed over both week lists of each grade
    // and over every category.
    void builtInTableHasTheShapeAndNoVideos() {
        const VideotecaService::Table& table = appData();
        QCOMPARE(table.size(), 3);
        int trimesters = 0, fields = 0, categories = 0, videos = 0;
        QStringList grades;
        for (const Json& grade : table) {
            grades.append(QString::fromStdString(grade["grade"].get<std::string>()));
            videos += int(grade["semana_inicio"].size() + grade["semana_cierre"].size());
            for (const Json& t : grade["trimesters"]) {
                ++trimesters;
                for (const Json& f : t["campos_formativos"]) {
                    ++fields;
                    for (const Json& c : f["categories"]) {
                        ++categories;
                        videos += int(c["videos"].size());
                    }
                }
            }
        }
        QCOMPARE(grades, (QStringList{QStringLiteral("1er Grado"), QStringLiteral("2do Grado"),
                                      QStringLiteral("3er Grado")}));
        QCOMPARE(trimesters, 9);
        QCOMPARE(fields, 36);
        QCOMPARE(categories, 72);
        // None in the source tree; all 616 when the build took a full table.
        QVERIFY2(videos == 0 || videos == 616, qPrintable(QString::number(videos)));
    }

    // Which copy a request uses, by the age of the cached one.
    void freshness_data() {
        // 71 hours keeps the cache and 72 downloads, so a cache exactly 72 hours old is already
        // stale. A future time and a 24-hour-old time with six fractional digits both count as
        // fresh. A time that cannot be read, or no time at all, forces a download.
        QTest::addColumn<std::optional<QString>>("storedTime");
        QTest::addColumn<bool>("downloads");
        QTest::newRow("71 hours old") << std::optional<QString>(hoursAgo(71)) << false;
        QTest::newRow("72 hours old") << std::optional<QString>(hoursAgo(72)) << true;
        QTest::newRow("stored in the future") << std::optional<QString>(hoursAgo(-24 * 30)) << false;
        QTest::newRow("with microseconds") << std::optional<QString>(QStringLiteral("2026-03-09T12:00:00.123456"))
                                           << false;
        QTest::newRow("unreadable time") << std::optional<QString>(QStringLiteral("ayer")) << true;
        QTest::newRow("no time") << std::optional<QString>() << true;
    }
    void freshness() {
        QFETCH(std::optional<QString>, storedTime);
        QFETCH(bool, downloads);
        VideotecaFixture prefs;
        LogCapture log;
        // Starts the local cloud with the sample table loaded into its storage.
        LocalCloudFixture cloud({QStringLiteral("--load-videoteca"), samplePath()});
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        prefs.storeCache(kCachedText, storedTime);
        // Discards requests made during setup, so only this request's download is counted.
        cloud.server().takeRequests();

        const VideotecaService::Table table = await(VideotecaService::getVideotecaData());

        QCOMPARE(::downloads(cloud.server().takeRequests()), downloads ? 1 : 0);
        if (downloads) {
            QCOMPARE(firstGrade(table), QStringLiteral("1er Grado"));
            QCOMPARE(table.size(), 3);
            // Stored exactly as downloaded, then the time of the download.
            QCOMPARE(prefs.cache(), std::optional<QString>(fileText(samplePath())));
            QCOMPARE(prefs.time(), std::optional<QString>(QStringLiteral("2026-03-10T12:00:00.000")));
            QCOMPARE(log.count(QStringLiteral("INFO"), QStringLiteral("Videoteca descargada exitosamente desde Supabase Storage")), 1);
        } else {
            QCOMPARE(firstGrade(table), QStringLiteral("de la caché"));
            // Serving from the cache leaves the stored time exactly as it was.
            QCOMPARE(prefs.time(), storedTime);
        }
    }

    void offlineFallsBack_data() {
        QTest::addColumn<bool>("cached");
        QTest::newRow("a week-old cache is shown") << true;
        QTest::newRow("no cache: the built-in table") << false;
    }
    void offlineFallsBack() {
        QFETCH(bool, cached);
        VideotecaFixture prefs;
        LocalCloudFixture cloud({QStringLiteral("--load-videoteca"), samplePath()});
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        if (cached)
            prefs.storeCache(kCachedText, hoursAgo(24 * 7));
        // With the server killed, the download fails. A cache well past 72 hours is still
        // returned, and with no cache the built-in table is used.
        cloud.server().kill();

        const VideotecaService::Table table = await(VideotecaService::getVideotecaData());

        if (cached) {
            QCOMPARE(firstGrade(table), QStringLiteral("de la caché"));
            QCOMPARE(prefs.time(), std::optional<QString>(hoursAgo(24 * 7)));
        } else {
            QCOMPARE(table.size(), appData().size());
            QCOMPARE(firstGrade(table), QStringLiteral("1er Grado"));
            // Falling back to the built-in table writes nothing to the cache.
            QCOMPARE(prefs.cache(), std::nullopt);
        }
    }

    void missingObjectKeepsTheCache() {
        // The bucket holds no table: the service answers 404.
        VideotecaFixture prefs;
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        // 100 hours is past the 72-hour limit, so a download is attempted; the 404 line confirms
        // it.
        prefs.storeCache(kCachedText, hoursAgo(100));
        cloud.server().takeRequests();

        const VideotecaService::Table table = await(VideotecaService::getVideotecaData());

        QVERIFY(cloud.server().takeRequests().contains(kDownloadLine + QStringLiteral(" 404")));
        QCOMPARE(firstGrade(table), QStringLiteral("de la caché"));
        QCOMPARE(prefs.cache(), std::optional<QString>(kCachedText));
        QCOMPARE(prefs.time(), std::optional<QString>(hoursAgo(100)));
    }

    // Answers that are not a table leave the previous cache and time as
    // they were and fall back to that cache.
    void refusedAnswerKeepsTheCache_data() {
        // A valid table sent with status 500 or 302 is refused just like a bad body: either way
        // the cache and its time stay, and the cache is returned.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>hola</html>");
        QTest::newRow("an object, not a list") << 200 << QByteArray(R"({"grade":"1er Grado"})");
        QTest::newRow("too deep") << 200 << nested(200).toUtf8();
        QTest::newRow("malformed UTF-8") << 200 << QByteArray("[{\"grade\":\"1er Grado\xff\"}]");
        QTest::newRow("a table with status 500") << 500 << QByteArray(R"([{"grade":"1er Grado"}])");
        QTest::newRow("a table with status 302") << 302 << QByteArray(R"([{"grade":"1er Grado"}])");
    }
    void refusedAnswerKeepsTheCache() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        VideotecaFixture prefs;
        FixedAnswerServer server(status, body);
        ClientAt client(server.url());
        // 80 hours is stale, so exactly one download is attempted, which requests() confirms.
        prefs.storeCache(kCachedText, hoursAgo(80));

        const VideotecaService::Table table = await(VideotecaService::getVideotecaData());

        QCOMPARE(server.requests(), 1);
        QCOMPARE(firstGrade(table), QStringLiteral("de la caché"));
        QCOMPARE(prefs.cache(), std::optional<QString>(kCachedText));
        QCOMPARE(prefs.time(), std::optional<QString>(hoursAgo(80)));
    }

    // The silent server never answers. With a 300 ms client timeout, the request has to end sooner
    // than the default timeout would allow, and then fall back to the built-in table with nothing
    // stored.
    void stalledDownloadTimesOut() {
        VideotecaFixture prefs;
        FixedAnswerServer server(200, {}, true);
        ClientAt client(server.url(), std::chrono::milliseconds(300));
        QElapsedTimer timer;
        timer.start();

        const VideotecaService::Table table = await(VideotecaService::getVideotecaData());

        QCOMPARE(server.requests(), 1);
        // The client's own timeout ended it, not the default one.
        QVERIFY(timer.elapsed() < plumaris::supabase::SupabaseOptions().requestTimeout.count());
        QCOMPARE(table.size(), appData().size());
        QCOMPARE(prefs.cache(), std::nullopt);
    }

    // A download that brings more than the cap, or does not end by the
    // deadline, is a failed one: the old cache and time stay, and the
    // request falls back to that cache or to the built-in table. The cap
    // binds as the body arrives (an endless body would never finish), and
    // the deadline ends a body that trickles in too slowly for the silence
    // timeout ever to fire.
    void overlongDownloadFallsBack_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<QString>("reason");
        const QString overCap = QStringLiteral("pasa de");
        const QString late = QStringLiteral("no llegó completa");
        QTest::newRow("announced over the cap, cached")
            << int(OverlongServer::announcedOverCap) << true << overCap;
        QTest::newRow("announced over the cap, no cache")
            << int(OverlongServer::announcedOverCap) << false << overCap;
        QTest::newRow("endless, cached") << int(OverlongServer::endless) << true << overCap;
        QTest::newRow("endless, no cache") << int(OverlongServer::endless) << false << overCap;
        QTest::newRow("trickling past the deadline, cached") << int(OverlongServer::trickle) << true << late;
        QTest::newRow("trickling past the deadline, no cache")
            << int(OverlongServer::trickle) << false << late;
    }
    void overlongDownloadFallsBack() {
        QFETCH(int, kind);
        QFETCH(bool, cached);
        QFETCH(QString, reason);
        // The app's own bounds: at most 16 MiB, and a deadline.
        const VideotecaService::DownloadLimits defaults = VideotecaService::downloadLimits();
        QCOMPARE(defaults.maxBytes, qint64(16) * 1024 * 1024);
        QVERIFY(defaults.deadline.count() > 0);
        const auto restore = qScopeGuard([defaults] { VideotecaService::setDownloadLimits(defaults); });
        // The endless body meets the app's own cap; the trickle a deadline
        // of a second instead of the app's minute (it would run for 100 s).
        VideotecaService::DownloadLimits limits = defaults;
        if (kind == OverlongServer::trickle)
            limits.deadline = std::chrono::milliseconds(1000);
        VideotecaService::setDownloadLimits(limits);

        VideotecaFixture prefs;
        OverlongServer server{OverlongServer::Kind(kind)};
        ClientAt client(server.url());
        if (cached)
            prefs.storeCache(kCachedText, hoursAgo(80));
        consoleLines.clear();
        // Installed after setup, so only messages from the request are captured. The guard puts
        // the previous handler back.
        const auto previous = qInstallMessageHandler(captureConsole);
        const auto uninstall = qScopeGuard([previous] { qInstallMessageHandler(previous); });

        // The await is given 120000 ms, so that only the service's own limits end the download.
        const VideotecaService::Table table = await(VideotecaService::getVideotecaData(), 120000);

        QCOMPARE(server.requests(), 1);
        const QString console = consoleLines.join(QLatin1Char('\n'));
        // Both cap cases must report "pasa de", including the endless body that sends no length,
        // which shows the cap counts bytes as they arrive. The trickle must report "no llegó
        // completa".
        QVERIFY2(console.contains(QStringLiteral("Error fetch videoteca Supabase: ")) &&
                     console.contains(reason),
                 qPrintable(console));
        if (cached) {
            QCOMPARE(firstGrade(table), QStringLiteral("de la caché"));
            QCOMPARE(prefs.cache(), std::optional<QString>(kCachedText));
            QCOMPARE(prefs.time(), std::optional<QString>(hoursAgo(80)));
        } else {
            QVERIFY(
                console.contains(QStringLiteral("Cargando Videoteca usando Fallback Local Estático (data)")));
            QCOMPARE(table.size(), appData().size());
            QCOMPARE(firstGrade(table), QStringLiteral("1er Grado"));
            QCOMPARE(prefs.cache(), std::nullopt);
        }
    }

    void unreadableCacheIsSkipped() {
        // A fresh cache that does not decode leads to the download; offline,
        // it fails again and the built-in table is shown.
        VideotecaFixture prefs;
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        // The cache is only 1 hour old, so it counts as fresh, but it does not decode. The service
        // then tries the download, finds the server killed, tries the cache again as expired, and
        // fails a second time.
        prefs.storeCache(QStringLiteral("{roto"), hoursAgo(1));
        cloud.server().kill();
        consoleLines.clear();
        const auto previous = qInstallMessageHandler(captureConsole);
        const VideotecaService::Table table = await(VideotecaService::getVideotecaData());
        // Restored straight after the await, so a failing check below cannot leave the handler
        // installed.
        qInstallMessageHandler(previous);
        QCOMPARE(firstGrade(table), QStringLiteral("1er Grado"));
        QCOMPARE(table.size(), appData().size());
        const QString console = consoleLines.join(QLatin1Char('\n'));
        // Each of the three stages must log its own line. The order of the lines is not checked.
        QVERIFY2(console.contains(QStringLiteral("Error parseando caché válida: ")), qPrintable(console));
        QVERIFY(console.contains(QStringLiteral("Error parseando caché local expirada: ")));
        QVERIFY(console.contains(QStringLiteral("Cargando Videoteca usando Fallback Local Estático (data)")));
    }

    void clearCacheRemovesBothKeysAndTheNextRequestDownloads() {
        VideotecaFixture prefs;
        LocalCloudFixture cloud({QStringLiteral("--load-videoteca"), samplePath()});
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        prefs.storeCache(kCachedText, hoursAgo(1));
        // An unrelated key that clearCache must leave in place.
        prefs.store(QStringLiteral("selected_theme_id"), QStringLiteral("guinda_nem"));
        consoleLines.clear();
        const auto previous = qInstallMessageHandler(captureConsole);
        await(VideotecaService::clearCache());
        qInstallMessageHandler(previous);

        QCOMPARE(prefs.cache(), std::nullopt);
        QCOMPARE(prefs.time(), std::nullopt);
        QCOMPARE(prefs.onDisk(QStringLiteral("selected_theme_id")), std::optional<QString>(QStringLiteral("guinda_nem")));
        QVERIFY(consoleLines.contains(QStringLiteral("Caché de la videoteca borrada exitosamente.")));

        // With both keys gone, the next request has no cache, so it has to download exactly once.
        cloud.server().takeRequests();
        const VideotecaService::Table table = await(VideotecaService::getVideotecaData());
        QCOMPARE(::downloads(cloud.server().takeRequests()), 1);
        QCOMPARE(firstGrade(table), QStringLiteral("1er Grado"));
    }
};

// Runs with an event loop but no GUI, which the sockets and timers need. The moc include is
// required because a Q_OBJECT class is defined in this file.
QTEST_GUILESS_MAIN(TestVideotecaService)
#include "tst_videoteca_service.moc"
