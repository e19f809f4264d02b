/*
 * Tests the video library screen and the grade screen inside a UiFixture by pushing pages on its
 * navigator, clicking widgets with synthetic mouse events and reading back the labels and cards
 * that are visible. A SilentServer keeps the library waiting until it hangs up, a
 * LocalCloudFixture serves a table file, and a PictureServer supplies thumbnails. Each test builds
 * its own fixture and calls settle() after every push or tap, so layout and queued events finish
 * before anything is compared. Pictures of the window are sampled to check that card shadows are
 * painted in full.
 */
#include "pages/videoteca/videoteca_test_support.h"

#include "fixtures/sync/local_cloud_fixture.h"

#include "data/app_data.h"
#include "pages/videoteca/grade_content_page.h"
#include "pages/videoteca/videoteca_cards.h"
#include "pages/videoteca/videoteca_nem_page.h"
#include "services/videoteca_service.h"
#include "widgets/app_bar.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/network_image.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace videotest;
using namespace VideotecaCards;
using VideotecaLogic::PeriodKind;
using VideotecaLogic::VideoServiceSettings;

namespace {

// Hosts for grade pages built here: the domain and short link host match the links in sampleGrade,
// and thumbnailHost keeps its default unless a test overrides it.
VideoServiceSettings sampleHosts() {
    VideoServiceSettings settings;
    settings.domain = QStringLiteral("video.example.org");
    settings.shortLinkHost = QStringLiteral("v.example.org");
    return settings;
}

// The colour 0xFF8B2B3F given here is the grade colour that later checks expect as the fallback
// for fields whose colour cannot be read.
GradeContentPage* openGradePage(UiFixture& ui, const Json& entry) {
    auto* page = new GradeContentPage(entry, QStringLiteral("1er Grado"), QColor(0xFF8B2B3F), sampleHosts());
    ui.navigator->push(page);
    settle();
    return page;
}

// Reads the sidebar as a list of strings in findChildren order: a SidebarEntry or QLabel gives its
// text, a widget named sidebarDivider gives "--", and widgets hidden under the page are skipped.
// The expected lists in the tests depend on this order matching the order on screen.
QStringList sidebarTexts(GradeContentPage* page) {
    QStringList out;
    for (QWidget* w : page->findChild<QWidget*>(QStringLiteral("gradeSidebar"))->findChildren<QWidget*>()) {
        // isVisibleTo(page) is used instead of isVisible, so a widget the page hides counts as
        // absent even while the window itself is not shown.
        if (!w->isVisibleTo(page))
            continue;
        if (auto* entry = qobject_cast<SidebarEntry*>(w))
            out.append(entry->text());
        else if (auto* label = qobject_cast<QLabel*>(w))
            out.append(label->text());
        else if (w->objectName() == QLatin1String("sidebarDivider"))
            out.append(QStringLiteral("--"));
    }
    return out;
}

// If the widget is null, QVERIFY records the failure and returns from this helper before the click
// is sent. The click lands at the widget's centre.
void tap(QWidget* w) {
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    settle();
}

// Returns an empty string when no panelTitle label is visible, as labelText does.
QString panelTitle(GradeContentPage* page) {
    return labelText(page, QStringLiteral("panelTitle"));
}

// Whether the card's shadow shows, a shade darker than the page, just
// below it and just left of it in a picture of the window.
QString shadowCut(const QImage& shot, QWidget* window, QWidget* card, const QColor& page) {
    // The two sample points lie 2 px outside the card: one below the middle of its bottom edge and
    // one to the left of the middle of its left edge, both mapped into window coordinates.
    const QPoint spots[] = {card->mapTo(window, QPoint(card->width() / 2, card->height() + 2)),
                            card->mapTo(window, QPoint(-2, card->height() / 2))};
    // A point passes only if it lies inside the picture and its lightness is at least 4 below the
    // page's. For example, with a page lightness of 240, the pixel must be 236 or darker. The
    // first point that fails is named in the message, and an empty result means both points
    // passed.
    for (const QPoint& spot : spots)
        if (!QRect(QPoint(), shot.size()).contains(spot) ||
            QColor(shot.pixel(spot)).lightness() >= page.lightness() - 3)
            return QStringLiteral("no shadow at %1,%2").arg(spot.x()).arg(spot.y());
    return {};
}

} // namespace

