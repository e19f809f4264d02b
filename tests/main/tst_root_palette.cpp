// The app's root started over a stored palette, as after a restart, with a
// signed-in teacher against the local cloud: the dashboard's controls drawn
// in the primary colour take the stored palette, and the next one chosen.

#include "fixtures/gate_test_support.h"

#include "main/zaravu_riz.h"
#include "pages/dashboard/dashboard_page.h"
#include "pages/dashboard/week_strip.h"
#include "providers/app_stores.h"
#include "providers/theme_provider.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/pill.h"

#include <QAnimationDriver>
#include <QDir>
#include <QPushButton>
#include <QTest>

using namespace gatetest;

namespace {

const QDate kToday(2025, 3, 12); // a Wednesday, a school day

// Animations advance only when the test says so, by the animations' own
// time: the palette's blend runs exactly as far as it is told.
class ManualAnimationDriver : public QAnimationDriver {
public:
    qint64 elapsed() const override { return m_elapsed; }
    void step(int ms) {
        m_elapsed += ms;
        advance();
    }

private:
    qint64 m_elapsed = 0;
};

// Pixels of `widget` as drawn now within a small distance of `color`.
int pixelsOf(QWidget* widget, const QColor& color, int tolerance = 10) {
    if (!widget)
        return 0;
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            if (qAbs(qRed(p) - color.red()) <= tolerance && qAbs(qGreen(p) - color.green()) <= tolerance &&
                qAbs(qBlue(p) - color.blue()) <= tolerance)
                ++n;
        }
    }
    return n;
}

template <typename T = QWidget> T* visibleChild(QWidget* root, const QString& name) {
    for (T* w : root->findChildren<T*>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

// For a look by eye: /tmp/plumaris-shots/<name>.png.
void saveShot(QWidget* widget, const QString& name) {
    const QString folder = QDir::temp().filePath(QStringLiteral("plumaris-shots"));
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

DayTile* selectedTile(QWidget* root) {
    for (DayTile* tile : root->findChildren<DayTile*>())
        if (tile->isVisible() && tile->data().selected)
            return tile;
    return nullptr;
}

} // namespace

class TestRootPalette : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void dashboardTakesTheStoredPaletteAndTheNext_data();
    void dashboardTakesTheStoredPaletteAndTheNext();

private:
    // Runs whatever blend is under way to its end.
    void finishBlend();
    // Every primary-coloured control of the dashboard is in `expected` and
    // none is left in `stale`.
    void checkColours(QWidget* root, const QColor& expected, const QColor& stale, const char* when);

    std::unique_ptr<LocalCloudFixture> m_cloud;
    ManualAnimationDriver m_driver;
};

void TestRootPalette::initTestCase() {
    installAccountLook();
    m_cloud = std::make_unique<LocalCloudFixture>();
    QVERIFY2(m_cloud->isReady(), qPrintable(m_cloud->error()));
    // One teacher with a profile row: every start goes to the dashboard.
    const QString userId = m_cloud->signUpTeacher();
    QVERIFY(!userId.isEmpty());
    insertProfile(*m_cloud, userId);
    m_driver.install();
}

void TestRootPalette::cleanupTestCase() {
    m_driver.uninstall();
    m_cloud.reset();
}

void TestRootPalette::finishBlend() {
    // Frame by frame, as a display paces it, with the event loop between
    // frames; then what the end set off.
    const int frames = AppTheme::changeDurationMs / 16 + 10;
    for (int frame = 0; frame < frames && AppTheme::instance()->isAnimating(); ++frame) {
        QCoreApplication::processEvents();
        m_driver.step(16);
    }
    QVERIFY(!AppTheme::instance()->isAnimating());
    screentest::settle(10);
}

void TestRootPalette::checkColours(QWidget* root, const QColor& expected, const QColor& stale,
                                   const char* when) {
    struct Control {
        const char* name;
        QWidget* widget;
        int atLeast;
    };
    const Control controls[] = {
        {"app bar", visibleChild<AppBar>(root, QString()), 2000},
        {"group chip", visibleChild<Pill>(root, QStringLiteral("groupChip")), 30},
        {"Tomar Asistencia", visibleChild<QPushButton>(root, QStringLiteral("tomarAsistenciaButton")), 500},
        {"selected day tile", selectedTile(root), 300},
        {"Ver Pase de Lista Completo",
         visibleChild<QPushButton>(root, QStringLiteral("verPaseCompletoButton")), 30},
    };
    for (const Control& c : controls) {
        const QByteArray what = QByteArray(c.name) + " " + when;
        QVERIFY2(c.widget, what.constData());
        const int right = pixelsOf(c.widget, expected);
        QVERIFY2(right >= c.atLeast,
                 QByteArray(what + ": " + QByteArray::number(right) + " pixels of the palette").constData());
        if (stale != expected) {
            const int wrong = pixelsOf(c.widget, stale);
            QVERIFY2(wrong == 0,
                     QByteArray(what + ": " + QByteArray::number(wrong) + " pixels of the old palette")
                         .constData());
        }
    }
    if (DayTile* tile = selectedTile(root))
        QCOMPARE(tile->borderColor().rgb(), expected.rgb());
}

void TestRootPalette::dashboardTakesTheStoredPaletteAndTheNext_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("next");
    const QList<AppThemeData>& themes = appThemes();
    for (int i = 0; i < themes.size(); ++i) {
        const QString next = themes.at((i + 1) % themes.size()).id;
        QTest::newRow(themes.at(i).id.toUtf8().constData()) << themes.at(i).id << next;
    }
}

void TestRootPalette::dashboardTakesTheStoredPaletteAndTheNext() {
    QFETCH(QString, stored);
    QFETCH(QString, next);
    const auto colourOf = [](const QString& id) {
        for (const AppThemeData& t : appThemes())
            if (t.id == id)
                return QColor::fromRgba(t.color);
        return QColor();
    };
    const QColor first = QColor::fromRgba(appThemes().front().color);

    SyncService::resetForTesting();
    PreferenceFixture prefs;
    screentest::pinToday(kToday);
    prefs.store(ThemeProvider::preferenceKey, stored);
    const CentroTrabajo centro = screentest::addCentro(QStringLiteral("Telesecundaria Benito Juárez"));
    const Grupo grupo = screentest::addGrupo(centro, QStringLiteral("2º"), QStringLiteral("A"));
    screentest::addAlumno(grupo, QStringLiteral("Aké"), QStringLiteral("Ana"), QStringLiteral("Femenino"));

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
    QCOMPARE(AppTheme::instance()->primary(), colourOf(stored));
    checkColours(root.get(), colourOf(stored), first, "after the start");
    if (QTest::currentTestFailed())
        return;
    if (stored == QStringLiteral("azul_oceano"))
        saveShot(root.get(), QStringLiteral("root-palette-restart"));

    AppStores::current().theme().setTheme(next);
    QVERIFY(AppTheme::instance()->isAnimating());
    finishBlend();
    checkColours(root.get(), colourOf(next), colourOf(stored), "after a change");
    if (stored == QStringLiteral("azul_oceano"))
        saveShot(root.get(), QStringLiteral("root-palette-changed"));

    // The start gate's upload ends before the store it writes to goes.
    QVERIFY(waitFor([] { return !SyncService::isSyncing(); }));
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(TestRootPalette)
#include "tst_root_palette.moc"
