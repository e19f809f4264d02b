/*
 * Tests a page stack, a per-window message bar host and a sliding drawer overlay through their
 * public calls and signals. Pages come from namedPage, and flushDeletes runs pending deferred
 * deletions so that QPointers to removed pages can be checked for null. The navigator tests push
 * pages with an opener and a result callback, then check who hears which result after pop,
 * popToFirst, replaceAll and direct deletion. The bar tests read placement from geometry and
 * meaning from pixel colours of grabbed images. The drawer tests drive mouse clicks and the Escape
 * key, then wait for the opened and closed signals.
 */
#include "fixtures/waits.h"
#include "kit_test_support.h"

#include "widgets/drawer_overlay.h"
#include "widgets/material_colors.h"
#include "widgets/message_bar_host.h"
#include "widgets/navigator.h"

#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The page gets one QLabel child named "<name>-label", so a test can start a lookup from a widget
// nested inside the page.
QWidget* namedPage(const QString& name) {
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    auto* inner = new QLabel(name, page);
    inner->setObjectName(name + QStringLiteral("-label"));
    layout->addWidget(inner);
    return page;
}

// Runs the pending deleteLater deletions now rather than at the next event loop pass, then handles
// whatever those deletions posted.
void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

class TestNavigationWidgets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installKitLook(); }

    void popDeliversTheResultToWhoPushed() {
        Navigator nav;
        nav.resize(400, 300);
        auto* root = namedPage(QStringLiteral("root"));
        nav.push(root);
        nav.show();
        QPointer<QWidget> form = namedPage(QStringLiteral("form"));
        QList<QVariant> results;
        // Root is named as the opener; pop(true) below must deliver exactly QVariant(true) to this
        // callback.
        nav.push(form, root, [&](const QVariant& r) { results << r; });
        QCOMPARE(nav.depth(), 2);
        QCOMPARE(nav.currentPage(), form.data());
        // Navigator::of must find the stack from a label nested inside the page, not only from the
        // page itself.
        QCOMPARE(Navigator::of(form->findChild<QLabel*>()), &nav);

        QVERIFY(nav.pop(true));
        QCOMPARE(results, QList<QVariant>{QVariant(true)});
        QCOMPARE(nav.currentPage(), root);
        flushDeletes();
        // The popped page is deleted later, not at once, hence the flush first.
        QVERIFY(form.isNull());

        // The first page stays, whatever is asked.
        QVERIFY(!nav.pop());
        // Depth stays 1, and pop reports false when it refuses.
        QCOMPARE(nav.depth(), 1);
        QCOMPARE(nav.currentPage(), root);
    }

    void popToFirstClosesEveryPageAbove() {
        Navigator nav;
        auto* root = namedPage(QStringLiteral("root"));
        nav.push(root);
        QList<QPointer<QWidget>> pages;
        QStringList answered;
        for (const QString& name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
            auto* page = namedPage(name);
            pages << page;
            // Each callback requires an invalid QVariant, because popToFirst closes the pages
            // without any result.
            nav.push(page, root, [&answered, name](const QVariant& r) {
                QVERIFY(!r.isValid());
                answered << name;
            });
        }
        nav.popToFirst();
        QCOMPARE(nav.depth(), 1);
        QCOMPARE(nav.currentPage(), root);
        // One answer for each of the three closed pages.
        QCOMPARE(answered.size(), 3);
        flushDeletes();
        for (const auto& p : pages)
            QVERIFY(p.isNull());
        nav.popToFirst(); // nothing above: nothing happens
        QCOMPARE(nav.currentPage(), root);
    }

    void replaceAllLeavesOnlyTheNewPage() {
        QFETCH(bool, fade);
        Navigator nav;
        nav.resize(400, 300);
        QPointer<QWidget> root = namedPage(QStringLiteral("root"));
        nav.push(root);
        QPointer<QWidget> pushed = namedPage(QStringLiteral("pushed"));
        bool answered = false;
        nav.push(pushed, root, [&](const QVariant&) { answered = true; });
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));

        auto* gate = namedPage(QStringLiteral("gate"));
        nav.replaceAll(gate, fade ? Navigator::Transition::Fade : Navigator::Transition::None);
        QCOMPARE(nav.depth(), 1);
        QCOMPARE(nav.currentPage(), gate);
        QVERIFY(!nav.canPop());
        // The old picture fades away above the new page and then goes; the
        // test holds the fade and then runs it to its end.
        auto cover = [&] { return nav.findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly); };
        QCOMPARE(cover() != nullptr, fade);
        QPointer<QPropertyAnimation> coverFade =
            cover() ? cover()->findChild<QPropertyAnimation*>() : nullptr;
        QCOMPARE(coverFade != nullptr, fade);
        // Pausing keeps the cover alive through the flush, so its presence can still be checked
        // after the old pages are deleted.
        if (coverFade)
            coverFade->pause();
        flushDeletes();
        QVERIFY(root.isNull());
        QVERIFY(pushed.isNull());
        // The callback's opener, root, was removed by replaceAll, so the result never arrives.
        QVERIFY(!answered); // the pages it was meant for are gone
        QCOMPARE(cover() != nullptr, fade);
        if (coverFade) {
            QCOMPARE(coverFade->duration(), Navigator::fadeDurationMs);
            // Jumping to the end finishes the animation, after which the cover must go within
            // waits::kMs.
            coverFade->setCurrentTime(coverFade->duration());
        }
        QTRY_VERIFY_WITH_TIMEOUT(cover() == nullptr, waits::kMs);
    }
    // Runs replaceAll once without and once with the fade.
    void replaceAllLeavesOnlyTheNewPage_data() {
        QTest::addColumn<bool>("fade");
        QTest::newRow("plain") << false;
        QTest::newRow("fade") << true;
    }

    void pagesThatGoAwayWhileAResultIsPending() {
        Navigator nav;
        auto* root = namedPage(QStringLiteral("root"));
        nav.push(root);
        QPointer<QWidget> opener = namedPage(QStringLiteral("opener"));
        nav.push(opener);
        QPointer<QWidget> dialogPage = namedPage(QStringLiteral("dialog"));
        int calls = 0;
        nav.push(dialogPage, opener, [&](const QVariant&) { ++calls; });

        // The opener is deleted behind the navigator's back: it leaves the
        // stack, and the result has nobody left to reach.
        delete opener.data();
        // The stack now holds root and dialogPage, so the deleted opener has left it.
        QCOMPARE(nav.depth(), 2);
        QCOMPARE(nav.currentPage(), dialogPage.data());
        // The pop still succeeds and returns true, but the callback's opener is gone, so calls
        // stays 0.
        QVERIFY(nav.pop(QStringLiteral("hecho")));
        QCOMPARE(calls, 0);
        QCOMPARE(nav.currentPage(), root);

        // A pushed page deleted directly: its opener hears "no result"
        // later, and the page below shows again.
        QPointer<QWidget> doomed = namedPage(QStringLiteral("doomed"));
        QList<QVariant> results;
        nav.push(doomed, root, [&](const QVariant& r) { results << r; });
        // Deleting the top page directly shows root again at once; the opener's answer comes
        // later, hence the retried wait, and it is an invalid QVariant.
        delete doomed.data();
        QCOMPARE(nav.currentPage(), root);
        QCOMPARE(nav.depth(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, waits::kMs);
        QVERIFY(!results.first().isValid());
    }

    void messageBarColoursTellTheMeaning() {
        QFETCH(int, kind);
        QFETCH(QColor, background);
        QWidget window;
        window.resize(700, 400);
        window.show();
        auto* host = MessageBarHost::of(&window);
        // The data column holds the kind as an int, so it is turned back into MessageKind here.
        host->showMessage(QStringLiteral("Pase de lista guardado"), MessageKind(kind));
        QWidget* bar = host->currentBar();
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QCOMPARE(host->currentText(), QStringLiteral("Pase de lista guardado"));
        // Full width at the foot of the window.
        QCOMPARE(bar->geometry().bottom(), window.rect().bottom());
        QCOMPARE(bar->width(), window.width());
        const QImage picture = bar->grab().toImage();
        // More than half of the bar's pixels must match the kind's background within the tolerance
        // of 6; the white pixels below can only be the text.
        QVERIFY(countPixels(picture, background, 6) > picture.width() * picture.height() / 2);
        QVERIFY(countPixels(picture, Qt::white, 40) > 0); // the text
        maybeSaveShot(&window, QStringLiteral("bar_kind_%1").arg(kind));
    }
    void messageBarColoursTellTheMeaning_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("background");
        // An opaque dark grey, with 0x32 in each of red, green and blue.
        QTest::newRow("default") << int(MessageKind::Default) << QColor(0xFF323232);
        QTest::newRow("success") << int(MessageKind::Success) << QColor(MaterialColors::green);
        QTest::newRow("error") << int(MessageKind::Error) << QColor(MaterialColors::red);
    }

    void floatingBarColoursItsText() {
        QWidget window;
        window.resize(700, 400);
        window.show();
        auto* host = MessageBarHost::of(&window);
        host->showFloating(QStringLiteral("Error al descargar. Intenta nuevamente."),
                           QColor(MaterialColors::red));
        QWidget* bar = host->currentBar();
        QVERIFY(bar);
        // A floating bar is inset: it starts right of the left edge and ends above the bottom.
        QVERIFY(bar->x() > 0);
        QVERIFY(bar->geometry().bottom() < window.rect().bottom());
        const QImage picture = bar->grab().toImage();
        QVERIFY(countPixels(picture, QColor(MaterialColors::red), 30) > 20);
        // No white pixels at all, so the text takes the given red rather than white.
        QCOMPARE(countPixels(picture, Qt::white, 10), 0);
    }

    void barGoesAfterItsTimeAndANewOneReplacesIt() {
        QWidget window;
        window.resize(500, 300);
        window.show();
        auto* host = MessageBarHost::of(&window);
        QSignalSpy hidden(host, &MessageBarHost::messageHidden);
        host->showMessage(QStringLiteral("Primero"), MessageKind::Default, 10000);
        // The second message replaces the first at once, and its 150 ms lifetime decides when the
        // bar goes.
        host->showMessage(QStringLiteral("Segundo"), MessageKind::Success, 150);
        QCOMPARE(host->currentText(), QStringLiteral("Segundo"));
        flushDeletes();
        // After the flush a single text label is left, so the replaced bar was removed rather than
        // hidden.
        QCOMPARE(window.findChildren<QLabel*>(QStringLiteral("messageBarText")).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(host->currentBar() == nullptr, waits::kMs);
        // messageHidden fired once in total, across both the replacement and the expiry.
        QCOMPARE(hidden.count(), 1);
        QCOMPARE(host->currentText(), QString());
        // The default duration is the usual four seconds.
        QCOMPARE(MessageBarHost::defaultDurationMs, 4000);
    }

    void barOutlivesThePageThatRaisedIt() {
        QWidget window;
        window.resize(600, 400);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* nav = new Navigator(&window);
        layout->addWidget(nav);
        nav->push(namedPage(QStringLiteral("root")));
        QPointer<QWidget> form = namedPage(QStringLiteral("form"));
        nav->push(form);
        window.show();

        // Raised from a page that is about to be popped; the host found from the page is the
        // window's own.
        showMessageBar(form, QStringLiteral("Alumno matriculado correctamente"));
        QCOMPARE(MessageBarHost::of(form), MessageBarHost::of(&window)); // one host per window
        nav->pop();
        flushDeletes();
        QVERIFY(form.isNull());
        auto* host = MessageBarHost::of(&window);
        // The bar is still shown after its page is gone and deleted.
        QVERIFY(host->currentBar() && host->currentBar()->isVisible());
        QCOMPARE(host->currentText(), QStringLiteral("Alumno matriculado correctamente"));
        // A page pushed later does not cover it.
        nav->push(namedPage(QStringLiteral("later")));
        QCoreApplication::processEvents();
        QWidget* bar = host->currentBar();
        // The widget under the bar's centre must be the bar or one of its children, so the page
        // pushed later stays beneath it.
        QWidget* onTop = window.childAt(bar->geometry().center());
        QVERIFY(onTop == bar || bar->isAncestorOf(onTop));
        maybeSaveShot(&window, QStringLiteral("bar_outlives_page"));
    }

    void drawerSlidesInAndClosesFromTheBackdrop() {
        QWidget window;
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPointer<QWidget> panel = namedPage(QStringLiteral("panel"));
        QPointer<DrawerOverlay> overlay = DrawerOverlay::openOn(&window, panel);
        QSignalSpy opened(overlay.data(), &DrawerOverlay::opened);
        QSignalSpy closed(overlay.data(), &DrawerOverlay::closed);
        // The panel starts left of the window and slides in; opened fires once it arrives.
        QVERIFY(panel->x() < 0); // starts off screen
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, waits::kMs);
        // Once open, the panel is defaultPanelWidth wide and as tall as the window, 600, while the
        // overlay covers the whole window.
        QCOMPARE(panel->geometry(), QRect(0, 0, DrawerOverlay::defaultPanelWidth, 600));
        QCOMPARE(overlay->geometry(), window.rect());
        maybeSaveShot(&window, QStringLiteral("drawer_open"));

        // A click on the panel itself keeps it open.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(100, 300));
        QVERIFY(!overlay->isClosing());
        // x = 700 lies on the backdrop right of the panel: closing starts at once, and closed
        // fires when the slide ends.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(700, 300));
        QVERIFY(overlay->isClosing());
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, waits::kMs);
        flushDeletes();
        // After the deferred deletions both the overlay and the panel are gone.
        QVERIFY(overlay.isNull());
        QVERIFY(panel.isNull());
    }

    void drawerClosesWithEscape() {
        QWidget window;
        window.resize(600, 400);
        window.show();
        QPointer<DrawerOverlay> overlay = DrawerOverlay::openOn(&window, namedPage(QStringLiteral("panel")));
        QSignalSpy closed(overlay.data(), &DrawerOverlay::closed);
        // Escape sent to the overlay closes it just as a backdrop click does.
        QTest::keyClick(overlay, Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, waits::kMs);
    }
};

// Builds main so that each private slot runs in turn, with _data functions supplying rows.
QTEST_MAIN(TestNavigationWidgets)
#include "tst_navigation_widgets.moc"
