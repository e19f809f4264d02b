// The app's root started over a stored palette, as after a restart, with a
// signed-in teacher against the local cloud: the dashboard's controls drawn
// in the primary colour take the stored palette, and the next one chosen.
// The screens pushed over the dashboard take a palette chosen on the
// settings screen while they sit under it.

#include "fixtures/gate_test_support.h"

#include "main/zaravu_riz.h"
#include "pages/ajustes/ajustes_page.h"
#include "pages/ajustes/palette_grid.h"
#include "pages/centros/centros_trabajo_page.h"
#include "pages/centros/grupo_detalle_page.h"
#include "pages/dashboard/dashboard_page.h"
#include "pages/dashboard/week_strip.h"
#include "pages/routes.h"
#include "providers/app_stores.h"
#include "providers/theme_provider.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/navigator.h"
#include "widgets/pill.h"

#include <QAnimationDriver>
#include <QDir>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace gatetest;

namespace {

// Passed to screentest::pinToday at the start of each test, so every row starts from the same day
// whatever the machine's clock says.
const QDate kToday(2025, 3, 12); // a Wednesday, a school day

// Animations advance only when the test says so, by the animations' own
// time: the palette's blend runs exactly as far as it is told.
class ManualAnimationDriver : public QAnimationDriver {
public:
    // Animations read their current time from here. Returning a counter that only step() moves
    // means wall-clock time never moves a blend.
    qint64 elapsed() const override { return m_elapsed; }
    void step(int ms) {
        // Time is moved first, so the advance() below ticks every running animation to the new
        // time.
        m_elapsed += ms;
        advance();
    }

private:
    // Starts at zero and only grows. It is shared by every row, because the driver lives as long
    // as the test object.
    qint64 m_elapsed = 0;
};

// Pixels of `widget` as drawn now within a small distance of `color`.
int pixelsOf(QWidget* widget, const QColor& color, int tolerance = 10) {
    // A missing widget counts no pixels. checkControls reports a missing control by name before it
    // gets here.
    if (!widget)
        return 0;
    // grab() paints the widget and its children off screen as they are now. ARGB32 makes each scan
    // line an array of QRgb, which the reinterpret_cast below relies on.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // Alpha is ignored and each channel may differ by at most `tolerance`. For example,
            // with a colour of (200, 30, 60) and a tolerance of 10, the pixel (205, 25, 70) counts
            // but (211, 30, 60) does not.
            if (qAbs(qRed(p) - color.red()) <= tolerance && qAbs(qGreen(p) - color.green()) <= tolerance &&
                qAbs(qBlue(p) - color.blue()) <= tolerance)
                ++n;
        }
    }
    // A raw count rather than a share, so each control's threshold depends on how large that
    // control is drawn.
    return n;
}

