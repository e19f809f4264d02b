/*
 * Tests the deep-links host and client. The host gathers links from program arguments, from
 * handleLink, from file-open events and from a local-socket hand-over sent by a second start. It
 * keeps only links with the app's scheme and under a length bound, and queues them until a client
 * listens. Each test feeds links in, then watches linkReceived through a QSignalSpy. Links arrive
 * in order, so a trailing marker link shows when everything before it has been delivered.
 * forwardToRunningInstance runs on a worker thread because it blocks, while the running host
 * answers on the main event loop.
 */
#include "engine/messenger.h"
#include "fixtures/waits.h"
#include "plugins/deep_links/deep_links_channel.h"
#include "plugins/deep_links/deep_links_client.h"
#include "plugins/deep_links/deep_links_host.h"

#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QThread>

#include <QTest>
#include <QUuid>
#include <QWidget>
#include <atomic>
#include <memory>

using namespace plumaris;
using plugins::DeepLinksClient;
using plugins::DeepLinksHost;

namespace {
// Each call gives the first 12 characters of a fresh UUID. That way every test serves on its own
// name and never meets another test's server.
QString uniqueServerName() {
    return QStringLiteral("plumaris-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// Turns each captured signal's first argument, a QUrl, into text in arrival order, so a whole
// delivery can be compared with one QStringList.
QStringList received(const QSignalSpy& spy) {
    QStringList links;
    for (const QList<QVariant>& args : spy)
        links.append(args.at(0).toUrl().toString());
    return links;
}

QUrl link(const char* text) {
    return QUrl(QString::fromUtf8(text));
}

// A link fed in after the ones under test: links come through in order, so
// once it is there, whatever was to come before it has come.
const QUrl kMarker = QUrl(QStringLiteral("vaderorovuz://login-callback/?marker"));

// True only when the latest delivery is the marker. Because order is kept, every link handed in
// before the marker has then either arrived or been filtered out.
bool markerArrived(const QSignalSpy& spy) {
    return !spy.isEmpty() && spy.last().at(0).toUrl() == kMarker;
}
} // namespace

class TestDeepLinks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void argumentLinksReachTheFirstListener();
    void onlyAppLinksPass_data();
    void onlyAppLinksPass();
    void linksWaitForAListenerAndTheQueueIsBounded();
    void liveListenerGetsLinksAtOnceAndCancelQueuesAgain();
    void fileOpenEventCarriesALink();
    void handOverProtocol_data();
    void handOverProtocol();
    void secondHostLeavesTheRunningInstanceAlone();
    void secondStartShowsTheHiddenMainWindow();
    void leftoverSocketIsTakenOver();
    void secondStartWithoutLinkRaisesTheFirst();
    void secondStartHandsOverTheLinkItWouldHandle();
    void forwardingWithoutLinkOrInstanceDeclines();
};

void TestDeepLinks::argumentLinksReachTheFirstListener() {
    engine::Messenger m;
    const QStringList args = {QStringLiteral("PlumarisRunner"),
                              QStringLiteral("vaderorovuz://login-callback/?code=abc"),
                              QStringLiteral("--verbose"), QStringLiteral("https://example.com/"),
                              QStringLiteral("VADEROROVUZ://reset-callback/?code=def")};
    // Of the four arguments after the program name, only the two with the app's scheme pass. The
    // upper-case one comes out lower-case, because QUrl normalises schemes.
    DeepLinksHost host(m.host(), args, QString());
    DeepLinksClient client(m.app());
    QSignalSpy spy(&client, &DeepLinksClient::linkReceived);
    client.listen();
    // Delivered after listen() returns, so a listener wired up right after
    // the call still gets them.
    QCOMPARE(spy.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 2, waits::kMs);
    QCOMPARE(received(spy), (QStringList{QStringLiteral("vaderorovuz://login-callback/?code=abc"),
                                         QStringLiteral("vaderorovuz://reset-callback/?code=def")}));
    // Links delivered to a listener leave the queue.
    QCOMPARE(host.pendingCount(), 0);
}

void TestDeepLinks::onlyAppLinksPass_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passes");
    QTest::newRow("login return") << QStringLiteral("vaderorovuz://login-callback/?code=1") << true;
    QTest::newRow("reset return with error")
        << QStringLiteral("vaderorovuz://reset-callback/#error=access_denied") << true;
    QTest::newRow("web link") << QStringLiteral("https://vaderorovuz.example/") << false;
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("look-alike scheme") << QStringLiteral("vaderorovuzx://login-callback/") << false;
    QTest::newRow("no scheme") << QStringLiteral("login-callback/?code=1") << false;
    QTest::newRow("empty") << QString() << false;
    // The query alone is already kMaxLinkBytes long, so together with the prefix the link is over
    // the bound.
    QTest::newRow("overlong") << QStringLiteral("vaderorovuz://login-callback/?code=") +
                                     QString(plugins::deep_links::kMaxLinkBytes, QLatin1Char('a'))
                              << false;
}