// Each private slot is one test function run by QTEST_MAIN; a slot ending in _data supplies the
// rows for the slot of the same name.
class TestVideotecaPages : public QObject {
    Q_OBJECT

private slots:
    // Installs the app's look once for the whole run, so every test paints with the same theme.
    void initTestCase() { installLook(); }
    // Any painter that cannot start or is shared fails the test that painted
    // (Qt forgets this after each test function).
    void init() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QPainter|Painter not active|paint device")));
    }

    // While the backend stays silent, the library shows three grade cards and six shimmer
    // placeholders, and tapping a card opens nothing. After the request fails, the built-in table
    // takes over: the shimmers go, all six cards cast shadows, and the second card opens "2do
    // Grado".
    void libraryWaitsThenOpensTheGrade() {
        // Tall enough to show every card whole.
        UiFixture ui(QSize(1100, 1100));
        SilentServer server;
        // Points the app's backend client at the silent server for this test only; its destructor
        // disposes the client again.
        ClientAt client(server.url());
        auto* page = new VideotecaNemPage;
        ui.navigator->push(page);
        settle();
        QVERIFY(page->isWaiting());
        QCOMPARE(page->gradeCardWidgets().size(), 3);
        QCOMPARE(shown<QWidget>(page, QStringLiteral("cardShimmer")).size(), 6);
        tap(page->gradeCardWidgets().at(1));
        // Depth 1 means that only the library page is on the navigator.
        QCOMPARE(ui.navigator->depth(), 1);
        QCOMPARE(page->openGrade(0), nullptr);

        // The request fails and the built-in table arrives.
        QSignalSpy arrived(page, &VideotecaNemPage::tableArrived);
        // Waits until the page's request has reached the server, so hangUp drops a request that is
        // already in flight. A connection that came later would be aborted on arrival anyway.
        QTRY_VERIFY_WITH_TIMEOUT(server.connections() > 0, waits::kMs);
        server.hangUp();
        QVERIFY(arrived.wait(waits::kMs));
        QVERIFY(!page->isWaiting());
        QVERIFY(shown<QWidget>(page, QStringLiteral("cardShimmer")).isEmpty());
        const QImage shot(ui.shot(QStringLiteral("videoteca-library")));
        QList<QWidget*> cards;
        // Six tap cards exist in all, three of them grade cards. Each one is checked for a shadow
        // against the grey100 page background.
        for (QWidget* card : page->findChildren<TapCard*>())
            cards.append(card);
        QCOMPARE(cards.size(), 6);
        for (QWidget* card : cards) {
            const QString cut = shadowCut(shot, &ui.window, card, QColor(MaterialColors::grey100));
            QVERIFY2(cut.isEmpty(), qPrintable(card->objectName() + QStringLiteral(": ") + cut));
        }
        // Now that the table is in, the same tap pushes a grade page, so the depth becomes 2.
        tap(page->gradeCardWidgets().at(1));
        QCOMPARE(ui.navigator->depth(), 2);
        auto* grade = qobject_cast<GradeContentPage*>(ui.navigator->currentPage());
        QVERIFY(grade);
        QCOMPARE(grade->gradeTitle(), QStringLiteral("2do Grado"));
        QCOMPARE(grade->gradeColor(), QColor(0xFFD6A033));
        QCOMPARE(grade->content().trimesters.size(), 3);
        QCOMPARE(grade->findChild<AppBar*>()->title(), QStringLiteral("2do Grado"));
    }

    // The local cloud serves the sample table. The page must download it exactly once, even though
    // showing the page and resizing the window twice might trigger a rebuild.
    void downloadedTableReachesTheGradeScreen() {
        UiFixture ui;
        LocalCloudFixture cloud({QStringLiteral("--load-videoteca"),
                                 QStringLiteral(PLUMARIS_SAMPLES_DIR "/videoteca_completa.json")});
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        auto* page = new VideotecaNemPage;
        QSignalSpy arrived(page, &VideotecaNemPage::tableArrived);
        ui.navigator->push(page);
        QVERIFY(arrived.wait(waits::kMs));
        // Built once: showing and resizing the screen asks no more.
        ui.window.resize(700, 800);
        settle();
        ui.window.resize(1100, 850);
        settle();
        int downloads = 0;
        // Only GET requests for objects under the videoteca storage path are counted; any other
        // request the page makes is ignored.
        for (const QString& line : cloud.server().takeRequests())
            downloads += line.startsWith(QLatin1String("GET /storage/v1/object/videoteca/")) ? 1 : 0;
        QCOMPARE(downloads, 1);

        // openGrade returns the grade page it opened, and the content of that page is compared
        // here.
        GradeContentPage* first = page->openGrade(0);
        QVERIFY(first);
        QCOMPARE(first->content().semanaInicio.size(), 2);
        QCOMPARE(first->content().trimesters.size(), 1);
        QCOMPARE(first->content().trimesters.at(0).campos.size(), 2);
        // Goes back to the library before the third grade is opened.
        ui.navigator->pop();
        settle();
        // The sample's third grade has no trimesters.
        GradeContentPage* third = page->openGrade(2);
        QVERIFY(third->content().trimesters.isEmpty());
    }

    // Writes a table whose entries carry values of the wrong types and checks that the grade
    // screen treats each of them as missing rather than showing broken data.
    void wrongTypesInADownloadedTableShowAsMissing() {
        // The service checks only the top level; the grade screen reads the rest.
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("videoteca.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"([{"grade": "1er Grado", "semana_inicio": "ninguna", "semana_cierre": [{"url": ["x"]}, 4],
            "trimesters": [7, {"trimester": ["1er"], "campos_formativos": [{"name": 5, "icon": {}, "colorHex": 12,
            "categories": [{"name": null, "videos": [{"title": "sin enlace"}, {"url": 9}, []]}]}]}]},
            {"grade": 2}])");
        file.close();
        UiFixture ui;
        LocalCloudFixture cloud({QStringLiteral("--load-videoteca"), file.fileName()});
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        auto* page = new VideotecaNemPage;
        QSignalSpy arrived(page, &VideotecaNemPage::tableArrived);
        ui.navigator->push(page);
        QVERIFY(arrived.wait(waits::kMs));
        // Both top-level entries are kept, even the one whose "grade" is a number.
        QCOMPARE(page->table().size(), 2);

        GradeContentPage* grade = page->openGrade(0);
        QVERIFY(grade);
        settle();
        // Only the object trimester is listed, and its title, an array, reads as empty text. The 7
        // is dropped, and neither week appears, because "ninguna" is not a list and the closing
        // week holds no video with a text link.
        QCOMPARE(sidebarTexts(grade), (QStringList{QStringLiteral("Trimestres"), QString()}));
        tap(grade->findChild<SidebarEntry*>(QStringLiteral("trimesterEntry0")));
        const auto fields = shown<FieldCard>(grade);
        QCOMPARE(fields.size(), 1);
        // The field's name 5, icon {} and colorHex 12 are all unusable, so it gets the "book" icon
        // and the grade colour.
        QCOMPARE(shown<IconLabel>(fields.at(0), QStringLiteral("fieldIcon")).first()->iconName(), QStringLiteral("book"));
        QCOMPARE(shown<IconLabel>(fields.at(0), QStringLiteral("fieldIcon")).first()->color(), QColor(0xFF8B2B3F));
        tap(fields.at(0));
        // The one category has a null name, and none of its three videos has a text link, so no
        // video card shows and the panel says "Próximamente".
        tap(shown<CategoryCard>(grade).value(0));
        QVERIFY(shown<VideoCard>(grade).isEmpty());
        QCOMPARE(labelText(grade, QStringLiteral("panelProximamente")), QStringLiteral("Próximamente"));
        // A grade whose title is not a text is not found: an empty screen.
        ui.navigator->pop();
        settle();
        // The second entry's title is the number 2, so it is not found and the grade opens with
        // only the heading and "Próximamente".
        GradeContentPage* second = page->openGrade(1);
        QCOMPARE(sidebarTexts(second), (QStringList{QStringLiteral("Trimestres"), QStringLiteral("Próximamente")}));
    }

    void gradeMissingFromTheTableOpensEmpty() {
        UiFixture ui;
        // Offline, nothing cached, and a built-in table of other titles would
        // do the same; here the table is given directly.
        const VideotecaService::Table table{Json::parse(R"({"grade": "Primero"})")};
        GradeContentPage* page = openGradePage(ui, VideotecaLogic::findGrade(table, QStringLiteral("1er Grado")));
        QCOMPARE(sidebarTexts(page), (QStringList{QStringLiteral("Trimestres"), QStringLiteral("Próximamente")}));
        QCOMPARE(labelText(page, QStringLiteral("periodPromptText")),
                 QStringLiteral("Selecciona un periodo a tu izquierda\npara visualizar su contenido."));
    }

    // The sample yields the start week, a divider, the "Trimestres" heading, both trimesters,
    // another divider and the closing week. The string "no es un trimestre" adds nothing to the
    // list.
    void sidebarListsThePeriods() {
        UiFixture ui;
        GradeContentPage* page = openGradePage(ui, sampleGrade());
        QCOMPARE(sidebarTexts(page),
                 (QStringList{QStringLiteral("Semana de inicio"), QStringLiteral("--"), QStringLiteral("Trimestres"),
                              QStringLiteral("1er Trimestre"), QStringLiteral("2do Trimestre"), QStringLiteral("--"),
                              QStringLiteral("Semana de cierre")}));
        // An empty start week and a missing closing week remove both week entries and their
        // dividers.
        Json noWeeks = sampleGrade();
        noWeeks["semana_inicio"] = Json::array();
        noWeeks.erase("semana_cierre");
        GradeContentPage* second = openGradePage(ui, noWeeks);
        QCOMPARE(sidebarTexts(second), (QStringList{QStringLiteral("Trimestres"), QStringLiteral("1er Trimestre"),
                                                    QStringLiteral("2do Trimestre")}));
    }

    // Walks the content by tapping, from a week to a trimester's fields, then into a category and
    // its videos, and back with the panel's back button. It also checks the selection, titles and
    // subtitles at each step.
    void tapsWalkTheContent() {
        UiFixture ui;
        GradeContentPage* page = openGradePage(ui, sampleGrade());

        tap(page->findChild<SidebarEntry*>(QStringLiteral("semanaInicioEntry")));
        QCOMPARE(panelTitle(page), QStringLiteral("Semana de inicio"));
        QVERIFY(page->findChild<SidebarEntry*>(QStringLiteral("semanaInicioEntry"))->isSelected());
        // Videos without a text link are left out; another site has no thumbnail.
        const auto videos = shown<VideoCard>(page);
        QCOMPARE(videos.size(), 3);
        // The video id comes from the v= parameter or the short link's path, with the &t and ?si
        // parts dropped: "watch?v=muestra-1&t=3" gives muestra-1.
        QCOMPARE(videos.at(0)->thumbnail().toString(), QStringLiteral("https://img.youtube.com/vi/muestra-1/hqdefault.jpg"));
        QCOMPARE(videos.at(1)->thumbnail().toString(), QStringLiteral("https://img.youtube.com/vi/muestra-2/hqdefault.jpg"));
        QVERIFY(!videos.at(2)->thumbnail().isValid());
        // A week's video list is a top level, so it has no back button.
        QVERIFY(shown<QWidget>(page, QStringLiteral("panelBack")).isEmpty());

        tap(page->findChild<SidebarEntry*>(QStringLiteral("trimesterEntry0")));
        QCOMPARE(panelTitle(page), QStringLiteral("Campos Formativos"));
        QCOMPARE(labelText(page, QStringLiteral("panelSubtitle")),
                 QStringLiteral("Selecciona una materia para ver sus categorías."));
        QVERIFY(!page->findChild<SidebarEntry*>(QStringLiteral("semanaInicioEntry"))->isSelected());
        QVERIFY(page->findChild<SidebarEntry*>(QStringLiteral("trimesterEntry0"))->isSelected());
        const auto fields = shown<FieldCard>(page);
        QCOMPARE(fields.size(), 4);
        // "verde" does not read as a colour: the grade's colour.
        QCOMPARE(shown<IconLabel>(fields.at(3), QStringLiteral("fieldIcon")).first()->color(), QColor(0xFF8B2B3F));
        QCOMPARE(shown<IconLabel>(fields.at(3), QStringLiteral("fieldIcon")).first()->iconName(), QStringLiteral("book"));
        QCOMPARE(shown<IconLabel>(fields.at(0), QStringLiteral("fieldIcon")).first()->color(), QColor(0xFFE91E63));

        tap(fields.at(0));
        QCOMPARE(panelTitle(page), QStringLiteral("Categorías de contenido"));
        // The subtitle joins the trimester and the field name with " • ".
        QCOMPARE(labelText(page, QStringLiteral("panelSubtitle")), QStringLiteral("1er Trimestre • Lenguajes"));
        const auto categories = shown<CategoryCard>(page);
        QCOMPARE(categories.size(), 2);

        tap(categories.at(0));
        QCOMPARE(panelTitle(page), QStringLiteral("Videos de proyectos parciales de aula"));
        QCOMPARE(labelText(page, QStringLiteral("panelSubtitle")), QStringLiteral("1er Trimestre • Lenguajes"));
        QCOMPARE(shown<VideoCard>(page).size(), 3);

        tap(shown<QWidget>(page, QStringLiteral("panelBack")).value(0));
        QCOMPARE(panelTitle(page), QStringLiteral("Categorías de contenido"));
        // The second category's video list is empty, so the panel shows "Próximamente".
        tap(shown<CategoryCard>(page).at(1));
        QCOMPARE(labelText(page, QStringLiteral("panelProximamente")), QStringLiteral("Próximamente"));
        // Two backs in a row: the first returns to the categories, the second to the fields.
        tap(shown<QWidget>(page, QStringLiteral("panelBack")).value(0));
        tap(shown<QWidget>(page, QStringLiteral("panelBack")).value(0));
        QCOMPARE(panelTitle(page), QStringLiteral("Campos Formativos"));

        // A field without categories, then a trimester without fields.
        tap(shown<FieldCard>(page).at(1));
        QCOMPARE(labelText(page, QStringLiteral("panelProximamente")), QStringLiteral("Próximamente"));
        // The second trimester has no fields at all.
        tap(page->findChild<SidebarEntry*>(QStringLiteral("trimesterEntry1")));
        QCOMPARE(panelTitle(page), QStringLiteral("Campos Formativos"));
        QCOMPARE(labelText(page, QStringLiteral("panelProximamente")), QStringLiteral("Próximamente"));
    }

    // A category's videos painted as the teacher sees them, with their
    // thumbnails on the way, shown, or not to be had.
    void categoryPaintsWhole_data() {
        // The state is stored as an int and cast back to NetworkImage::State in the test.
        QTest::addColumn<int>("thumbnails");
        QTest::newRow("thumbnails loading") << int(NetworkImage::State::Loading);
        QTest::newRow("thumbnails shown") << int(NetworkImage::State::Loaded);
        QTest::newRow("no thumbnails") << int(NetworkImage::State::Failed);
    }
    void categoryPaintsWhole() {
        QFETCH(int, thumbnails);
        const auto wanted = NetworkImage::State(thumbnails);
        SilentServer silent;
        PictureServer pictures;
        VideoServiceSettings hosts = sampleHosts();
        hosts.thumbnailHost = wanted == NetworkImage::State::Loading  ? silent.url().toString()
                              : wanted == NetworkImage::State::Loaded ? pictures.url().toString()
                                                                      : QStringLiteral("http://127.0.0.1:9");
        UiFixture ui;
        auto* page = new GradeContentPage(sampleGrade(), QStringLiteral("1er Grado"), QColor(0xFF8B2B3F), hosts);
        ui.navigator->push(page);
        settle();
        // Calls the page's selection slots directly, without taps, to reach the first category of
        // the first field of the first trimester.
        page->onPeriodSelected(PeriodKind::trimestre, 0, QStringLiteral("1er Trimestre"));
        page->onCampoSelected(0);
        page->onCategorySelected(0);
        settle();
        const auto cards = shown<VideoCard>(page);
        QCOMPARE(cards.size(), 3);
        for (VideoCard* card : cards)
            QTRY_COMPARE_WITH_TIMEOUT(card->findChild<NetworkImage*>()->state(), wanted, waits::kMs);
        // The picture is named after the row, with spaces turned into dashes: "thumbnails shown"
        // becomes videoteca-category-thumbnails-shown.
        const QImage shot(ui.shot(QStringLiteral("videoteca-category-") + QString::fromLatin1(QTest::currentDataTag())
                                      .replace(QLatin1Char(' '), QLatin1Char('-'))));
        QVERIFY(!shot.isNull());
        // Every card's shadow whole, also below the last row.
        for (VideoCard* card : cards) {
            // The grade screen's background is grey50, unlike the library's grey100.
            const QString cut = shadowCut(shot, &ui.window, card, QColor(MaterialColors::grey50));
            QVERIFY2(cut.isEmpty(), qPrintable(card->title() + QStringLiteral(": ") + cut));
        }
    }

    // Each row gives a link, whether the recording opener answers true, and whether the link
    // should reach the opener at all. Only an https link with no blanks around it gets through.
    void opensOnlyWebLinks_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("takes");
        QTest::addColumn<bool>("reachesTheOpener");
        QTest::newRow("taken") << QStringLiteral("https://v.example.org/muestra-2?si=abc") << true << true;
        QTest::newRow("refused by the system") << QStringLiteral("https://v.example.org/muestra-2") << false << true;
        QTest::newRow("file link") << QStringLiteral("file:///etc/passwd") << true << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << true << false;
        QTest::newRow("relative") << QStringLiteral("muestra-2") << true << false;
        QTest::newRow("blanks around it")
            << QStringLiteral(" https://v.example.org/muestra-2 ") << true << false;
    }
    void opensOnlyWebLinks() {
        QFETCH(QString, link);
        QFETCH(bool, takes);
        QFETCH(bool, reachesTheOpener);
        UiFixture ui;
        RecordingUrlOpener opener(ui.messenger.host(), takes);
        Json entry = sampleGrade();
        // Replaces the closing week with a single video that carries the row's link.
        entry["semana_cierre"] = Json::array({{{"title", "1. Prueba"}, {"url", link.toStdString()}}});
        GradeContentPage* page = openGradePage(ui, entry);
        tap(page->findChild<SidebarEntry*>(QStringLiteral("semanaCierreEntry")));
        // The spy is made before the tap, so the launchFinished signal cannot be missed.
        QSignalSpy finished(page, &GradeContentPage::launchFinished);
        tap(shown<VideoCard>(page).value(0));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, waits::kMs);
        QCOMPARE(opener.opened.size(), reachesTheOpener ? 1 : 0);
        // A video counts as opened only if the link got through and the opener took it. In every
        // other case the message bar shows the link exactly as given, and the panel stays on the
        // closing week.
        const bool opened = takes && reachesTheOpener;
        QCOMPARE(finished.first().at(1).toBool(), opened);
        QCOMPARE(barText(ui), opened ? QString() : QStringLiteral("Could not open video: ") + link);
        QCOMPARE(panelTitle(page), QStringLiteral("Semana de cierre"));
    }
};

// QTEST_MAIN creates the application and runs every test slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestVideotecaPages)
#include "tst_videoteca_pages.moc"