// findChildren searches the whole subtree, and an empty name matches any object name. The first
// visible match wins, so hidden copies on pages under the navigator are passed over.
template <typename T = QWidget> T* visibleChild(QWidget* root, const QString& name) {
    for (T* w : root->findChildren<T*>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

// For a look by eye: /tmp/plumaris-shots/<name>.png.
void saveShot(QWidget* widget, const QString& name) {
    // The folder is created if it is missing. The result of save() is not checked, so a shot that
    // cannot be written never fails a test.
    const QString folder = QDir::temp().filePath(QStringLiteral("plumaris-shots"));
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Returns the first visible day tile whose data marks it selected, or null, which checkControls
// then reports as a missing control.
DayTile* selectedTile(QWidget* root) {
    for (DayTile* tile : root->findChildren<DayTile*>())
        if (tile->isVisible() && tile->data().selected)
            return tile;
    return nullptr;
}

// Looks the palette up by id in appThemes(). An unknown id gives an invalid QColor.
QColor colourOf(const QString& id) {
    for (const AppThemeData& t : appThemes())
        if (t.id == id)
            return QColor::fromRgba(t.color);
    return QColor();
}

// Relies on each school row carrying a dynamic "selected" property; a row without it reads as
// false.
QWidget* selectedCentroRow(QWidget* root) {
    for (QWidget* row : root->findChildren<QWidget*>(QStringLiteral("centroRow")))
        if (row->isVisible() && row->property("selected").toBool())
            return row;
    return nullptr;
}

// The screens pushed over the dashboard, each with the controls it draws
// in the primary colour.
enum class Screen { schoolChosen, groupChosen, attendance, teamsSettings, teamsResults, wheel, coin };

// A control and the fewest pixels of the primary colour it shows.
struct Control {
    // Used only as the label in failure messages, together with the `when` text.
    QByteArray name;
    // May be null when the control was not found; checkControls fails on that before it counts
    // anything.
    QWidget* widget;
    // The least number of pixels that must lie within the tolerance of the expected colour.
    int atLeast;
};

} // namespace

// Needed so Screen can serve as a QTest data column through addColumn<Screen> and QFETCH.
Q_DECLARE_METATYPE(Screen)

class TestRootPalette : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // Each _data slot adds the rows that the slot of the same name without the suffix then runs
    // once per row.
    void dashboardTakesTheStoredPaletteAndTheNext_data();
    void dashboardTakesTheStoredPaletteAndTheNext();
    void screensUnderTheSettingsTakeItsPalette_data();
    void screensUnderTheSettingsTakeItsPalette();

private:
    // Runs whatever blend is under way to its end.
    void finishBlend();
    // Moves every animation `ms` on, frame by frame.
    void runAnimations(int ms);
    // Pushes `screen` over the dashboard and brings it to the state whose
    // controls are checked; returns it once it shows them.
    QWidget* openScreen(Screen screen, QWidget* dashboard, const CentroTrabajo& centro, const Grupo& grupo);
    // The primary-coloured controls of `page`, found afresh: a screen may
    // have built them again.
    QList<Control> controlsOf(Screen screen, QWidget* page);
    // Each control shows `expected` and, unless it is the same, none of
    // `stale`.
    void checkControls(const QList<Control>& controls, const QColor& expected, const QColor& stale,
                       const char* when);
    // Every primary-coloured control of the dashboard is in `expected` and
    // none is left in `stale`.
    void checkColours(QWidget* root, const QColor& expected, const QColor& stale, const char* when);

    // Created in initTestCase and released in cleanupTestCase, after the driver has been
    // uninstalled.
    std::unique_ptr<LocalCloudFixture> m_cloud;
    // Installed in initTestCase, so every animation in every row runs on this clock.
    ManualAnimationDriver m_driver;
};

// Runs once for all rows, so every row shares one cloud, one signed-in teacher and one animation
// clock. The teacher gets a profile row before any root is built, so each start in each row lands
// on the dashboard.
void TestRootPalette::initTestCase() {
    installAccountLook();
    m_cloud = std::make_unique<LocalCloudFixture>();
    QVERIFY2(m_cloud->isReady(), qPrintable(m_cloud->error()));
    // One teacher with a profile row: every start goes to the dashboard.
    const QString userId = m_cloud->signUpTeacher();
    QVERIFY(!userId.isEmpty());
    insertProfile(*m_cloud, userId);
    // Replaces the default timer-driven driver. From here on, animations move only through step().
    m_driver.install();
}

void TestRootPalette::cleanupTestCase() {
    // The driver is removed before the cloud goes, so the default animation timing comes back for
    // whatever runs after this test.
    m_driver.uninstall();
    m_cloud.reset();
}

void TestRootPalette::finishBlend() {
    // Frame by frame, as a display paces it, with the event loop between
    // frames; then what the end set off.
    const int frames = AppTheme::changeDurationMs / 16 + 10;
    // The loop stops as soon as the blend ends. Processing events before each step lets repaints
    // and queued signals run between frames.
    for (int frame = 0; frame < frames && AppTheme::instance()->isAnimating(); ++frame) {
        QCoreApplication::processEvents();
        m_driver.step(16);
    }
    // Fails the row if the blend outlasted the frame budget.
    QVERIFY(!AppTheme::instance()->isAnimating());
    screentest::settle(10);
}

void TestRootPalette::runAnimations(int ms) {
    // Time moves in 16 ms steps, rounded up. 800 ms is 50 steps, but 20 ms would be 2 steps, or 32
    // ms. Unlike finishBlend, nothing stops this early.
    for (int t = 0; t < ms; t += 16) {
        QCoreApplication::processEvents();
        m_driver.step(16);
    }
    screentest::settle(4);
}

void TestRootPalette::checkControls(const QList<Control>& controls, const QColor& expected,
                                    const QColor& stale, const char* when) {
    for (const Control& c : controls) {
        const QByteArray what = c.name + " " + when;
        // QVERIFY2 returns only from this function, so callers check QTest::currentTestFailed()
        // before going on.
        QVERIFY2(c.widget, what.constData());
        const int right = pixelsOf(c.widget, expected);
        QVERIFY2(right >= c.atLeast,
                 QByteArray(what + ": " + QByteArray::number(right) + " pixels of the palette").constData());
        // When stale equals expected, as on a freshly opened screen, the absence check is skipped
        // because it would contradict the presence check.
        if (stale != expected) {
            const int wrong = pixelsOf(c.widget, stale);
            // Not a single pixel within the tolerance of the old colour may remain in any control.
            QVERIFY2(wrong == 0,
                     QByteArray(what + ": " + QByteArray::number(wrong) + " pixels of the old palette")
                         .constData());
        }
    }
}

void TestRootPalette::checkColours(QWidget* root, const QColor& expected, const QColor& stale,
                                   const char* when) {
    checkControls(
        {{"app bar", visibleChild<AppBar>(root, QString()), 2000},
         {"group chip", visibleChild<Pill>(root, QStringLiteral("groupChip")), 30},
         {"Tomar Asistencia", visibleChild<QPushButton>(root, QStringLiteral("tomarAsistenciaButton")), 500},
         {"selected day tile", selectedTile(root), 300},
         {"Ver Pase de Lista Completo",
          visibleChild<QPushButton>(root, QStringLiteral("verPaseCompletoButton")), 30}},
        expected, stale, when);
    // Besides the pixel count, the selected tile's border must equal the palette exactly in RGB.
    // rgb() drops alpha, so only the colour channels are compared.
    if (DayTile* tile = selectedTile(root))
        QCOMPARE(tile->borderColor().rgb(), expected.rgb());
}

void TestRootPalette::dashboardTakesTheStoredPaletteAndTheNext_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("next");
    const QList<AppThemeData>& themes = appThemes();
    // Each palette is paired with the one after it, wrapping around. With three palettes, the rows
    // are 0→1, 1→2 and 2→0.
    for (int i = 0; i < themes.size(); ++i) {
        const QString next = themes.at((i + 1) % themes.size()).id;
        QTest::newRow(themes.at(i).id.toUtf8().constData()) << themes.at(i).id << next;
    }
}