void TestDeepLinks::onlyAppLinksPass() {
    QFETCH(QString, text);
    QFETCH(bool, passes);
    engine::Messenger m;
    DeepLinksHost host(m.host(), {}, QString());
    DeepLinksClient client(m.app());
    QSignalSpy spy(&client, &DeepLinksClient::linkReceived);
    client.listen();
    host.handleLink(QUrl(text));
    host.handleLink(kMarker);
    QTRY_VERIFY_WITH_TIMEOUT(markerArrived(spy), waits::kMs);
    // The marker always arrives, so a link that passes gives 2 deliveries and one that is rejected
    // gives 1.
    QCOMPARE(spy.size(), passes ? 2 : 1);
    // The same rule holds for links among the program's arguments.
    QCOMPARE(DeepLinksHost::linksIn({QStringLiteral("prog"), text}).size(), passes ? 1 : 0);
}

void TestDeepLinks::linksWaitForAListenerAndTheQueueIsBounded() {
    engine::Messenger m;
    DeepLinksHost host(m.host(), {}, QString());
    // kMaxPending + 5 links are queued with no listener, so the 5 oldest (n=0..4) are dropped.
    // Delivery then starts at n=5 and ends at n=total-1.
    const int total = plugins::deep_links::kMaxPending + 5;
    for (int i = 0; i < total; ++i)
        host.handleLink(QUrl(QStringLiteral("vaderorovuz://login-callback/?n=%1").arg(i)));
    QCOMPARE(host.pendingCount(), plugins::deep_links::kMaxPending);

    DeepLinksClient client(m.app());
    QSignalSpy spy(&client, &DeepLinksClient::linkReceived);
    client.listen();
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), plugins::deep_links::kMaxPending, waits::kMs);
    // The oldest were dropped; the rest come in arrival order.
    QCOMPARE(spy.first().at(0).toUrl().query(), QStringLiteral("n=5"));
    QCOMPARE(spy.last().at(0).toUrl().query(), QStringLiteral("n=%1").arg(total - 1));
}

void TestDeepLinks::liveListenerGetsLinksAtOnceAndCancelQueuesAgain() {
    engine::Messenger m;
    DeepLinksHost host(m.host(), {}, QString());
    DeepLinksClient first(m.app());
    QSignalSpy firstSpy(&first, &DeepLinksClient::linkReceived);
    // Listening once a queued link has come through it.
    host.handleLink(kMarker);
    first.listen();
    QTRY_VERIFY_WITH_TIMEOUT(markerArrived(firstSpy), waits::kMs);
    host.handleLink(link("vaderorovuz://login-callback/?code=live"));
    // Compared without waiting: with a live listener, delivery happens inside handleLink itself.
    QCOMPARE(firstSpy.size(), 2);

    // After cancel, the next link goes back into the queue (pendingCount 1) rather than to the old
    // spy. The second client then receives it.
    first.cancel();
    host.handleLink(link("vaderorovuz://login-callback/?code=later"));
    QCOMPARE(firstSpy.size(), 2);
    QCOMPARE(host.pendingCount(), 1);

    DeepLinksClient second(m.app());
    QSignalSpy secondSpy(&second, &DeepLinksClient::linkReceived);
    second.listen();
    QTRY_COMPARE_WITH_TIMEOUT(secondSpy.size(), 1, waits::kMs);
    QCOMPARE(secondSpy.first().at(0).toUrl().query(), QStringLiteral("code=later"));
}

