/*
 * Exercises the widget kit under the look installed once in initTestCase, mostly by grabbing
 * widgets to images and counting pixels near an expected colour. AppTheme is a shared singleton
 * whose palette blends are driven either by setting the blend animation's time by hand or by a
 * custom QAnimationDriver. Each theme case therefore puts the first palette back without a blend
 * before it returns. Network cases run a local QTcpServer that either stays silent or answers with
 * a small PNG. The theme-store case wires a Messenger, a preference store host and Platform, then
 * resets Platform at the end.
 */
#include "fixtures/waits.h"
#include "kit_test_support.h"

#include "providers/theme_provider.h"
#include "services/platform.h"
#include "widgets/animations.h"
#include "widgets/app_bar.h"
#include "widgets/card.h"
#include "widgets/card_shadow.h"
#include "widgets/circular_spinner.h"
#include "widgets/material_icons.h"
#include "widgets/network_image.h"
#include "widgets/paint_first.h"
#include "widgets/shimmer.h"

#include "engine/messenger.h"
#include "plugins/preference_store/preference_store_host.h"

#include <QAnimationDriver>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtTest>

#include <memory>

namespace {

// Pixels with a clear hue, which neither black-and-white glyphs nor grey
// anti-aliasing have.
int colouredPixels(const QImage& image) {
    int n = 0;
    // Converted to ARGB32 first so pixel() returns a full ARGB value whatever format the grab
    // produced.
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = QColor::fromRgba(img.pixel(x, y));
            // A pixel counts only if it is nearly opaque (alpha over 200), strongly saturated (HSV
            // saturation over 120 of 255) and not dark (value over 80). This rules out greys of
            // any brightness.
            if (c.alpha() > 200 && c.hsvSaturation() > 120 && c.value() > 80)
                ++n;
        }
    return n;
}

} // namespace