void TestRootPalette::dashboardTakesTheStoredPaletteAndTheNext() {
    QFETCH(QString, stored);
    QFETCH(QString, next);
    // The first palette serves as the stale colour after the start. When `stored` is that same
    // palette, checkControls skips the absence check.
    const QColor first = QColor::fromRgba(appThemes().front().color);

    SyncService::resetForTesting();
    PreferenceFixture prefs;
    screentest::pinToday(kToday);
    // The id is written under the theme provider's key before the root exists, so the root reads
    // it while starting, as it would after a restart.
    prefs.store(ThemeProvider::preferenceKey, stored);
    const CentroTrabajo centro = screentest::addCentro(QStringLiteral("Telesecundaria Benito Juárez"));
    const Grupo grupo = screentest::addGrupo(centro, QStringLiteral("2º"), QStringLiteral("A"));
    screentest::addAlumno(grupo, QStringLiteral("Aké"), QStringLiteral("Ana"), QStringLiteral("Femenino"));

    auto root = std::make_unique<ZaravuRiz>();
    root->resize(1200, 900);
    root->show();
    QPointer<DashboardPage> dashboard;
    // The QPointer becomes null if a found dashboard is destroyed between polls. Loading must have
    // finished, so the controls that are checked are on screen.
    QVERIFY(waitFor([&] {
        dashboard = root->findChild<DashboardPage*>();
        return dashboard && !dashboard->isLoading();
    }));
    screentest::settle(10);
    // The start may blend into the stored palette. If nothing is animating, the loop does no steps
    // and only the check and the settle run.
    finishBlend();
    QCOMPARE(AppTheme::instance()->primary(), colourOf(stored));
    checkColours(root.get(), colourOf(stored), first, "after the start");
    // checkColours' failures end only checkColours, so the row stops here. That keeps the change
    // below from running on a broken start.
    if (QTest::currentTestFailed())
        return;
    if (stored == QStringLiteral("azul_oceano"))
        saveShot(root.get(), QStringLiteral("root-palette-restart"));

    AppStores::current().theme().setTheme(next);
    // A change must start a blend rather than jump straight to the new colour.
    QVERIFY(AppTheme::instance()->isAnimating());
    finishBlend();
    // The stored palette is now the stale one, so no pixel of it may remain.
    checkColours(root.get(), colourOf(next), colourOf(stored), "after a change");
    if (stored == QStringLiteral("azul_oceano"))
        saveShot(root.get(), QStringLiteral("root-palette-changed"));

    // The start gate's upload ends before the store it writes to goes.
    QVERIFY(waitFor([] { return !SyncService::isSyncing(); }));
    root.reset();
    // Objects queued with deleteLater by the root are deleted now, so they do not live on into the
    // next row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget* TestRootPalette::openScreen(Screen screen, QWidget* dashboard, const CentroTrabajo& centro,
                                     const Grupo& grupo) {
    // Each route below takes this generated group name.
    const QString nombre = grupo.nombreGenerado();
    Navigator* navigator = Navigator::of(dashboard);
    // Every failure in here returns null, which the caller's QVERIFY(page) turns into a failed
    // row.
    if (!navigator)
        return nullptr;
    switch (screen) {
    case Screen::schoolChosen:
    case Screen::groupChosen: {
        Routes::openCentrosTrabajo(dashboard);
        // The page is read right after the route call, and qobject_cast gives null if the current
        // page is not the schools page.
        auto* page = qobject_cast<CentrosTrabajoPage*>(navigator->currentPage());
        if (!page || !waitFor([page] { return !page->centroRows().isEmpty(); }))
            return nullptr;
        // Choosing the school must show at least one visible group card before either school state
        // counts as reached.
        page->selectCentro(centro);
        if (!waitFor([page] { return visibleChild(page, QStringLiteral("grupoCard")) != nullptr; }))
            return nullptr;
        if (screen == Screen::schoolChosen)
            return page;
        page->selectGrupo(grupo);
        GrupoDetallePage* panel = page->grupoPanel();
        if (!panel)
            return nullptr;
        // The second tab is selected. Waiting for the visible anadirRasgo control confirms its
        // contents are on screen.
        panel->tabs()->setCurrentIndex(1);
        if (!waitFor([page] { return visibleChild(page, QStringLiteral("anadirRasgo")) != nullptr; }))
            return nullptr;
        return page;
    }
    case Screen::attendance: {
        Routes::openAsistenciaCompleta(dashboard, grupo.id, nombre);
        QWidget* page = navigator->currentPage();
        if (!waitFor([page] { return visibleChild(page, QStringLiteral("irAHoy")) != nullptr; }))
            return nullptr;
        return page;
    }
    case Screen::teamsSettings:
    case Screen::teamsResults: {
        Routes::openEquipos(dashboard, grupo.id, nombre);
        QWidget* page = navigator->currentPage();
        if (!waitFor([page] { return visibleChild(page, QStringLiteral("count_2")) != nullptr; }))
            return nullptr;
        // Both team states start with this count chosen, so the settings row and the results row
        // share the same setup.
        screentest::click(visibleChild(page, QStringLiteral("count_2")));
        if (screen == Screen::teamsSettings)
            return page;
        screentest::click(visibleChild(page, QStringLiteral("generarButton")));
        // The teams fade in.
        runAnimations(800);
        if (!waitFor([page] { return visibleChild(page, QStringLiteral("teamCard")) != nullptr; }))
            return nullptr;
        return page;
    }
    case Screen::wheel: {
        Routes::openRuleta(dashboard, grupo.id, nombre);
        QWidget* page = navigator->currentPage();
        if (!waitFor([page] { return visibleChild(page, QStringLiteral("participantRow")) != nullptr; }))
            return nullptr;
        return page;
    }
    case Screen::coin:
        Routes::openCaraCruz(dashboard);
        // Nothing is waited for here; the caller settles and then looks for the button by name.
        return navigator->currentPage();
    }
    return nullptr;
}