void TestDeepLinks::fileOpenEventCarriesALink() {
    engine::Messenger m;
    DeepLinksHost host(m.host(), {}, QString());
    DeepLinksClient client(m.app());
    QSignalSpy spy(&client, &DeepLinksClient::linkReceived);
    client.listen();

    QFileOpenEvent linkEvent(link("vaderorovuz://login-callback/?code=mac"));
    // sendEvent returning true means the host accepted the event carrying the app link.
    QVERIFY(QCoreApplication::sendEvent(QCoreApplication::instance(), &linkEvent));
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, waits::kMs);
    QCOMPARE(spy.first().at(0).toUrl(), link("vaderorovuz://login-callback/?code=mac"));

    // A document being opened is none of ours: it passes on untouched.
    QFileOpenEvent fileEvent(QStringLiteral("/tmp/lista.xlsx"));
    // Its return value is left unchecked. The marker that follows proves that the file path
    // produced no link: the total stays at 2.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &fileEvent);
    host.handleLink(kMarker);
    QTRY_VERIFY_WITH_TIMEOUT(markerArrived(spy), waits::kMs);
    QCOMPARE(spy.size(), 2);
}

void TestDeepLinks::handOverProtocol_data() {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("acknowledged");
    // A request is a series of lines ended by an empty line. The host answers "ok\n" and closes
    // the connection.
    QTest::newRow("one link") << QByteArray("vaderorovuz://login-callback/?code=1\n\n")
                              << QStringList{QStringLiteral("vaderorovuz://login-callback/?code=1")} << true;
    QTest::newRow("two links, CRLF") << QByteArray("vaderorovuz://a/\r\nvaderorovuz://b/\r\n\r\n")
                                     << QStringList{QStringLiteral("vaderorovuz://a/"),
                                                    QStringLiteral("vaderorovuz://b/")}
                                     << true;
    // Foreign links are dropped silently, but the request is still acknowledged.
    QTest::newRow("foreign links dropped")
        << QByteArray("https://evil.example/\nfile:///etc/passwd\nvaderorovuz://ok/\n\n")
        << QStringList{QStringLiteral("vaderorovuz://ok/")} << true;
    // A line over kMaxLinkBytes ends the exchange with no "ok" and no link delivered.
    QTest::newRow("overlong line cut off")
        << (QByteArray("vaderorovuz://x/?") + QByteArray(plugins::deep_links::kMaxLinkBytes + 10, 'a') +
            "\n\n")
        << QStringList{} << false;
}

void TestDeepLinks::handOverProtocol() {
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, expected);
    QFETCH(bool, acknowledged);
    const QString name = uniqueServerName();
    engine::Messenger m;
    DeepLinksHost host(m.host(), {}, name);
    QVERIFY(host.isServing());
    DeepLinksClient client(m.app());
    QSignalSpy spy(&client, &DeepLinksClient::linkReceived);
    client.listen();

    QLocalSocket peer;
    QByteArray answer;
    bool closed = false;
    // The answer is collected as it arrives. The test waits for the host to close the connection,
    // so that the answer is complete before it is compared.
    connect(&peer, &QLocalSocket::readyRead, this, [&] { answer += peer.readAll(); });
    connect(&peer, &QLocalSocket::disconnected, this, [&] { closed = true; });
    peer.connectToServer(name);
    QVERIFY(peer.waitForConnected(waits::kMs));
    peer.write(payload);
    QTRY_VERIFY_WITH_TIMEOUT(closed, waits::kMs);
    QCOMPARE(answer == "ok\n", acknowledged);
    QTRY_COMPARE_WITH_TIMEOUT(received(spy), expected, waits::kMs);
}

void TestDeepLinks::secondHostLeavesTheRunningInstanceAlone() {
    const QString name = uniqueServerName();
    engine::Messenger first;
    DeepLinksHost running(first.host(), {}, name);
    QVERIFY(running.isServing());
    {
        engine::Messenger second;
        DeepLinksHost later(second.host(), {}, name);
        // A second host on a name already in use does not serve. Going out of scope at the end of
        // the block must not take the first server down; the connect afterwards proves that it did
        // not.
        QVERIFY(!later.isServing());
    }
    QLocalSocket peer;
    peer.connectToServer(name);
    QVERIFY(peer.waitForConnected(waits::kMs));
}

void TestDeepLinks::leftoverSocketIsTakenOver() {
    // What a crashed instance leaves behind: the name, with nobody on it.
    const QString name = uniqueServerName();
    // An empty file at the temp-folder path for this name, with no server behind it. The host must
    // still end up serving on the name.
    QFile leftover(QDir(QDir::tempPath()).filePath(name));
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    engine::Messenger m;
    DeepLinksHost host(m.host(), {}, name);
    QVERIFY(host.isServing());
}