class TestWidgetKit : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all cases. The font, locale and translation checks below expect what it
    // installs to still be in place.
    void initTestCase() { installKitLook(); }

    void fontsAndSpanishAreInstalled() {
        // QFontInfo reports the family that was actually resolved, so the check fails if the font
        // was only requested and not loaded.
        QCOMPARE(QFontInfo(AppFonts::font(14)).family(), QStringLiteral("Roboto"));
        QCOMPARE(QApplication::font().families().value(0), QStringLiteral("Roboto"));
        QCOMPARE(QLocale(), QLocale(QLocale::Spanish, QLocale::Mexico));
        // Qt's own texts come out in Spanish.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
        QVERIFY(AppFonts::iconFontAvailable());
    }

    void iconNamesDrawGlyphsNotText() {
        // Through the ligatures an icon's name is one glyph about an em wide;
        // as plain text it would be several times wider.
        const QFontMetrics fm(AppFonts::iconFont(24));
        for (const QString& name : {QStringLiteral("lock_reset"), QStringLiteral("person_pin"),
                                    QStringLiteral("menu_book"), QStringLiteral("cloud_sync")})
            QVERIFY2(fm.horizontalAdvance(name) <= 26, qPrintable(name));
        // The shown label must paint over 200 pixels within 10 of the requested grey, so the glyph
        // really drew.
        IconLabel icon(QStringLiteral("school"), 48, QColor(0xFF333333));
        icon.show();
        QVERIFY(countPixels(icon.grab().toImage(), QColor(0xFF333333), 10) > 200);
        // A device pixel ratio of 2.0 doubles the backing size, so 24 logical pixels give a 48 by
        // 48 pixmap.
        const QPixmap pm = MaterialIcons::pixmap(QStringLiteral("home"), 24, Qt::black, 2.0);
        QCOMPARE(pm.size(), QSize(48, 48));
    }

    void emojiComeOutInColour() {
        // U+2600 U+FE0F is in black-and-white fonts too; the app font must
        // still take it from the colour one.
        for (const QString& emoji :
             {appThemes().at(0).emoji, appThemes().at(10).emoji, QStringLiteral("👩‍🏫")}) {
            QLabel label(emoji);
            label.setFont(AppFonts::font(32));
            label.adjustSize();
            label.show();
            QVERIFY2(colouredPixels(label.grab().toImage()) > 30, qPrintable(emoji));
        }
    }

    void spinnerPaintsAndTurns() {
        CircularSpinner spinner(48, 4, QColor(0xFF009688));
        spinner.show();
        // Showing starts the animation and hiding stops it, so isAnimating follows visibility.
        QVERIFY(spinner.isAnimating());
        const QImage first = spinner.grab().toImage();
        QVERIFY(countPixels(first, QColor(0xFF009688), 20) > 20);
        // Some later grab must differ from the first one, which shows the arc moves. The wait is
        // bounded by waits::kMs.
        QTRY_VERIFY_WITH_TIMEOUT(spinner.grab().toImage() != first, waits::kMs);
        spinner.hide();
        QVERIFY(!spinner.isAnimating());
        // Without a colour it takes the primary colour.
        CircularSpinner plain;
        plain.show();
        // 0xFF6E182A is the primary of appThemes().front(), as the blend test checks right after
        // applying that palette.
        QTRY_VERIFY_WITH_TIMEOUT(countPixels(plain.grab().toImage(), QColor(0xFF6E182A), 20) > 10,
                                 waits::kMs);
    }

    void paletteChangeBlendsOverTwoHundredMilliseconds() {
        auto* theme = AppTheme::instance();
        // Starting from the first palette without a blend makes the bar paint the starting colour
        // at once.
        theme->apply(appThemes().front(), false);
        AppBar bar(QStringLiteral("Ajustes"));
        bar.resize(300, 56);
        bar.show();
        const QColor from(0xFF6E182A);
        const QColor to(0xFF1A4A7A);
        QCOMPARE(qApp->palette().color(QPalette::Highlight), from);
        // More than 300 * 40 = 12000 pixels of the 300 by 56 bar must match the primary within 2,
        // so most of the bar is that colour.
        QVERIFY(countPixels(bar.grab().toImage(), from, 2) > 300 * 40);

        // The spy records every primaryChanged sent during the blend, each carrying the colour
        // sent at that step.
        QSignalSpy steps(theme, &AppTheme::primaryChanged);
        theme->apply(appThemes().at(1), true);
        QVERIFY(theme->isAnimating());
        QCOMPARE(theme->targetPrimary(), to);
        // The blend, driven by the test through its time.
        auto* blend = theme->findChild<QVariantAnimation*>();
        QVERIFY(blend);
        QCOMPARE(blend->duration(), AppTheme::changeDurationMs);
        blend->pause();
        // Steps are spaced in the blend's own time, so halfway is one.
        blend->setCurrentTime(AppTheme::changeDurationMs / 2);
        // Halfway through, the primary must lie strictly between the two colours, and the
        // application palette must already follow it.
        QVERIFY(theme->primary() != from && theme->primary() != to);
        QCOMPARE(qApp->palette().color(QPalette::Highlight), theme->primary());
        // Setting the time to the full duration ends the blend before the next line runs.
        blend->setCurrentTime(AppTheme::changeDurationMs);
        QVERIFY(!theme->isAnimating());
        QVERIFY(steps.count() >= 2); // some colour in between, then the new one
        QVERIFY(steps.first().first().value<QColor>() != to);
        QCOMPARE(steps.last().first().value<QColor>(), to);
        QCOMPARE(qApp->palette().color(QPalette::Highlight), to);
        // The application style sheet must also contain the final colour's #rrggbb name.
        QVERIFY(qApp->styleSheet().contains(to.name()));
        QVERIFY(countPixels(bar.grab().toImage(), to, 2) > 300 * 40);
        // Leaves the shared singleton on the first palette for later cases.
        theme->apply(appThemes().front(), false);
    }

    // The end of a blend is told once the blend has stopped, whatever the
    // frames were, so that what is built with the primary colour can be
    // built again; a blend cut short by a palette put at once is over too.
    void theEndOfABlendIsHeardOnceItHasStopped() {
        // A driver whose clock moves only when step() is called. advance() then updates every
        // running animation at that time, so the test decides how long each frame is.
        struct Driver : QAnimationDriver {
            qint64 time = 0;
            qint64 elapsed() const override { return time; }
            void step(int ms) {
                time += ms;
                advance();
            }
        } driver;
        // Installing the driver replaces the default one for all animations in the application
        // until uninstall().
        driver.install();
        auto* theme = AppTheme::instance();
        theme->apply(appThemes().front(), false);
        const QColor to(0xFF1B5E38);
        QList<bool> stepsWhileRunning;
        QList<QColor> settled;
        QList<bool> settledWhileRunning;
        // Each primaryChanged records whether the blend was still running when it was sent. Each
        // primarySettled records its colour and the same flag, so the test can check the order
        // against isAnimating.
        const auto steps = connect(theme, &AppTheme::primaryChanged, this,
                                   [&] { stepsWhileRunning.append(theme->isAnimating()); });
        const auto ends = connect(theme, &AppTheme::primarySettled, this, [&](const QColor& c) {
            settled.append(c);
            settledWhileRunning.append(theme->isAnimating());
        });
        // One late frame to the end, and then frame by frame.
        for (const int frame : {AppTheme::changeDurationMs, 16}) {
            stepsWhileRunning.clear();
            settled.clear();
            theme->apply(appThemes().at(2), true);
            // At most 40 frames are allowed (640 ms of driver time at 16 ms each), so a blend that
            // never ends fails instead of hanging.
            for (int i = 0; i < 40 && theme->isAnimating(); ++i) {
                // Events are processed before each frame so anything the blend queued is delivered
                // between frames.
                QCoreApplication::processEvents();
                driver.step(frame);
            }
            QVERIFY(!theme->isAnimating());
            QCOMPARE(settled, QList<QColor>{to});
            QCOMPARE(settledWhileRunning.last(), false);
            QCOMPARE(theme->primary(), to);
            // The last primaryChanged, the one carrying the final colour, must be sent after the
            // blend has stopped.
            QCOMPARE(stepsWhileRunning.last(), false); // the final colour
            theme->apply(appThemes().front(), false);
        }
        // A blend cut off one 60 ms frame in, by applying the same palette without a blend, must
        // still settle once.
        settled.clear();
        theme->apply(appThemes().at(1), true);
        QCoreApplication::processEvents();
        driver.step(60);
        QVERIFY(theme->isAnimating());
        theme->apply(appThemes().at(1), false);
        // 0xFF1A4A7A is the primary of appThemes().at(1), as the blend test shows.
        QCOMPARE(settled, QList<QColor>{QColor(0xFF1A4A7A)});
        disconnect(steps);
        disconnect(ends);
        // Restores the default driver so later cases run their animations in real time.
        driver.uninstall();
        theme->apply(appThemes().front(), false);
    }

    // Blocking work behind a busy state runs once that state is painted; a
    // screen's load, once after its first paint, never before it is shown.
    void paintFirstRunsWorkAfterThePaint() {
        QWidget window;
        window.resize(200, 100);
        auto* busy = new QPushButton(QStringLiteral("Guardar"), &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A short wait lets the window's first paints pass before anything is counted.
        QTest::qWait(20);
        int paintsAtWork = -1;
        {
            // Counts paint events without consuming them. It watches the busy button first, then
            // the page's inner label.
            struct Counter : QObject {
                int n = 0;
                bool eventFilter(QObject*, QEvent* e) override {
                    n += e->type() == QEvent::Paint;
                    return false;
                }
            } counter;
            busy->installEventFilter(&counter);
            // The check right after the call shows the work ran before runAfterBusyPaint returned,
            // yet only after at least one paint of the button with its new text.
            busy->setText(QStringLiteral("Guardando..."));
            PaintFirst::runAfterBusyPaint(busy, [&] { paintsAtWork = counter.n; });
            QVERIFY(paintsAtWork >= 1);

            QWidget page;
            page.resize(200, 100);
            auto* inner = new QLabel(QStringLiteral("Cargando"), &page);
            inner->installEventFilter(&counter);
            int loads = 0;
            int paintsAtLoad = -1;
            // The load is registered on a page that has not been shown yet. Its paints are watched
            // through the inner label.
            PaintFirst::runAfterFirstPaint(&page, [&] {
                ++loads;
                paintsAtLoad = counter.n;
            });
            // Reset so paintsAtLoad counts only paints that come after the page is shown.
            counter.n = 0;
            QTest::qWait(50);
            QCOMPARE(loads, 0); // never shown, never painted
            page.show();
            QTRY_COMPARE_WITH_TIMEOUT(loads, 1, waits::kMs);
            QVERIFY(paintsAtLoad >= 1);
            // A later repaint must not run the load again, because it is tied to the first paint
            // only.
            page.update();
            QTest::qWait(50);
            QCOMPARE(loads, 1);
        }
    }

    void followsTheThemeStore() {
        // A temporary directory backs the preference store, so the test leaves nothing behind.
        QTemporaryDir dir;
        plumaris::engine::Messenger messenger;
        plumaris::plugins::PreferenceStoreHost host(messenger.host(), dir.path());
        // Platform is installed on the messenger's app side before the provider is built, and it
        // is reset at the end so later cases start without it.
        Platform::install(messenger.app());
        {
            ThemeProvider provider;
            // Once follow() links AppTheme to the provider, setTheme starts a blend. Its target is
            // known at once, while primary() reaches it only when the blend ends.
            AppTheme::instance()->follow(&provider);
            QCOMPARE(AppTheme::instance()->primary(), QColor(0xFF6E182A));
            provider.setTheme(QStringLiteral("verde_bosque"));
            QCOMPARE(AppTheme::instance()->targetPrimary(), QColor(0xFF1B5E38));
            QTRY_COMPARE_WITH_TIMEOUT(AppTheme::instance()->primary(), QColor(0xFF1B5E38), waits::kMs);
            provider.setTheme(QStringLiteral("neon_futuro")); // unknown: the first palette
            QTRY_COMPARE_WITH_TIMEOUT(AppTheme::instance()->primary(), QColor(0xFF6E182A), waits::kMs);
        }
        Platform::reset();
    }

    void fadeSlideInEndsInPlaceWithoutEffect() {
        QWidget card;
        card.resize(200, 100);
        card.show();
        // The position is read after show, so it is the place the widget really holds.
        const QPoint place = card.pos();
        QAbstractAnimation* animation = Animations::fadeSlideIn(&card, 120, 40);
        QPointer<QAbstractAnimation> guard(animation);
        // While running, the animation works through a FadeSlideEffect on the widget and leaves
        // the widget's own position alone.
        QVERIFY(qobject_cast<FadeSlideEffect*>(card.graphicsEffect()));
        QCOMPARE(card.pos(), place); // the layout's place is never touched
        // The guard becomes null when the animation deletes itself at the end. By then the effect
        // must have been removed from the widget too.
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), waits::kMs);
        QVERIFY(card.graphicsEffect() == nullptr);

        QWidget hero;
        hero.show();
        QAbstractAnimation* loop = Animations::floatLoop(&hero, 100, 8);
        // A loop count of -1 means the animation repeats without end.
        QCOMPARE(loop->loopCount(), -1);
        auto* effect = qobject_cast<FadeSlideEffect*>(hero.graphicsEffect());
        QVERIFY(effect);
        // Down by the amplitude over one period, back up over the next, again.
        loop->pause();
        loop->setCurrentTime(50);
        QVERIFY(effect->offset().y() > 0 && effect->offset().y() < 8);
        loop->setCurrentTime(100);
        QCOMPARE(effect->offset().y(), 8.0);
        loop->setCurrentTime(150);
        QVERIFY(effect->offset().y() > 0 && effect->offset().y() < 8);
        loop->setCurrentTime(200);
        QCOMPARE(effect->offset().y(), 0.0);
        QCOMPARE(loop->currentLoop(), 1);
    }

    // The shadow falls below the card by its offset and fades out within its
    // blur; cards of one size and look share one blurred image, and a new
    // size makes a new one.
    void cardShadowFallsBelowAndIsShared() {
        QWidget page;
        // On a white page any shadow shows as a grey level below 255.
        page.setStyleSheet(QStringLiteral("background: white;"));
        page.resize(300, 200);
        auto* card = new Card(&page);
        card->setGeometry(50, 40, 200, 100);
        // The card spans y 40 to 140, with blur 16 and an offset of 6 downward.
        card->setShadow(16, QColor(0, 0, 0, 60), QPointF(0, 6));
        QVERIFY(qobject_cast<CardShadowEffect*>(card->graphicsEffect()));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage shot = page.grab().toImage();
        const auto grey = [&shot](int x, int y) { return qGray(shot.pixel(x, y)); };
        // Rows sampled: 90 inside the card; 145, five below it; 37, three above it; 175, beyond
        // the 6 + 16 = 22 pixels the shadow reaches below. Column 20 is past the 16 pixels it
        // reaches to the left of x 50.
        QCOMPARE(grey(150, 90), 255);          // the card itself stays white
        QVERIFY(grey(150, 145) < 245);         // just below it, the shadow
        QVERIFY(grey(150, 145) < grey(150, 37)); // deeper below than above
        QCOMPARE(grey(150, 175), 255);         // past the blur, nothing
        QCOMPARE(grey(20, 90), 255);

        // Equal arguments must return images that share a cacheKey, so the blurred image is made
        // once. A wider size must give a different image.
        const QImage a = CardShadowEffect::shadowImage({200, 100}, 12, 16, QColor(0, 0, 0, 60), 1.0);
        const QImage b = CardShadowEffect::shadowImage({200, 100}, 12, 16, QColor(0, 0, 0, 60), 1.0);
        const QImage wider = CardShadowEffect::shadowImage({240, 100}, 12, 16, QColor(0, 0, 0, 60), 1.0);
        QCOMPARE(a.cacheKey(), b.cacheKey());
        QVERIFY(wider.cacheKey() != a.cacheKey());
        // The image grows by the blur of 16 on every side: 200 + 32 = 232 by 100 + 32 = 132.
        QCOMPARE(a.size(), QSize(232, 132));
        // A zero width gives a null image rather than a shadow.
        QVERIFY(CardShadowEffect::shadowImage({0, 100}, 12, 16, Qt::black, 1.0).isNull());
    }

    // A card's shadow is cut at its parent's edge: with the room the card
    // asks for, the shadow has faded out there; with less, a line shows.
    void cardShadowMarginsHoldTheShadow_data() {
        QTest::addColumn<int>("blur");
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("sign-in card") << 32 << QPointF(0, 10);
        QTest::newRow("narrow window") << 12 << QPointF(0, 4);
    }
    void cardShadowMarginsHoldTheShadow() {
        QFETCH(int, blur);
        QFETCH(QPointF, offset);
        // Builds a card inside a room whose layout margins are the card's shadowMargins, with
        // shortBy taken off the bottom. It returns how much brighter the first row below the room
        // is than the room's last row.
        const auto edgeStep = [&](int shortBy) {
            QWidget page;
            page.setAutoFillBackground(true);
            QPalette p = page.palette();
            p.setColor(QPalette::Window, Qt::white);
            page.setPalette(p);
            auto* room = new QWidget(&page);
            auto* layout = new QVBoxLayout(room);
            auto* card = new Card(room);
            card->setBorderColor(QColor());
            card->setFixedSize(300, 200);
            card->setShadow(blur, QColor(0, 0, 0, 28), offset);
            layout->addWidget(card);
            const QMargins m = card->shadowMargins();
            layout->setContentsMargins(m.left(), m.top(), m.right(), m.bottom() - shortBy);
            room->adjustSize();
            // The room sits 20 pixels in from the page's edges, so the row just past its bottom is
            // plain white page.
            page.resize(room->width() + 40, room->height() + 40);
            room->move(20, 20);
            page.show();
            const QImage image = page.grab().toImage();
            // Down the card's middle: the last row of the room, the first
            // row outside it.
            const int x = 20 + room->width() / 2;
            const int inside = qGray(image.pixel(x, 20 + room->height() - 1));
            const int outside = qGray(image.pixel(x, 20 + room->height()));
            return outside - inside;
        };
        // The reach is the blur on every side, shifted by the offset. For blur 32 and offset (0,
        // 10) that is 32 left, 22 top, 32 right and 42 bottom.
        QCOMPARE(CardShadowEffect(12, blur, Qt::black, offset).reach(),
                 QMargins(blur - int(offset.x()), blur - int(offset.y()), blur + int(offset.x()),
                          blur + int(offset.y())));
        // With the full margins the step must be at most one grey level. With blur / 2 taken off
        // the bottom (16 for the sign-in row), the step must be larger.
        QVERIFY(edgeStep(0) <= 1);
        QVERIFY(edgeStep(blur / 2) > 1); // the fault the room prevents
    }

    void networkImageStates() {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("ok.png"));
        // A real 20 by 10 PNG and a .png file holding plain text give the decode-success and
        // decode-failure cases.
        QImage(20, 10, QImage::Format_ARGB32).save(good);
        const QString garbage = dir.filePath(QStringLiteral("bad.png"));
        QFile f(garbage);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is no picture");
        f.close();

        NetworkImage image;
        image.resize(100, 60);
        image.show();
        // The state is checked right after setUrl with no waiting, so a local file must finish
        // loading inside the call.
        image.setUrl(QUrl::fromLocalFile(good));
        QCOMPARE(image.state(), NetworkImage::State::Loaded);
        QCOMPARE(image.image().size(), QSize(20, 10));
        image.setUrl(QUrl::fromLocalFile(garbage));
        QCOMPARE(image.state(), NetworkImage::State::Failed);
        // An ftp URL must also end in Failed right away.
        image.setUrl(QUrl(QStringLiteral("ftp://example.org/a.png")));
        QCOMPARE(image.state(), NetworkImage::State::Failed);
    }

    void networkImageGivesUpOnAStalledTransfer() {
        // A server that accepts the connection and never answers.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> held;
        // Accepted sockets are kept open in held and never answered, so the request stalls instead
        // of failing.
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* s = server.nextPendingConnection())
                held << s;
        });
        NetworkImage image;
        image.resize(100, 60);
        image.show();
        QSignalSpy failed(&image, &NetworkImage::failed);
        // The 300 ms transfer timeout must turn the silent connection into exactly one failed
        // signal before waits::kMs runs out.
        image.setTransferTimeout(300);
        image.setUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/foto.png").arg(server.serverPort())));
        QCOMPARE(image.state(), NetworkImage::State::Loading);
        // The Shimmer child shows while the image is loading and must be hidden once it has
        // failed.
        QVERIFY(image.findChild<Shimmer*>()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, waits::kMs);
        QCOMPARE(image.state(), NetworkImage::State::Failed);
        QVERIFY(!image.findChild<Shimmer*>()->isVisible());
    }

    void networkImageLoadsOverHttpAndSurvivesItsOwner() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The 8 by 8 red image is encoded to PNG bytes once, for the server to send.
        picture.save(&buffer, "PNG");
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                // For each request the server reads and discards it, answers with a full HTTP/1.1
                // response whose Content-Length matches the PNG, then closes the connection.
                connect(s, &QTcpSocket::readyRead, s, [s, png] {
                    s->readAll();
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                             QByteArray::number(png.size()) + "\r\nConnection: close\r\n\r\n" + png);
                    s->disconnectFromHost();
                });
            }
        });
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/foto.png").arg(server.serverPort()));
        NetworkImage image;
        QSignalSpy loaded(&image, &NetworkImage::loaded);
        image.setUrl(url);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, waits::kMs);
        QCOMPARE(image.image().size(), QSize(8, 8));

        // Deleted while its transfer runs: nothing is left to crash.
        auto* doomed = new NetworkImage;
        doomed->setUrl(url);
        delete doomed;
        QTest::qWait(100);
    }

    void shimmerRunsOnlyWhileShown() {
        Shimmer shimmer;
        shimmer.resize(120, 40);
        // isAnimating follows visibility: off before show, on while shown, off after hide.
        QVERIFY(!shimmer.isAnimating());
        shimmer.show();
        QVERIFY(shimmer.isAnimating());
        shimmer.hide();
        QVERIFY(!shimmer.isAnimating());
    }
};

QTEST_MAIN(TestWidgetKit)
#include "tst_widget_kit.moc"