QList<Control> TestRootPalette::controlsOf(Screen screen, QWidget* page) {
    // Every lookup goes through visibleChild, so a control that has been rebuilt is found as it is
    // now, and hidden ones are passed over.
    const auto named = [page](const char* name) { return visibleChild(page, QString::fromLatin1(name)); };
    switch (screen) {
    case Screen::schoolChosen:
        return {{"add school icon", named("agregarEscuelaButton"), 20},
                {"chosen school row", selectedCentroRow(page), 500},
                {"group card badge", named("grupoCard"), 40}};
    case Screen::groupChosen: {
        auto* centros = qobject_cast<CentrosTrabajoPage*>(page);
        // The tab bar is null when the page is not the schools page or has no group panel.
        // checkControls then fails on it by name.
        GrupoDetallePage* panel = centros ? centros->grupoPanel() : nullptr;
        return {{"chosen school row", selectedCentroRow(page), 500},
                {"group chip", named("grupoChip"), 60},
                {"tab icons", panel ? panel->tabs()->tabBar() : nullptr, 150},
                {"traits matrix title", named("matrizTitulo"), 400},
                {"add trait icon", named("anadirRasgo"), 200}};
    }
    case Screen::attendance:
        return {{"Ir a Hoy icon", named("irAHoy"), 100}, {"days slider", named("diasSlider"), 80}};
    case Screen::teamsSettings:
        return {{"team maker icon", named("headIcon"), 60},
                {"Generar Equipos", named("generarButton"), 5000}};
    case Screen::teamsResults:
        return {{"results icon", named("resultsIcon"), 60},
                {"Mezclar de nuevo", named("mezclarButton"), 300},
                {"first team", named("teamCard"), 1000}};
    case Screen::wheel:
        return {{"¡Girar Ruleta!", named("girarButton"), 3000},
                {"first participant's dot", named("participantRow"), 40}};
    case Screen::coin:
        return {{"¡Lanza la moneda!", named("lanzarButton"), 3000}};
    }
    return {};
}

