/*
 * Tests the palette list and ThemeProvider against a real PreferenceStoreHost that keeps its data
 * in a temporary folder and talks to the app side through a Messenger. Platform::install connects
 * the app side to the messenger, and restart() stands for a new launch of the app over the same
 * folder: a new host and a client with no cached values. ThemeProvider reads the stored id later,
 * from the event loop, so tests call settle() before checking what it loaded. The tests check when
 * the changed signal fires, what setTheme writes, and what happens when the store cannot be read
 * or written.
 */
#include "fixtures/waits.h"
#include "providers/app_theme_data.h"
#include "providers/theme_provider.h"
#include "services/platform.h"

#include "engine/messenger.h"
#include "plugins/preference_store/preference_store_client.h"
#include "plugins/preference_store/preference_store_host.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using plumaris::plugins::PreferenceStoreError;
using plumaris::plugins::PreferenceStoreHost;

class TestThemeProvider : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Kept across restarts; each new host and client is built on this same messenger.
    std::unique_ptr<plumaris::engine::Messenger> m_messenger;
    std::unique_ptr<PreferenceStoreHost> m_host;

    QString prefsFolder() const { return m_dir->filePath(QStringLiteral("prefs")); }

    // A new start of the app over the same folder: a new host and a client
    // without any cached copy.
    void restart() {
        // The app side is removed before the host is destroyed, then reinstalled only after the
        // new host exists.
        Platform::reset();
        m_host.reset(); // the old host lets go of the channel first
        // The same prefs folder, so values written before a restart are read back after it.
        m_host = std::make_unique<PreferenceStoreHost>(m_messenger->host(), prefsFolder());
        Platform::install(m_messenger->app());
    }

    // Lets the store's deferred read run.
    static void settle(ThemeProvider& provider) { QTRY_VERIFY_WITH_TIMEOUT(provider.isLoaded(), waits::kMs); }