// Two instances over one data folder would overwrite each other's saves: a
// start without a link hands over nothing but still ends, and the running
// one comes forward.
void TestDeepLinks::secondStartWithoutLinkRaisesTheFirst() {
    const QString name = uniqueServerName();
    engine::Messenger m;
    DeepLinksHost running(m.host(), {}, name);
    QVERIFY(running.isServing());
    QSignalSpy raised(&running, &DeepLinksHost::raiseRequested);
    // The second start blocks as the real one does; the running host
    // answers on this thread's event loop meanwhile.
    std::atomic<bool> forwarded = false;
    // The call blocks for up to waits::kMs. It runs on its own thread so that the QTRY loop below
    // keeps this thread's event loop turning, and the running host can answer.
    std::unique_ptr<QThread> second(QThread::create([&] {
        forwarded = DeepLinksHost::forwardToRunningInstance({QStringLiteral("prog")}, name, waits::kMs);
    }));
    second->start();
    QTRY_VERIFY_WITH_TIMEOUT(second->isFinished(), waits::kMs);
    // Even with no link to hand over, the call succeeds: the running instance emits raiseRequested
    // once and queues nothing.
    QVERIFY(forwarded);
    QCOMPARE(raised.count(), 1);
    QCOMPARE(running.pendingCount(), 0);
}

// A second start hands over the very link it would have handled itself,
// also where the argument's text holds what only its encoded form escapes
// (a second '#' in the fragment).
// Closed, the main window hides while the library finishes its work; a
// start meanwhile brings it back.
void TestDeepLinks::secondStartShowsTheHiddenMainWindow() {
    const QString name = uniqueServerName();
    QWidget window;
    auto* content = new QWidget(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.hide();
    engine::Messenger m;
    // The host is given the child widget. The check below is on its hidden top-level window, which
    // must come back visible.
    DeepLinksHost running(m.host(), {}, name, content);
    QVERIFY(running.isServing());
    std::atomic<bool> forwarded = false;
    std::unique_ptr<QThread> second(QThread::create([&] {
        forwarded = DeepLinksHost::forwardToRunningInstance({QStringLiteral("prog")}, name, waits::kMs);
    }));
    second->start();
    QTRY_VERIFY_WITH_TIMEOUT(second->isFinished(), waits::kMs);
    QVERIFY(forwarded);
    QVERIFY(window.isVisible());
}

void TestDeepLinks::secondStartHandsOverTheLinkItWouldHandle() {
    const QString name = uniqueServerName();
    engine::Messenger m;
    DeepLinksHost running(m.host(), {}, name);
    QVERIFY(running.isServing());
    DeepLinksClient client(m.app());
    QSignalSpy spy(&client, &DeepLinksClient::linkReceived);
    client.listen();
    // The second '#' is legal in the raw argument but must be escaped in the URL's encoded form.
    // The link delivered must equal linksIn's own parse of the argument.
    const QStringList arguments{QStringLiteral("prog"),
                                QStringLiteral("vaderorovuz://reset-callback/?code=abc#error=x#y")};
    const QList<QUrl> own = DeepLinksHost::linksIn(arguments);
    QCOMPARE(own.size(), 1);
    std::atomic<bool> forwarded = false;
    std::unique_ptr<QThread> second(QThread::create(
        [&] { forwarded = DeepLinksHost::forwardToRunningInstance(arguments, name, waits::kMs); }));
    second->start();
    QTRY_VERIFY_WITH_TIMEOUT(second->isFinished(), waits::kMs);
    QVERIFY(forwarded);
    QTRY_COMPARE_WITH_TIMEOUT(received(spy), QStringList{own.first().toString()}, waits::kMs);
}

void TestDeepLinks::forwardingWithoutLinkOrInstanceDeclines() {
    const QString name = uniqueServerName();
    // No server listens on the fresh name. So the call returns false both for arguments without a
    // link and for arguments with one, within 500 ms.
    QVERIFY(
        !DeepLinksHost::forwardToRunningInstance({QStringLiteral("prog"), QStringLiteral("--x")}, name, 500));
    QVERIFY(!DeepLinksHost::forwardToRunningInstance(
        {QStringLiteral("prog"), QStringLiteral("vaderorovuz://a/")}, name, 500));
}

QTEST_MAIN(TestDeepLinks)
#include "tst_deep_links.moc"