void TestRootPalette::screensUnderTheSettingsTakeItsPalette_data() {
    // One row per Screen value, seven in all.
    QTest::addColumn<Screen>("screen");
    QTest::newRow("schools, a school chosen") << Screen::schoolChosen;
    QTest::newRow("schools, a group and its traits chosen") << Screen::groupChosen;
    QTest::newRow("attendance grid") << Screen::attendance;
    QTest::newRow("team maker, a count chosen") << Screen::teamsSettings;
    QTest::newRow("team maker, teams made") << Screen::teamsResults;
    QTest::newRow("name wheel") << Screen::wheel;
    QTest::newRow("coin toss") << Screen::coin;
}

void TestRootPalette::screensUnderTheSettingsTakeItsPalette() {
    QFETCH(Screen, screen);
    // No palette is stored in this test, and the start is expected to show this one.
    const QColor before = colourOf(QStringLiteral("guinda_nem"));
    const QString nextId = QStringLiteral("azul_oceano");
    const QColor after = colourOf(nextId);

    // Shared sync state is reset at the start of each row, before the preference fixture and the
    // records are set up.
    SyncService::resetForTesting();
    PreferenceFixture prefs;
    screentest::pinToday(kToday);
    const CentroTrabajo centro = screentest::addCentro(QStringLiteral("Telesecundaria Benito Juárez"));
    const Grupo grupo = screentest::addGrupo(centro, QStringLiteral("2º"), QStringLiteral("A"));
    screentest::addAlumno(grupo, QStringLiteral("Aké"), QStringLiteral("Ana"), QStringLiteral("Femenino"));
    screentest::addAlumno(grupo, QStringLiteral("Balam"), QStringLiteral("Luis"));
    screentest::addAlumno(grupo, QStringLiteral("Canché"), QStringLiteral("Rosa"),
                          QStringLiteral("Femenino"));
    screentest::addAlumno(grupo, QStringLiteral("Dzul"), QStringLiteral("Mario"));

    auto root = std::make_unique<ZaravuRiz>();
    root->resize(1200, 900);
    root->show();
    QPointer<DashboardPage> dashboard;
    QVERIFY(waitFor([&] {
        dashboard = root->findChild<DashboardPage*>();
        return dashboard && !dashboard->isLoading();
    }));
    screentest::settle(10);
    finishBlend();
    QCOMPARE(AppTheme::instance()->primary(), before);
    Navigator* navigator = Navigator::of(dashboard);
    QVERIFY(navigator);

    // Held in a QPointer, so that after the settings screen is popped, the check below also shows
    // the page was not deleted while it sat underneath.
    QPointer<QWidget> page = openScreen(screen, dashboard, centro, grupo);
    QVERIFY(page);
    screentest::settle(10);
    // The stale and expected colours are the same here, so only the presence of the starting
    // palette is checked.
    checkControls(controlsOf(screen, page), before, before, "as opened");
    // Stops the row if checkControls failed, because a QVERIFY2 inside it returns only from
    // checkControls.
    if (QTest::currentTestFailed())
        return;

    // The teacher picks another palette on the settings screen, over this one.
    Routes::openAjustes(page);
    auto* ajustes = qobject_cast<AjustesPage*>(navigator->currentPage());
    QVERIFY(ajustes);
    screentest::settle(4);
    // Each palette tile is named with a prefix followed by its palette id.
    auto* tile = ajustes->findChild<PaletteTile*>(QStringLiteral("paletteTile_") + nextId);
    QVERIFY(tile);
    screentest::click(tile);
    // The click sets the target at once. The blend itself moves only as finishBlend steps the
    // clock.
    QVERIFY(waitFor([&] { return AppTheme::instance()->targetPrimary() == after; }));
    finishBlend();
    QCOMPARE(AppTheme::instance()->primary(), after);

    // Back on the screen, its controls show the new palette at once.
    QVERIFY(navigator->pop());
    screentest::settle(4);
    // The same page object must be back on top, not a page built again.
    QCOMPARE(navigator->currentPage(), page.data());
    // The controls are looked up again because the screen may have rebuilt them. None may keep the
    // starting palette.
    checkControls(controlsOf(screen, page), after, before, "back from the settings");
    if (screen == Screen::groupChosen)
        saveShot(root.get(), QStringLiteral("root-palette-group-after-settings"));

    // Sync must have finished before the root is deleted and the posted deletions are run.
    QVERIFY(waitFor([] { return !SyncService::isSyncing(); }));
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// QTEST_MAIN builds a full QApplication, which widget grabs and showing the root require.
QTEST_MAIN(TestRootPalette)
#include "tst_root_palette.moc"
