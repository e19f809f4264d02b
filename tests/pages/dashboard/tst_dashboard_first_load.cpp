// The dashboard's first load of an empty local record against the
// project's local cloud: the cloud copy comes back (also while another
// transfer is running when the dashboard opens), the demo school fills an
// empty or unreachable cloud, and a dashboard closed during the download
// writes nothing more.

#include "pages/dashboard/dashboard_test_support.h"

#include "fixtures/sync/local_cloud_fixture.h"
#include "pages/dashboard/suspend_dialog.h"
#include "providers/grupo_provider.h"
#include "services/demo_seeder_service.h"
#include "services/preferences_service.h"
#include "widgets/outlined_text_field.h"

using namespace dashtest;

namespace {

const QDate kToday(2025, 3, 12);

struct TeacherRecord {
    CentroTrabajo centro;
    Grupo grupo;
    CalendarioEscolar calendario;
};

// A school of the teacher's own with a calendar of its own, uploaded, and
// then the local record wiped as signing out does.
TeacherRecord recordInTheCloud() {
    TeacherRecord r;
    r.centro = addCentro(QStringLiteral("Escuela de la Maestra"));
    r.grupo = addGrupo(r.centro, QStringLiteral("3º"), QStringLiteral("C"));
    addAlumno(r.grupo, QStringLiteral("Canché"), QStringLiteral("Rosa"), QStringLiteral("Femenino"));
    // 12 March falls between its second and third trimesters.
    r.calendario = calendarioEscuela(r.centro, QDate(2024, 9, 2), QDate(2024, 11, 29), QDate(2024, 12, 2),
                                     QDate(2025, 3, 7), QDate(2025, 3, 17), QDate(2025, 7, 11));
    const bool uploaded = synctest::await(SyncService::uploadLocalData());
    if (!uploaded)
        qWarning("the teacher's record did not reach the cloud");
    PreferencesService::clearAllUserData();
    SyncService::resetForTesting();
    return r;
}

bool hasDemoSchool() {
    for (const CentroTrabajo& c : LocalCentroTrabajoRepository().getCentros()) {
        if (c.clave == DemoSeederService::demoClave)
            return true;
    }
    return false;
}

} // namespace

class TestDashboardFirstLoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installLook(); }
    void cleanup() { SyncService::resetForTesting(); }

    // The first load reads the whole record and blocks the event loop: it
    // starts once, after the page and its spinner have been painted.
    void firstLoadStartsAfterTheFirstFrame() {
        UiFixture ui;
        pinToday(QDate(2025, 3, 12));
        const CentroTrabajo centro = addCentro(QStringLiteral("Escuela"));
        addGrupo(centro, QStringLiteral("1º"), QStringLiteral("A"));
        auto* page = new DashboardPage;
        screentest::PaintCounter pagePaints(page);
        screentest::PaintCounter spinnerPaints(page->findChild<QWidget*>(QStringLiteral("dashboardSpinner")));
        int pageAtLoad = -1;
        int spinnerAtLoad = -1;
        int loads = 0;
        connect(&ui.stores->grupos(), &GrupoProvider::changed, page, [&] {
            if (pageAtLoad < 0) {
                pageAtLoad = pagePaints.count();
                spinnerAtLoad = spinnerPaints.count();
            }
        });
        connect(page, &DashboardPage::firstLoadFinished, page, [&] { ++loads; });
        ui.navigator->push(page);
        QVERIFY(page->isLoading());
        QVERIFY(synctest::spinUntil([page] { return !page->isLoading(); }, 30000));
        QVERIFY2(pageAtLoad >= 1, "the dashboard was not painted before its first load");
        QVERIFY2(spinnerAtLoad >= 1, "the spinner was not painted before the first load");
        settle();
        QCOMPARE(loads, 1);
    }

    void firstLoad_data() {
        QTest::addColumn<bool>("cloudHasRecord");
        QTest::addColumn<bool>("uploadRunning");
        QTest::addColumn<bool>("cloudDown");
        QTest::addColumn<bool>("demo");

        QTest::newRow("the cloud holds the record") << true << false << false << false;
        QTest::newRow("the cloud is empty") << false << false << false << true;
        QTest::newRow("the download fails") << true << false << true << true;
        QTest::newRow("an upload runs as the dashboard opens") << true << true << false << false;
    }

    void firstLoad() {
        QFETCH(bool, cloudHasRecord);
        QFETCH(bool, uploadRunning);
        QFETCH(bool, cloudDown);
        QFETCH(bool, demo);

        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        UiFixture ui;
        pinToday(kToday);
        QVERIFY(!cloud.signUpTeacher().isEmpty());
        std::optional<TeacherRecord> record;
        if (cloudHasRecord)
            record = recordInTheCloud();
        QVERIFY(LocalCentroTrabajoRepository().getCentros().isEmpty());

        // The start gate's upload of what little is stored, still running
        // when the dashboard asks for the download.
        std::unique_ptr<synctest::Pending<bool>> upload;
        if (uploadRunning) {
            const Grupo suelto(newId(), newId(), QStringLiteral("1º"), QStringLiteral("A"), QStringLiteral("2024-2025"));
            const Alumno alguien(newId(), suelto.id, QStringLiteral("X"), std::nullopt, QStringLiteral("Y"),
                                 QStringLiteral("Masculino"));
            saveMarks({mark(suelto, alguien, kToday, EstadoAsistencia::presente)});
            upload = std::make_unique<synctest::Pending<bool>>(SyncService::uploadLocalData());
            QVERIFY(SyncService::isSyncing());
        }
        if (cloudDown)
            cloud.server().kill();

        DashboardPage* page = openDashboard(ui, 60000);
        QVERIFY(!page->isLoading());
        if (upload)
            QVERIFY(upload->wait());

        QCOMPARE(hasDemoSchool(), demo);
        QVERIFY(page->selectedCentro());
        QVERIFY(page->selectedGrupo());
        if (demo) {
            QCOMPARE(page->selectedCentro()->nombre, QStringLiteral("Plan de Ayutla"));
            QCOMPARE(page->selectedGrupo()->grado, QStringLiteral("1º"));
            QCOMPARE(page->selectedGrupo()->grupoLetra, QStringLiteral("A"));
            QCOMPARE(LocalCentroTrabajoRepository().getCentros().size(), 1);
            return;
        }
        QCOMPARE(LocalCentroTrabajoRepository().getCentros().size(), 1);
        QCOMPARE(page->selectedCentro()->id, record->centro.id);
        QCOMPARE(page->selectedGrupo()->id, record->grupo.id);
        QTRY_COMPARE_WITH_TIMEOUT(count(page->attendanceCard(), QStringLiteral("countSinRegistro")), 1,
                                  waits::kMs);

        // The downloaded calendar, not the built-in one, gives the dates...
        QCOMPARE(page->trimesterRanges().size(), 3);
        QCOMPARE(page->trimesterRanges().at(0).start.date(), QDate(2024, 9, 2));
        QCOMPARE(page->trimesterRanges().at(1).end.date(), QDate(2025, 3, 7));
        QCOMPARE(text(page, QStringLiteral("activeTrimesterTitle")), QStringLiteral("3er Trimestre"));
        // ...and takes the first suspension, so the school keeps one calendar.
        SuspendDialog* dialog = page->showSuspenderClaseModal();
        QVERIFY(dialog);
        dialog->reasonField()->setText(QStringLiteral("Lluvia"));
        dialog->guardar();
        settle();
        const QList<CalendarioEscolar> calendarios = LocalCalendarioRepository().getAllCalendarios();
        QCOMPARE(calendarios.size(), 1);
        QCOMPARE(calendarios.first().id, record->calendario.id);
        QCOMPARE(calendarios.first().eventosEspeciales.size(), 1);
    }

    // Signing out during the download removes the dashboard; nothing of its
    // first load may then reach the wiped record.
    void closedDuringDownload() {
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        UiFixture ui;
        pinToday(kToday);
        QVERIFY(!cloud.signUpTeacher().isEmpty());

        QPointer<DashboardPage> page = new DashboardPage;
        ui.navigator->push(page);
        QVERIFY(synctest::spinUntil([] { return SyncService::isSyncing(); }, waits::kMs));
        ui.navigator->replaceAll(new QWidget);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!page);
        QVERIFY(SyncService::isSyncing());

        synctest::await(SyncService::waitUntilIdle());
        settle();
        QVERIFY(!hasDemoSchool());
        QVERIFY(LocalCentroTrabajoRepository().getCentros().isEmpty());
        QVERIFY(LocalGrupoRepository().getAllGruposActive().isEmpty());
    }
};

QTEST_MAIN(TestDashboardFirstLoad)
#include "tst_dashboard_first_load.moc"
