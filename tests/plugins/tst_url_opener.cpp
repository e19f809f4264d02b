#include "engine/messenger.h"
#include "engine/method_channel.h"
#include "plugins/url_opener/url_opener_channel.h"
#include "plugins/url_opener/url_opener_client.h"
#include "plugins/url_opener/url_opener_host.h"
#include "fixtures/sync/await_task.h"

#include <QCborMap>
#include <QDesktopServices>
#include <QTest>

using namespace plumaris;
using plugins::LaunchMode;
using plugins::UrlOpenerClient;
using plugins::UrlOpenerHost;

// Stands in for the system's handler of a scheme.
class Browser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // Must be a slot, because QDesktopServices invokes a registered handler by its method name.
    void openUrl(const QUrl& url) { opened.append(url); }
};

class TestUrlOpener : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void canOpen_data();
    void canOpen();
    void openHandsTheLinkToTheSystem_data();
    void openHandsTheLinkToTheSystem();
    void openRefusesWhatCannotBeOpened();
    void unknownModeIsRejected();

private:
    // Shared by every test; init clears its list, so each test sees only the links it opened
    // itself.
    Browser m_browser;
};

void TestUrlOpener::init() {
    m_browser.opened.clear();
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "openUrl");
}

void TestUrlOpener::cleanup() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void TestUrlOpener::canOpen_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("openable");
    QTest::newRow("web") << QStringLiteral("https://www.youtube.com/watch?v=abc") << true;
    QTest::newRow("chat with query") << QStringLiteral(
                                            "https://wa.me/5215550000000?text=Hola%2C%20necesito%20ayuda")
                                     << true;
    QTest::newRow("mail") << QStringLiteral("mailto:soporte@example.com") << true;
    QTest::newRow("folder") << QStringLiteral("file:///tmp/") << true;
    // Openable rows all have a scheme that starts with a letter. Empty text, plain words, a bare
    // path, or a scheme that starts with a digit, holds a space or is empty are not openable.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("words") << QStringLiteral("no es un enlace") << false;
    QTest::newRow("path only") << QStringLiteral("/home/maestra/lista.pdf") << false;
    QTest::newRow("scheme starts with digit") << QStringLiteral("1http://example.com") << false;
    QTest::newRow("scheme with space") << QStringLiteral("ht tp://example.com") << false;
    QTest::newRow("no scheme") << QStringLiteral("://example.com") << false;
}

void TestUrlOpener::canOpen() {
    QFETCH(QString, text);
    QFETCH(bool, openable);
    engine::Messenger m;
    UrlOpenerHost host(m.host());
    QCborMap args;
    args.insert(QStringLiteral("url"), text);
    const engine::MethodResult result = engine::MethodChannel(m.app(), plugins::url_opener::kChannel)
                                            .invokeSync(QStringLiteral("canOpen"), args);
    // The call succeeds for every row; openability comes back as the value, never as an error.
    QVERIFY(result.ok());
    QCOMPARE(result.value.toBool(), openable);
}

void TestUrlOpener::openHandsTheLinkToTheSystem_data() {
    QTest::addColumn<LaunchMode>("mode");
    QTest::newRow("default") << LaunchMode::platformDefault;
    QTest::newRow("external application") << LaunchMode::externalApplication;
}

void TestUrlOpener::openHandsTheLinkToTheSystem() {
    QFETCH(LaunchMode, mode);
    engine::Messenger m;
    UrlOpenerHost host(m.host());
    const UrlOpenerClient client(m.app());
    const QUrl link(QStringLiteral("https://example.com/auth/v1/authorize?provider=google&flow_type=pkce"));
    QVERIFY(synctest::await(client.canOpen(link)));
    QVERIFY(synctest::await(client.open(link, mode)));
    // Both modes hand exactly this one link to the https handler.
    QCOMPARE(m_browser.opened, QList<QUrl>{link});
}

void TestUrlOpener::openRefusesWhatCannotBeOpened() {
    engine::Messenger m;
    UrlOpenerHost host(m.host());
    const UrlOpenerClient client(m.app());
    // Text without a scheme makes open return false rather than throw.
    QVERIFY(!synctest::await(client.open(QUrl(QStringLiteral("no es un enlace")))));
    // A valid link nobody on this machine handles.
    QVERIFY(!synctest::await(client.open(QUrl(QStringLiteral("zoommtg://join?confno=1")))));
    QVERIFY(m_browser.opened.isEmpty());
}

void TestUrlOpener::unknownModeIsRejected() {
    engine::Messenger m;
    UrlOpenerHost host(m.host());
    QCborMap args;
    args.insert(QStringLiteral("url"), QStringLiteral("https://example.com/"));
    args.insert(QStringLiteral("mode"), QStringLiteral("inAppWebView"));
    const engine::MethodResult result = engine::MethodChannel(m.app(), plugins::url_opener::kChannel)
                                            .invokeSync(QStringLiteral("open"), args);
    // An unknown mode is an argument error, and the handler is never reached.
    QCOMPARE(result.code, QStringLiteral("bad-args"));
    QVERIFY(m_browser.opened.isEmpty());
}

QTEST_MAIN(TestUrlOpener)
#include "tst_url_opener.moc"
