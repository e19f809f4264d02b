// The settings screen's two dialogs over a real preference store: the
// trimester dates (which school and calendar a save writes, and what the
// screen says), and the storage dialog (what each box removes and keeps,
// the log lines, the restart after the local wipe, and a wipe that waits
// for a running transfer instead of dropping its guard).

#include "pages/ajustes/ajustes_test_support.h"

#include "fixtures/log_capture.h"
#include "pages/ajustes/ajustes_rows.h"
#include "pages/ajustes/palette_grid.h"
#include "pages/ajustes/storage_dialog.h"
#include "pages/ajustes/trimestre_dates_dialog.h"
#include "services/preferences_service.h"
#include "services/storage_actions.h"
#include "widgets/app_theme.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/outlined_dropdown.h"
#include "widgets/switch.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>

using namespace ajustestest;
using namespace AjustesLogic;

namespace {

const std::array<RangoFechas, 3> kNuevas{RangoFechas{QDate(2025, 9, 1), QDate(2025, 11, 21)},
                                         RangoFechas{QDate(2025, 11, 24), QDate(2026, 3, 13)},
                                         RangoFechas{QDate(2026, 3, 16), QDate(2026, 7, 15)}};

SpanishDateRangePickerDialog* openPicker() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* picker = qobject_cast<SpanishDateRangePickerDialog*>(w); picker && picker->isVisible())
            return picker;
    return nullptr;
}

// Every key of the store that the local wipe keeps, with a value.
void storeKeptKeys(UiFixture& ui) {
    PreferencesService::saveMaestroProfile(
        {QStringLiteral("Ana"), QStringLiteral("López"), QStringLiteral("femenino")});
    PreferencesService::addSyncLog(QStringLiteral("Respaldo completo"));
    PreferencesService::saveEstadoMexico(QStringLiteral("Yucatán"));
    PreferencesService::setAutoSyncEnabled(false);
    ui.store(ThemeProvider::preferenceKey, QStringLiteral("azul_oceano"));
    ui.store(QStringLiteral("videoteca_cache_v1"), QStringLiteral("[]"));
    ui.store(QStringLiteral("videoteca_last_download_v1"), QStringLiteral("2025-10-01T10:00:00"));
    ui.store(QStringLiteral("profile_status_cache"), QStringLiteral("profileReady"));
}

const QStringList kRecordKeys{QStringLiteral("centros_trabajo"),
                              QStringLiteral("grupos"),
                              QStringLiteral("alumnos"),
                              QStringLiteral("asistencias"),
                              QStringLiteral("evidencias_data"),
                              QStringLiteral("calificaciones_data"),
                              QStringLiteral("rasgos_evaluacion_g-1")};

} // namespace

class TestAjustesDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        installAccountLook();
        pinNow(QDateTime(QDate(2025, 10, 15), QTime(10, 0)));
    }
    void cleanup() {
        SyncService::resetForTesting();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A trimester row reached by Tab shows that it is the one Enter opens;
    // one that was clicked stays plain, and a row the focus left is plain.
    void aRowReachedByTabShowsItself() {
        UiFixture ui;
        addCentro(QStringLiteral("Escuela 1"));
        AppStores::current().centros().loadCentros();
        AjustesPage* page = openAjustes(ui);
        QTest::mouseClick(page->findChild<SettingsRow*>(QStringLiteral("datesRow")), Qt::LeftButton);
        QPointer<TrimestreDatesDialog> dialog = page->datesDialog();
        QVERIFY(dialog && dialog->isVisible());
        const auto corner = [](SettingsRow* row) {
            return row->grab().toImage().pixelColor(row->width() - 4, 2);
        };
        SettingsRow* first = dialog->row(1);
        SettingsRow* second = dialog->row(2);
        const QColor plain = corner(first);
        QTRY_VERIFY(dialog->focusWidget() && dialog->focusWidget() != first);
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(first->hasFocus());
        QVERIFY(corner(first) != plain);
        QTest::keyClick(first, Qt::Key_Tab);
        QTRY_VERIFY(second->hasFocus());
        QCOMPARE(corner(first), plain);
        QVERIFY(corner(second) != plain);
        second->setFocus(Qt::MouseFocusReason);
        first->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(first->hasFocus());
        QCOMPARE(corner(first), plain);
        dialog->reject();
    }

    // Which calendar a save writes, for which school, from which base.
    void saveDates_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("schools");
        QTest::addColumn<int>("loadedFor"); // index of the school the store loaded for, -1 none
        QTest::addColumn<int>("target");
        QTest::newRow("the school's own calendar is current") << "own" << 1 << 0 << 0;
        QTest::newRow("a state calendar is current") << "state" << 1 << 0 << 0;
        QTest::newRow("nothing loaded: the built-in calendar") << "none" << 1 << -1 << 0;
        QTest::newRow("two schools, the second one's own calendar") << "own" << 2 << 1 << 1;
        QTest::newRow("two schools, the state calendar loaded for the second") << "state" << 2 << 1 << 1;
    }

    void saveDates() {
        QFETCH(QString, current);
        QFETCH(int, schools);
        QFETCH(int, loadedFor);
        QFETCH(int, target);
        UiFixture ui;
        QList<CentroTrabajo> centros;
        for (int i = 0; i < schools; ++i)
            centros.append(addCentro(QStringLiteral("Escuela %1").arg(i + 1)));
        const CalendarioEscolar estatal =
            addCalendario(QStringLiteral("2025-2026 QRoo"), std::nullopt, QStringLiteral("Quintana Roo"),
                          {festivo(QStringLiteral("2025-11-17"))});
        std::optional<CalendarioEscolar> propio;
        if (current == QLatin1String("own"))
            propio = addCalendario(QStringLiteral("Ciclo propio"), centros.at(loadedFor).id, std::nullopt,
                                   {festivo(QStringLiteral("2025-11-17")),
                                    festivo(QStringLiteral("2025-10-03"), QStringLiteral("excepcion"))});
        AppStores& stores = AppStores::current();
        stores.centros().loadCentros();
        if (loadedFor >= 0)
            stores.calendario().loadCalendario(centros.at(loadedFor).id, PreferencesService::defaultEstado);
        const std::optional<CalendarioEscolar> base = stores.calendario().calendario();
        QCOMPARE(bool(base), current != QLatin1String("none"));
        const CalendarioEscolar origen = base ? *base : CalendarioEscolar::fallback();

        AjustesPage* page = openAjustes(ui);
        BarLog bars(&ui.window);
        QTest::mouseClick(page->findChild<SettingsRow*>(QStringLiteral("datesRow")), Qt::LeftButton);
        QPointer<TrimestreDatesDialog> dialog = page->datesDialog();
        QVERIFY(dialog && dialog->isVisible());
        // The ranges start from the base calendar (2025-2026 built in for 15 October 2025).
        QCOMPARE(dialog->rangos(), rangosDe(origen));
        if (current == QLatin1String("none"))
            QCOMPARE(dialog->row(1)->subtitle(), QStringLiteral("28 Ago 2025 - 30 Nov 2025"));

        // Trimester 1 through the picker, the others as a picked range would.
        QTest::mouseClick(dialog->row(1), Qt::LeftButton);
        SpanishDateRangePickerDialog* picker = openPicker();
        QVERIFY(picker);
        picker->clickDate(kNuevas[0].inicio);
        picker->clickDate(kNuevas[0].fin);
        picker->accept();
        QVERIFY(waitFor([] { return !openPicker(); }));
        QCOMPARE(dialog->row(1)->subtitle(), QStringLiteral("1 Sep 2025 - 21 Nov 2025"));
        dialog->setRango(2, kNuevas[1]);
        dialog->setRango(3, kNuevas[2]);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QVERIFY(waitFor([&] { return !dialog || !dialog->isVisible(); }));
        QVERIFY(waitFor([page] { return !page->isBusy(); }));
        QCOMPARE(bars.last().text, Texts::datesSaved);
        QCOMPARE(bars.last().color, BarColor::green);

        const CalendarioEscolar saved = *stores.calendario().calendario();
        QCOMPARE(saved.centroTrabajoId, std::optional<QString>(centros.at(target).id));
        QVERIFY(!saved.estadoMexico);
        QCOMPARE(saved.cicloNombre, origen.cicloNombre);
        QCOMPARE(rangosDe(saved), kNuevas);
        QVERIFY(saved.eventosEspeciales == origen.eventosEspeciales);
        if (propio)
            QCOMPARE(saved.id, propio->id);
        else
            QVERIFY(!saved.id.isEmpty() && saved.id != estatal.id);
        const auto stored = storedCalendario(saved.id);
        QVERIFY(stored);
        QCOMPARE(rangosDe(*stored), kNuevas);
        // The state calendar stays as it was; no other school got a calendar.
        QCOMPARE(rangosDe(*storedCalendario(estatal.id)), rangosDe(estatal));
        int schoolCalendars = 0;
        for (const CalendarioEscolar& c : LocalCalendarioRepository().getAllCalendarios())
            schoolCalendars += c.centroTrabajoId ? 1 : 0;
        QCOMPARE(schoolCalendars, 1);
    }

    // Cancelling or dismissing the picker keeps what the dialog shows;
    // "Cancelar" saves nothing.
    void cancelKeepsEverything() {
        UiFixture ui;
        addCentro(QStringLiteral("Escuela"));
        AppStores::current().centros().loadCentros();
        AjustesPage* page = openAjustes(ui);
        page->openDatesDialog();
        QPointer<TrimestreDatesDialog> dialog = page->datesDialog();
        const auto before = dialog->rangos();
        QTest::mouseClick(dialog->row(2), Qt::LeftButton);
        QVERIFY(openPicker());
        openPicker()->reject();
        QVERIFY(waitFor([] { return !openPicker(); }));
        QCOMPARE(dialog->rangos(), before);
        dialog->setRango(2, kNuevas[1]);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QVERIFY(waitFor([&] { return !dialog; }));
        QVERIFY(LocalCalendarioRepository().getAllCalendarios().isEmpty());
        QVERIFY(!page->isBusy());
    }

    // Without a school the dialog does not open and the red bar says why.
    void noSchool() {
        UiFixture ui;
        AjustesPage* page = openAjustes(ui);
        BarLog bars(&ui.window);
        page->openDatesDialog();
        QVERIFY(!page->datesDialog());
        QCOMPARE(bars.last().text, Texts::noSchool);
        QCOMPARE(bars.last().color, BarColor::red);
    }

    // A save the store refuses keeps the dialog open with the teacher's ranges.
    void failedSaveKeepsTheDialog() {
        UiFixture ui;
        addCentro(QStringLiteral("Escuela"));
        AppStores::current().centros().loadCentros();
        // A calendar list the repository cannot read is never overwritten.
        ui.store(LocalCalendarioRepository::storageKey, QStringLiteral("[{roto"));
        AjustesPage* page = openAjustes(ui);
        BarLog bars(&ui.window);
        page->openDatesDialog();
        QPointer<TrimestreDatesDialog> dialog = page->datesDialog();
        dialog->setRango(1, kNuevas[0]);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QVERIFY(waitFor([page] { return !page->isBusy(); }));
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->rangos()[0], kNuevas[0]);
        QVERIFY(bars.last().text.startsWith(Texts::datesFailed));
        QCOMPARE(bars.last().color, BarColor::red);
        QCOMPARE(onDisk(ui, LocalCalendarioRepository::storageKey), QStringLiteral("[{roto"));
        dialog->reject();
    }

    // The boxes start as the table says; the button turns red with the
    // local record; with every box unchecked it does nothing.
    void storageDialogBoxes() {
        UiFixture ui;
        AjustesPage* page = openAjustes(ui);
        page->openStorageDialog();
        QPointer<StorageDialog> dialog = page->storageDialog();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->videoCacheBox()->isChecked());
        QVERIFY(!dialog->preferencesBox()->isChecked());
        QVERIFY(!dialog->localRecordBox()->isChecked());
        QVERIFY(!dialog->clearButton()->styleSheet().contains(QStringLiteral("#F44336")));
        dialog->localRecordBox()->setChecked(true);
        QVERIFY(dialog->clearButton()->styleSheet().contains(QStringLiteral("#F44336")));
        dialog->localRecordBox()->setChecked(false);
        dialog->videoCacheBox()->setChecked(false);
        storeKeptKeys(ui);
        const QStringList keys = ui.prefs().getKeys();
        QTest::mouseClick(dialog->clearButton(), Qt::LeftButton);
        settle(200);
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!page->isBusy());
        QCOMPARE(ui.prefs().getKeys(), keys);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QVERIFY(waitFor([&] { return !dialog; }));
        QCOMPARE(ui.prefs().getKeys(), keys);
        // Opened again, the boxes start afresh.
        page->openStorageDialog();
        QVERIFY(page->storageDialog()->videoCacheBox()->isChecked());
        page->storageDialog()->reject();
    }

    // What each box removes and keeps, and the log lines at their levels.
    void storageBoxes_data() {
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("preferences");
        QTest::addColumn<bool>("local");
        QTest::newRow("the video cache") << true << false << false;
        QTest::newRow("the application settings") << false << true << false;
        QTest::newRow("the local record") << false << false << true;
        QTest::newRow("all three") << true << true << true;
    }

    void storageBoxes() {
        QFETCH(bool, video);
        QFETCH(bool, preferences);
        QFETCH(bool, local);
        LogCapture log;
        UiFixture ui;
        AppTheme::instance()->follow(&AppStores::current().theme());
        const CentroTrabajo centro = addCentro(QStringLiteral("Escuela"));
        addGrupo(centro);
        for (const QString& key : kRecordKeys)
            if (!ui.prefs().containsKey(key))
                ui.store(key, QStringLiteral("[]"));
        const CalendarioEscolar propio = addCalendario(QStringLiteral("Ciclo"), centro.id, std::nullopt, {});
        storeKeptKeys(ui);
        QCoreApplication::processEvents(); // the theme store reads its palette
        AjustesPage* page = openAjustes(ui);
        QVERIFY(!page->autoSyncSwitch()->isChecked());
        BarLog bars(&ui.window);
        // The day's log file is shared by the rows of this test.
        auto logged = [&log](const char* level, const QString& line) {
            return log.count(QLatin1String(level), line);
        };
        const int videoBefore = logged("INFO", Texts::videoCacheLog);
        const int preferencesBefore = logged("INFO", Texts::preferencesLog);
        const int localBefore = logged("WARNING", Texts::localRecordLog);
        const int errorsBefore = logged("ERROR", Texts::cleanFailedLog);

        page->openStorageDialog();
        StorageDialog* dialog = page->storageDialog();
        dialog->videoCacheBox()->setChecked(video);
        dialog->preferencesBox()->setChecked(preferences);
        dialog->localRecordBox()->setChecked(local);
        // The restart is timed from the click: the wipe starts its timer
        // before the bar comes.
        const qint64 clickedAt = bars.clock.elapsed();
        RestartWatch restart(ui, bars.clock);
        QTest::mouseClick(dialog->clearButton(), Qt::LeftButton);
        QVERIFY(waitFor([&] { return bars.last().text == Texts::cleaned; }));
        QCOMPARE(bars.last().color, BarColor::green);
        QVERIFY(!page->isBusy());

        const bool videoGone = !ui.prefs().containsKey(QStringLiteral("videoteca_cache_v1"));
        QCOMPARE(videoGone, video);
        QCOMPARE(!ui.prefs().containsKey(QStringLiteral("videoteca_last_download_v1")), video);
        QCOMPARE(logged("INFO", Texts::videoCacheLog) - videoBefore, video ? 1 : 0);

        QCOMPARE(logged("INFO", Texts::preferencesLog) - preferencesBefore, preferences ? 1 : 0);
        QCOMPARE(ui.prefs().containsKey(PreferencesService::keyEstadoMexico), !preferences);
        QCOMPARE(ui.prefs().containsKey(PreferencesService::keyAutoSync), !preferences);
        QCOMPARE(AppStores::current().theme().selectedThemeId(),
                 preferences ? defaultThemeId : QStringLiteral("azul_oceano"));
        QCOMPARE(page->autoSyncSwitch()->isChecked(), preferences);
        QCOMPARE(page->estadoDropdown()->value().toString(),
                 preferences ? QStringLiteral("Quintana Roo") : QStringLiteral("Yucatán"));
        if (preferences) {
            // What a new start reads: the defaults, the palette on guinda_nem.
            QCOMPARE(PreferencesService::getEstadoMexico(), QStringLiteral("Quintana Roo"));
            QVERIFY(PreferencesService::isAutoSyncEnabled());
            QVERIFY(onDisk(ui, ThemeProvider::preferenceKey).isEmpty() ||
                    onDisk(ui, ThemeProvider::preferenceKey) == defaultThemeId);
            QVERIFY(page->paletteGrid()->tile(defaultThemeId)->isSelected());
        }

        QCOMPARE(logged("WARNING", Texts::localRecordLog) - localBefore, local ? 1 : 0);
        for (const QString& key : kRecordKeys)
            QVERIFY2(ui.prefs().containsKey(key) != local, qPrintable(key));
        // The calendars, the profile cache, the sync log and the outcome stay.
        QVERIFY(storedCalendario(propio.id));
        QCOMPARE(PreferencesService::getMaestroFirstName(), QStringLiteral("Ana"));
        QVERIFY(ui.prefs().containsKey(PreferencesService::keySyncLogs));
        QVERIFY(ui.prefs().containsKey(QStringLiteral("profile_status_cache")));
        if (local) {
            QVERIFY(AppStores::current().centros().centros().isEmpty());
            QVERIFY(AppStores::current().grupos().grupos().isEmpty());
            QVERIFY(!SyncService::isSyncing());
            QVERIFY(waitFor([&] { return restartedAtGate(ui); }));
            QVERIFY(restart.at() - clickedAt >= AjustesPage::restartDelay.count());
        } else {
            QVERIFY(waits::pastTimersDueWithin(int(AjustesPage::restartDelay.count()) + 100));
            QVERIFY(!restartedAtGate(ui));
        }
        // The log's tail says which step failed, should one ever do.
        QVERIFY2(logged("ERROR", Texts::cleanFailedLog) == errorsBefore, qPrintable(log.text().right(3000)));
    }

    // A failing step stops the sequence there: what was cleared before stays
    // cleared, later steps do not run, the red bar shows and the error is
    // logged.
    void failingStepStops() {
        LogCapture log;
        UiFixture ui;
        addCentro(QStringLiteral("Escuela"));
        storeKeptKeys(ui);
        // The state's file turns into a folder, which the store cannot remove.
        const QString path = QDir(ui.host.folder())
                                 .filePath(plumaris::plugins::PreferenceStoreHost::fileNameForKey(
                                     PreferencesService::keyEstadoMexico));
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path + QStringLiteral("/dentro")));
        const int errorsBefore = log.count(QStringLiteral("ERROR"), Texts::cleanFailedLog);
        AjustesPage* page = openAjustes(ui);
        BarLog bars(&ui.window);
        page->openStorageDialog();
        StorageDialog* dialog = page->storageDialog();
        dialog->videoCacheBox()->setChecked(false);
        dialog->preferencesBox()->setChecked(true);
        dialog->localRecordBox()->setChecked(true);
        QTest::mouseClick(dialog->clearButton(), Qt::LeftButton);
        QVERIFY(waitFor([&] { return bars.last().text == Texts::cleanFailed; }));
        QCOMPARE(bars.last().color, BarColor::red);
        QVERIFY(!page->isBusy());
        QCOMPARE(log.count(QStringLiteral("ERROR"), Texts::cleanFailedLog) - errorsBefore, 1);
        // The palette went before the failure; the rest was not reached.
        QVERIFY(!ui.prefs().containsKey(ThemeProvider::preferenceKey));
        QVERIFY(ui.prefs().containsKey(PreferencesService::keyAutoSync));
        QVERIFY(ui.prefs().containsKey(QStringLiteral("centros_trabajo")));
        QVERIFY(ui.prefs().containsKey(QStringLiteral("videoteca_cache_v1")));
        QVERIFY(!SyncService::isSyncing());
        QVERIFY(waits::pastTimersDueWithin(int(AjustesPage::restartDelay.count()) + 100));
        QVERIFY(!restartedAtGate(ui));
        QDir(path).removeRecursively();
    }

    // The local wipe waits for a running upload and takes the flag only
    // then, so the upload keeps its guard to the end and the wipe its own.
    void wipeWaitsForATransfer() {
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        UiFixture ui;
        QVERIFY(!cloud.signUpTeacher().isEmpty());
        addGrupo(addCentro(QStringLiteral("Escuela")));
        AjustesPage* page = openAjustes(ui);
        BarLog bars(&ui.window);
        QList<bool> flag;
        connect(&SyncService::syncingNotifier(), &SyncNotifier::changed, this,
                [&flag](bool value) { flag.append(value); });

        synctest::Pending<bool> upload(SyncService::uploadLocalData());
        QVERIFY(SyncService::isSyncing());
        page->openStorageDialog();
        page->storageDialog()->videoCacheBox()->setChecked(false);
        page->storageDialog()->localRecordBox()->setChecked(true);
        QTest::mouseClick(page->storageDialog()->clearButton(), Qt::LeftButton);
        QVERIFY(upload.wait());
        QVERIFY(waitFor([&] { return bars.last().text == Texts::cleaned; }));
        // The upload's own true/false, then the wipe's.
        QCOMPARE(flag, (QList<bool>{true, false, true, false}));
        QVERIFY(!SyncService::isSyncing());
        QVERIFY(LocalCentroTrabajoRepository().getCentros().isEmpty());
        // The upload sent the whole record before the wipe.
        QCOMPARE(cloud.rows(QStringLiteral("grupos")).size(), size_t(1));
    }
};

QTEST_MAIN(TestAjustesDialogs)
#include "tst_ajustes_dialogs.moc"