private slots:
    // Each test gets its own empty folder, so nothing is stored until the test writes it.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_messenger = std::make_unique<plumaris::engine::Messenger>();
        restart();
    }

    // Takes the setup down in reverse: client, host, messenger, then the folder.
    void cleanup() {
        Platform::reset();
        m_host.reset();
        m_messenger.reset();
        m_dir.reset();
    }

    // Checks the exact list of fourteen ids and its order; index 0 is the default palette.
    void palettesAreTheFourteenInOrder() {
        const auto& themes = appThemes();
        QStringList ids;
        for (const auto& t : themes)
            ids << t.id;
        QCOMPARE(ids, (QStringList{QStringLiteral("guinda_nem"), QStringLiteral("azul_oceano"),
                                   QStringLiteral("verde_bosque"), QStringLiteral("morado_real"),
                                   QStringLiteral("ambar_calido"), QStringLiteral("indigo_noche"),
                                   QStringLiteral("rosa_primavera"), QStringLiteral("turquesa_menta"),
                                   QStringLiteral("esmeralda"), QStringLiteral("terracota"),
                                   QStringLiteral("oro_escolar"), QStringLiteral("naranja_citrico"),
                                   QStringLiteral("gris_grafito"), QStringLiteral("lavanda")}));
        // The two emoji that carry a presentation selector keep it.
        QCOMPARE(themes.at(7).emoji, QString::fromUcs4(U"\U0001F3DD\uFE0F"));
        QCOMPARE(themes.at(10).emoji, QString::fromUcs4(U"\u2600\uFE0F"));
        QCOMPARE(themes.at(5).nombre, QStringLiteral("Índigo Nocturno"));
        // Colours are ARGB with full alpha.
        QCOMPARE(themes.at(0).color, QRgb(0xFF6E182A));
    }

    // With no stored key the provider keeps the first palette and emits changed zero times.
    void nothingStoredKeepsTheFirstPaletteSilently() {
        ThemeProvider provider;
        QSignalSpy changed(&provider, &ThemeProvider::changed);
        settle(provider);
        // One more pass of the event loop so a late signal would still be counted.
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(provider.selectedThemeId(), QStringLiteral("guinda_nem"));
        QCOMPARE(provider.currentTheme().color, QRgb(0xFF6E182A));
    }

    void storedPaletteIsLoadedAndAnnounced() {
        // The value is written first, then restart() drops any cached copy, so the provider has to
        // read it from the host.
        Platform::preferences().setString(ThemeProvider::preferenceKey, QStringLiteral("lavanda"));
        restart();
        ThemeProvider provider;
        QSignalSpy changed(&provider, &ThemeProvider::changed);
        QCOMPARE(provider.currentTheme().id, QStringLiteral("guinda_nem")); // until the read has run
        settle(provider);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(provider.currentTheme().id, QStringLiteral("lavanda"));
    }

    // An id not found in the palette list is not applied, and the stored value is not rewritten.
    void unknownStoredIdIsIgnoredAndLeftStored() {
        Platform::preferences().setString(ThemeProvider::preferenceKey, QStringLiteral("neon_futuro"));
        restart();
        ThemeProvider provider;
        QSignalSpy changed(&provider, &ThemeProvider::changed);
        settle(provider);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(provider.currentTheme().id, QStringLiteral("guinda_nem"));
        QCOMPARE(Platform::preferences().getString(ThemeProvider::preferenceKey),
                 QStringLiteral("neon_futuro"));
    }

    // setTheme writes and announces an unknown id; selectedThemeId reports it while currentTheme
    // falls back to the first palette.
    void setThemeStoresAnyIdAndAnnouncesIt() {
        {
            ThemeProvider provider;
            settle(provider);
            QSignalSpy changed(&provider, &ThemeProvider::changed);
            provider.setTheme(QStringLiteral("neon_futuro"));
            QCOMPARE(changed.count(), 1);
            QCOMPARE(provider.selectedThemeId(), QStringLiteral("neon_futuro"));
            QCOMPARE(provider.currentTheme().id, QStringLiteral("guinda_nem"));
        }
        restart();
        QCOMPARE(Platform::preferences().getString(ThemeProvider::preferenceKey),
                 QStringLiteral("neon_futuro"));
        ThemeProvider next;
        QSignalSpy changed(&next, &ThemeProvider::changed);
        settle(next);
        // After a restart the same unknown id is read back with no announcement.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(next.currentTheme().id, QStringLiteral("guinda_nem"));
    }

    // Choosing the palette already in use emits nothing and writes nothing: the key is still
    // absent after a restart.
    void choosingTheCurrentPaletteDoesNothing() {
        ThemeProvider provider;
        settle(provider);
        QSignalSpy changed(&provider, &ThemeProvider::changed);
        provider.setTheme(QStringLiteral("guinda_nem"));
        QCOMPARE(changed.count(), 0);
        restart();
        QVERIFY(!Platform::preferences().containsKey(ThemeProvider::preferenceKey));
    }

    void chosenPaletteSurvivesARestart() {
        {
            ThemeProvider provider;
            settle(provider);
            provider.setTheme(QStringLiteral("terracota"));
        }
        restart();
        ThemeProvider next;
        settle(next);
        // The restored palette is terracota, checked through its colour.
        QCOMPARE(next.currentTheme().color, QRgb(0xFFA0402C));
    }

    void unreadableStoreLeavesTheFirstPalette() {
        Platform::reset();
        // With no host, the provider still finishes loading, keeps the first palette and emits
        // nothing.
        m_host.reset(); // nobody answers the channel
        ThemeProvider provider;
        QSignalSpy changed(&provider, &ThemeProvider::changed);
        settle(provider);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(provider.currentTheme().id, QStringLiteral("guinda_nem"));
    }

    void failedWriteStillSwitchesThePalette() {
        ThemeProvider provider;
        settle(provider);
        Platform::preferences().getKeys();
        // The store's folder becomes a plain file: writes fail from now on.
        m_host.reset();
        // A plain file named blocker stands where the new host's folder would need a directory, so
        // its writes fail.
        QFile blocker(m_dir->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_host = std::make_unique<PreferenceStoreHost>(m_messenger->host(),
                                                       m_dir->filePath(QStringLiteral("blocker/prefs")));
        QSignalSpy changed(&provider, &ThemeProvider::changed);
        // setTheme throws the write error, yet changed has fired and the new palette is already
        // current.
        QVERIFY_THROWS_EXCEPTION(PreferenceStoreError, provider.setTheme(QStringLiteral("esmeralda")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(provider.currentTheme().id, QStringLiteral("esmeralda"));
    }

    void themeDataPutsThePaletteColourFirst() {
        // For each palette, the colour is applied to primary, highlight, app bar and raised
        // buttons, with white text on it.
        for (const AppThemeData& palette : appThemes()) {
            const ThemeData t = palette.toThemeData();
            const QColor c = QColor::fromRgba(palette.color);
            QCOMPARE(t.primary, c);
            QCOMPARE(t.onPrimary, QColor(Qt::white));
            QCOMPARE(t.palette.color(QPalette::Active, QPalette::Highlight), c);
            QCOMPARE(t.palette.color(QPalette::Active, QPalette::HighlightedText), QColor(Qt::white));
            QCOMPARE(t.font.families().value(0), QStringLiteral("Roboto"));
            // App bar and raised buttons on the palette colour.
            QVERIFY(t.styleSheet.contains(QStringLiteral("AppBar { background-color: ") + c.name()));
            QVERIFY(t.styleSheet.contains(QStringLiteral("QPushButton { background-color: ") + c.name() +
                                          QStringLiteral("; color: white")));
        }
    }
};

// The GUI test main, since this test builds QColor, QFont and QPalette values.
QTEST_MAIN(TestThemeProvider)
#include "tst_theme_provider.moc"
