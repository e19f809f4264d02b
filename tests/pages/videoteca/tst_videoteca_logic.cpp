/*
 * Unit tests for the video library's pure logic, run as Qt tests with no GUI. They cover
 * link-to-ID extraction, thumbnail URLs, field colour parsing and the check made before opening a
 * link. They also cover reading a grade's JSON into GradeContent, finding a grade by title, panel
 * navigation, column counts per width and host settings from an environment file. The data-driven
 * checks pair a _data method that lists rows with a method of the same stem that fetches each row
 * and compares one call's result. The navigation tests drive one GradeContentState through the
 * on*Selected and onBack* calls in order, since each view depends on the calls made before it.
 */
#include "pages/videoteca/videoteca_logic.h"
#include "pages/videoteca/wrong_types_grade.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace VideotecaLogic;

// QTest columns and QFETCH carry values as QVariant, so both optional types must be registered as
// metatypes before rows can hold them, including rows whose expected result is empty.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<quint32>)

namespace {

// Passed to readGrade; the assertions below show that a field whose colour is not read from a text
// ends up with exactly this value.
const quint32 kGrade = 0xFF8B2B3F;

// Default-constructed settings, which the expectations below treat as the public hosts:
// youtube.com watch links, youtu.be short links and img.youtube.com thumbnails.
VideoServiceSettings realHosts() {
    return VideoServiceSettings{};
}

} // namespace

class TestVideotecaLogic : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a link with the expected ID, or with an empty optional when none should be
    // found.
    void extractsTheVideoId_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<std::optional<QString>>("id");
        auto id = [](const char* s) { return std::optional<QString>(QString::fromLatin1(s)); };
        QTest::newRow("watch link") << QStringLiteral("https://www.youtube.com/watch?v=abc123") << id("abc123");
        QTest::newRow("watch link with further parameters")
            << QStringLiteral("https://www.youtube.com/watch?v=abc123&t=42s&list=x") << id("abc123");
        // The ID stops where a second "v=" starts, so "abc123v=zzz" yields only "abc123".
        QTest::newRow("watch link, a later v= cuts the piece")
            << QStringLiteral("https://youtube.com/watch?v=abc123v=zzz") << id("abc123");
        QTest::newRow("short link") << QStringLiteral("https://youtu.be/XyZ_-9") << id("XyZ_-9");
        QTest::newRow("short link with share parameter")
            << QStringLiteral("https://youtu.be/XyZ_-9?si=Qw3rTy") << id("XyZ_-9");
        // v need not be the first query item; here it is found after feature=share.
        QTest::newRow("watch form with v later in the query")
            << QStringLiteral("https://m.youtube.com/watch?feature=share&v=def456") << id("def456");
        // Matching on the short-link host ignores case.
        QTest::newRow("short host in capitals")
            << QStringLiteral("https://YOUTU.BE/ghi789") << id("ghi789");
        // A service host is not enough: a path with no v item, an empty v value or a short host
        // with no path each give no ID.
        QTest::newRow("service link without v") << QStringLiteral("https://www.youtube.com/embed/abc") << std::optional<QString>();
        QTest::newRow("empty id") << QStringLiteral("https://www.youtube.com/watch?v=") << std::optional<QString>();
        QTest::newRow("short host without a path") << QStringLiteral("https://youtu.be") << std::optional<QString>();
        QTest::newRow("another site") << QStringLiteral("https://vimeo.com/12345") << std::optional<QString>();
        // An unparsable link, here an unclosed IPv6 bracket, yields an empty optional.
        QTest::newRow("not a link") << QStringLiteral("http://[::1") << std::optional<QString>();
        QTest::newRow("empty") << QString() << std::optional<QString>();
    }
    void extractsTheVideoId() {
        QFETCH(QString, link);
        QFETCH(std::optional<QString>, id);
        QCOMPARE(extractYoutubeId(link, realHosts()), id);
    }

    // The ID is percent-encoded into the thumbnail path, so slashes, ? and # in it stay inside one
    // path segment and the host stays img.youtube.com.
    void thumbnailStaysOnItsHost() {
        QCOMPARE(thumbnailUrl(QStringLiteral("abc123"), realHosts()).toString(),
                 QStringLiteral("https://img.youtube.com/vi/abc123/hqdefault.jpg"));
        const QUrl odd = thumbnailUrl(QStringLiteral("../../x?y#z"), realHosts());
        QCOMPARE(odd.host(), QStringLiteral("img.youtube.com"));
        QVERIFY(odd.path(QUrl::FullyEncoded).startsWith(QLatin1String("/vi/..%2F..%2Fx%3Fy%23z/")));
    }

    // Accepted forms are 0x or 0X with hex digits, or plain decimal, optionally padded with
    // spaces; anything else, or a value above 32 bits, gives an empty optional.
    void parsesTheFieldColour_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<quint32>>("argb");
        auto c = [](quint32 v) { return std::optional<quint32>(v); };
        QTest::newRow("0x and eight digits") << QStringLiteral("0xFFE91E63") << c(0xFFE91E63);
        QTest::newRow("upper-case prefix and lower-case digits") << QStringLiteral("0Xff2196f3") << c(0xFF2196F3);
        // 4283215696 is 0xFF4CAF50: 0xFF000000 is 4278190080 and 0x4CAF50 adds 5025616.
        QTest::newRow("decimal") << QStringLiteral("4283215696") << c(0xFF4CAF50);
        // Fewer than eight hex digits are not padded with an alpha, so the top byte stays 0.
        QTest::newRow("short hexadecimal: no alpha") << QStringLiteral("0xE91E63") << c(0x00E91E63);
        QTest::newRow("surrounding spaces") << QStringLiteral(" 0xFF673AB7 ") << c(0xFF673AB7);
        QTest::newRow("more than 32 bits") << QStringLiteral("0x1FFE91E63") << std::optional<quint32>();
        // 4294967296 is 2^32, one above the largest quint32, so it is rejected like the nine-digit
        // hex above.
        QTest::newRow("decimal beyond 32 bits") << QStringLiteral("4294967296") << std::optional<quint32>();
        // A leading # is not an accepted prefix, and neither is a minus sign or 0x with no digits.
        QTest::newRow("a CSS colour") << QStringLiteral("#E91E63") << std::optional<quint32>();
        QTest::newRow("a name") << QStringLiteral("verde") << std::optional<quint32>();
        QTest::newRow("negative") << QStringLiteral("-1") << std::optional<quint32>();
        QTest::newRow("prefix alone") << QStringLiteral("0x") << std::optional<quint32>();
        QTest::newRow("empty") << QString() << std::optional<quint32>();
    }
    void parsesTheFieldColour() {
        QFETCH(QString, text);
        QFETCH(std::optional<quint32>, argb);
        QCOMPARE(parseColorHex(text), argb);
    }

    // Only web links with a host reach the URL opener.
    void checksTheLinkBeforeOpening_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << QStringLiteral("https://youtu.be/abc") << true;
        QTest::newRow("http") << QStringLiteral("http://www.youtube.com/watch?v=abc") << true;
        // The scheme comparison ignores case.
        QTest::newRow("HTTPS in capitals") << QStringLiteral("HTTPS://YOUTU.BE/abc") << true;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("custom scheme") << QStringLiteral("vaderorovuz://login-callback/?code=x") << false;
        QTest::newRow("relative") << QStringLiteral("/watch?v=abc") << false;
        QTest::newRow("no host") << QStringLiteral("https:///watch?v=abc") << false;
        // The link is judged exactly as given: a space inside it, blanks around it or a trailing
        // line break each make it unopenable, with no trimming or encoding first.
        QTest::newRow("not strict") << QStringLiteral("https://youtu.be/a b") << false;
        QTest::newRow("blanks around it") << QStringLiteral(" https://youtu.be/abc ") << false;
        QTest::newRow("a line break after it") << QStringLiteral("https://youtu.be/abc\n") << false;
        QTest::newRow("empty") << QString() << false;
    }
    // Only whether openableLink returns a value is compared; the URL it holds is not checked here.
    void checksTheLinkBeforeOpening() {
        QFETCH(QString, link);
        QFETCH(bool, openable);
        QCOMPARE(openableLink(link).has_value(), openable);
    }

    // Reads the wrongTypesGrade fixture and checks that values of the wrong JSON type are treated
    // as absent, while the items around them are kept.
    void readsWrongTypesAsMissing() {
        const Json entry = wrongTypesGrade();
        const GradeContent content = readGrade(entry, kGrade);
        QCOMPARE(content.semanaInicio.size(), 2);
        QCOMPARE(content.semanaInicio.at(0).title, QStringLiteral("1. Con enlace"));
        // The second week video keeps its url although its title reads as empty.
        QCOMPARE(content.semanaInicio.at(1).title, QString());
        QCOMPARE(content.semanaInicio.at(1).url, QStringLiteral("https://youtu.be/b"));
        QVERIFY(content.semanaCierre.isEmpty());
        QCOMPARE(content.trimesters.size(), 2);
        const Trimester& first = content.trimesters.at(0);
        QCOMPARE(first.title, QString());
        QCOMPARE(first.campos.size(), 3);
        QCOMPARE(first.campos.at(0).icon, FieldIcon::people);
        QCOMPARE(first.campos.at(0).argb, 0xFFE91E63u);
        QCOMPARE(first.campos.at(0).categories.size(), 1);
        // A category whose name reads as missing stays in the list with an empty name and no
        // videos.
        QCOMPARE(first.campos.at(0).categories.at(0).name, QString());
        QVERIFY(first.campos.at(0).categories.at(0).videos.isEmpty());
        QCOMPARE(first.campos.at(1).icon, FieldIcon::book);
        QCOMPARE(first.campos.at(1).argb, kGrade); // a number, not a text
        // The third field also ends up with kGrade and with no categories at all.
        QCOMPARE(first.campos.at(2).icon, FieldIcon::science);
        QCOMPARE(first.campos.at(2).argb, kGrade);
        QVERIFY(first.campos.at(2).categories.isEmpty());
        // The second trimester is kept even though none of its fields survive.
        QVERIFY(content.trimesters.at(1).campos.isEmpty());

        // Null, an array, a string or an empty object at the top all give content with no weeks
        // and no trimesters.
        for (const Json& odd : {Json(), Json::array(), Json("texto"), Json::object()}) {
            const GradeContent empty = readGrade(odd, kGrade);
            QVERIFY(empty.semanaInicio.isEmpty() && empty.semanaCierre.isEmpty() && empty.trimesters.isEmpty());
        }
    }

    // findGrade returns the first entry whose "grade" text equals the title, so of the two "2do
    // Grado" entries the one with gradeId 2 wins; with no match it returns an empty JSON object.
    void findsTheGradeByItsTitle() {
        const QList<Json> table{Json::parse(R"({"grade": 1})"), Json::parse(R"({"grade": "2do Grado", "gradeId": 2})"),
                                Json::parse(R"({"grade": "2do Grado", "gradeId": 9})")};
        QCOMPARE(findGrade(table, QStringLiteral("2do Grado"))["gradeId"].get<int>(), 2);
        QCOMPARE(findGrade(table, QStringLiteral("1er Grado")), Json::object());
    }

    // The panel view follows the depth of the selection: prompt with nothing chosen, campos after
    // a trimester, categories after a field, categoryVideos after a category. Each back step goes
    // up one level and keeps the index above it, as the checks on campo and trimester show.
    void walksPeriodsFieldsAndCategories() {
        GradeContentState state;
        QCOMPARE(panelView(state), PanelView::prompt);
        onPeriodSelected(state, PeriodKind::trimestre, 1, QStringLiteral("2do Trimestre"));
        QCOMPARE(panelView(state), PanelView::campos);
        onCampoSelected(state, 2);
        QCOMPARE(panelView(state), PanelView::categories);
        onCategorySelected(state, 1);
        QCOMPARE(panelView(state), PanelView::categoryVideos);
        onBackFromCategory(state);
        QCOMPARE(panelView(state), PanelView::categories);
        QCOMPARE(state.campo, 2);
        onCategorySelected(state, 0);
        onBackFromCampo(state);
        QCOMPARE(panelView(state), PanelView::campos);
        QCOMPARE(state.trimester, 1);
        onCampoSelected(state, 0);
        onCategorySelected(state, 0);
        // A new period always starts at its top.
        onPeriodSelected(state, PeriodKind::semanaCierre, -1, QStringLiteral("Semana de cierre"));
        // A week opens straight on weekVideos and clears campo and category to -1, even though
        // both were set just before.
        QCOMPARE(panelView(state), PanelView::weekVideos);
        QCOMPARE(state.campo, -1);
        QCOMPARE(state.category, -1);
        QVERIFY(isWeekSelected(state, PeriodKind::semanaCierre));
        QVERIFY(!isWeekSelected(state, PeriodKind::semanaInicio));
        // A week's title does not mark any trimester as selected.
        QVERIFY(!isTrimesterSelected(state, QStringLiteral("Semana de cierre")));
    }

    void trimestersOfOneTitleLightUpTogether() {
        GradeContent content;
        content.trimesters = {{QStringLiteral("1er Trimestre"), {}}, {QStringLiteral("1er Trimestre"), {{}}}};
        GradeContentState state;
        onPeriodSelected(state, PeriodKind::trimestre, 1, QStringLiteral("1er Trimestre"));
        // isTrimesterSelected compares titles, so with two trimesters named alike both read as
        // selected.
        QVERIFY(isTrimesterSelected(state, content.trimesters.at(0).title));
        QVERIFY(isTrimesterSelected(state, content.trimesters.at(1).title));
        // The panel shows the one tapped.
        QCOMPARE(selectedTrimester(content, state), &content.trimesters.at(1));
        // The chosen trimester has a single field, so index 5 is out of range and selectedCampo
        // gives nullptr instead of an element.
        onCampoSelected(state, 5);
        QCOMPARE(selectedCampo(content, state), nullptr);
    }

    // Expected column counts at the breakpoints 600, 900 and 1200 and one pixel below each: the
    // library grid goes 1, 2, 3; the field grid stays at 2 from 600; the video grid goes 1, 2, 3,
    // 4.
    void columnsFollowTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("library");
        QTest::addColumn<int>("campos");
        QTest::addColumn<int>("videos");
        QTest::newRow("599") << 599 << 1 << 1 << 1;
        QTest::newRow("600") << 600 << 2 << 2 << 2;
        QTest::newRow("899") << 899 << 2 << 2 << 2;
        // At 900 the library and video grids both step to 3 while the field grid stays at 2.
        QTest::newRow("900") << 900 << 3 << 2 << 3;
        QTest::newRow("1199") << 1199 << 3 << 2 << 3;
        QTest::newRow("1200") << 1200 << 3 << 2 << 4;
    }
    void columnsFollowTheWidth() {
        QFETCH(int, width);
        QFETCH(int, library);
        QFETCH(int, campos);
        QFETCH(int, videos);
        QCOMPARE(libraryColumns(width), library);
        QCOMPARE(camposColumns(width), campos);
        QCOMPARE(videoColumns(width), videos);
    }

    // Writes a temporary .env with host overrides, then checks that loadSettings reads them and
    // that thumbnailUrl and extractYoutubeId use the loaded hosts instead of the defaults.
    void readsTheHostsFromTheEnvironmentFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral(".env"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("SUPABASE_URL=http://127.0.0.1:54321\n"
                   "VIDEO_SERVICE_DOMAIN=video.example.org\n"
                   "VIDEO_SHORT_LINK_HOST=v.example.org\n"
                   "VIDEO_THUMBNAIL_HOST=https://img.example.org/\n"
                   "VIDEOTECA_DESTACADO_2_THUMBNAIL=https://img.example.org/destacado.jpg\n"
                   "VIDEOTECA_DESTACADO_3_THUMBNAIL=file:///etc/passwd\n");
        file.close();
        const VideoServiceSettings settings = loadSettings(path);
        QCOMPARE(settings.domain, QStringLiteral("video.example.org"));
        QCOMPARE(settings.shortLinkHost, QStringLiteral("v.example.org"));
        // The thumbnail host is stored as written, with scheme and trailing slash, yet
        // thumbnailUrl still puts a single slash before vi.
        QCOMPARE(settings.thumbnailHost, QStringLiteral("https://img.example.org/"));
        QCOMPARE(thumbnailUrl(QStringLiteral("a1"), settings).toString(), QStringLiteral("https://img.example.org/vi/a1/hqdefault.jpg"));
        // Featured thumbnails fill one slot per number: with no entry 1 the first slot is empty,
        // entry 2 is kept, and entry 3 with the file scheme is stored as an empty QUrl.
        QCOMPARE(settings.featuredThumbnails,
                 (QList<QUrl>{QUrl(), QUrl(QStringLiteral("https://img.example.org/destacado.jpg")), QUrl()}));
        // The short-link host from the file takes the place of youtu.be, and the si parameter is
        // still left out of the ID.
        QCOMPARE(extractYoutubeId(QStringLiteral("https://v.example.org/muestra-1?si=x"), settings),
                 std::optional<QString>(QStringLiteral("muestra-1")));
        // A file that does not exist leaves the defaults in place, with youtube.com as the domain.
        QCOMPARE(loadSettings(dir.filePath(QStringLiteral("missing"))).domain, QStringLiteral("youtube.com"));
    }
};

// Builds main so the tests run with no QApplication; every function under test is called directly.
QTEST_APPLESS_MAIN(TestVideotecaLogic)
#include "tst_videoteca_logic.moc"
