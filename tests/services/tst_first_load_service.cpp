// The first load of the local record against the project's local cloud:
// a record that holds a school or a group is kept and nothing is asked of
// the cloud; an empty one gets the cloud copy back (also while another
// transfer runs as it starts), else the demo school.

#include "fixtures/preference_fixture.h"
#include "fixtures/sync/local_cloud_fixture.h"

#include "models/asistencia.h"
#include "models/centro_trabajo.h"
#include "models/grupo.h"
#include "providers/app_stores.h"
#include "providers/centro_trabajo_provider.h"
#include "providers/grupo_provider.h"
#include "repositories/local_asistencia_repository.h"
#include "repositories/local_centro_trabajo_repository.h"
#include "repositories/local_grupo_repository.h"
#include "services/demo_seeder_service.h"
#include "services/first_load_service.h"
#include "services/preferences_service.h"
#include "services/sync_service.h"

#include <QtTest>

#include <algorithm>
#include <memory>

using Outcome = FirstLoadService::Outcome;
// Registering Outcome as a metatype lets QTest keep it as a data-table column and lets QFETCH read
// it back in firstLoad.
Q_DECLARE_METATYPE(FirstLoadService::Outcome)

namespace {

// Each call gives a fresh id, so records made by different helpers or rows never share one.
QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Writes the school straight to local storage through the repository and returns it, so callers
// can later compare its id.
CentroTrabajo addCentro(const QString& nombre) {
    CentroTrabajo centro(newId(), nombre);
    LocalCentroTrabajoRepository().addCentro(centro);
    return centro;
}

// The centroId is not checked against stored schools, so firstLoad can pass a random id and get a
// group whose school is absent. The grade, letter and cycle are fixed because no row tells groups
// apart by them.
Grupo addGrupo(const QString& centroId) {
    Grupo grupo(newId(), centroId, QStringLiteral("3º"), QStringLiteral("C"), QStringLiteral("2024-2025"));
    LocalGrupoRepository().addGrupo(grupo);
    return grupo;
}

} // namespace

class TestFirstLoadService : public QObject {
    Q_OBJECT

private slots:
    // Resetting SyncService after each row clears state a row may leave behind, such as an upload
    // still marked as running, so the next row starts idle.
    void cleanup() { SyncService::resetForTesting(); }

    // Each row sets what the local record holds, whether the cloud already has the teacher's
    // school, whether an upload runs as the load starts, and whether the server is down. The last
    // column is the outcome run must report.
    void firstLoad_data() {
        QTest::addColumn<QString>("local");        // "school", "group" or "empty"
        QTest::addColumn<bool>("cloudHasRecord");
        QTest::addColumn<bool>("uploadRunning");
        QTest::addColumn<bool>("cloudDown");
        QTest::addColumn<Outcome>("outcome");

        // A school alone, or a group whose school is missing, both count as a held record, so
        // either is kept.
        QTest::newRow("a school without groups") << QStringLiteral("school") << true << false << false << Outcome::kept;
        QTest::newRow("a group without its school") << QStringLiteral("group") << true << false << false << Outcome::kept;
        QTest::newRow("the cloud holds the record")
            << QStringLiteral("empty") << true << false << false << Outcome::restored;
        QTest::newRow("an upload runs as it starts")
            << QStringLiteral("empty") << true << true << false << Outcome::restored;
        QTest::newRow("the cloud is empty") << QStringLiteral("empty") << false << false << false << Outcome::seeded;
        // With the server killed the cloud copy cannot be fetched, so an empty record falls back
        // to the demo school even though the cloud holds one.
        QTest::newRow("the download fails") << QStringLiteral("empty") << true << false << true << Outcome::seeded;
    }

    void firstLoad() {
        QFETCH(QString, local);
        QFETCH(bool, cloudHasRecord);
        QFETCH(bool, uploadRunning);
        QFETCH(bool, cloudDown);
        QFETCH(Outcome, outcome);

        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        PreferenceFixture prefs;
        AppStores stores;
        // signUpTeacher returns the new user's id. An empty id would mean there is no session, and
        // every row needs one before it can upload or download.
        QVERIFY(!cloud.signUpTeacher().isEmpty());

        // The teacher's own school, uploaded, then wiped locally as signing
        // out does.
        CentroTrabajo propia;
        // Uploading and then clearing local user data leaves the cloud as the only copy. Resetting
        // SyncService afterwards drops any sync state that belonged to the wiped record.
        if (cloudHasRecord) {
            propia = addCentro(QStringLiteral("Escuela de la Maestra"));
            addGrupo(propia.id);
            QVERIFY(synctest::await(SyncService::uploadLocalData()));
            PreferencesService::clearAllUserData();
            SyncService::resetForTesting();
        }
        // kept stays empty for a group-only or empty record, so in that kept row the single
        // calendar request is expected to carry no id.
        std::optional<QString> kept;
        if (local == QStringLiteral("school"))
            kept = addCentro(QStringLiteral("Escuela Local")).id;
        else if (local == QStringLiteral("group"))
            addGrupo(newId());

        // The start gate's upload of what little is stored, still running
        // when the download is asked for.
        std::unique_ptr<synctest::Pending<bool>> upload;
        if (uploadRunning) {
            // A stored attendance gives the upload something to send, so it is still pending when
            // run starts. isSyncing then confirms the overlap this row sets out to test.
            LocalAsistenciaRepository().saveAsistencias({Asistencia(newId(), newId(), newId(),
                                                                    QDateTime(QDate(2025, 3, 12), QTime(0, 0)),
                                                                    EstadoAsistencia::presente)});
            upload = std::make_unique<synctest::Pending<bool>>(SyncService::uploadLocalData());
            QVERIFY(SyncService::isSyncing());
        }
        // takeRequests drains the requests made during setup, so the kept case later sees only the
        // requests that run made.
        if (cloudDown)
            cloud.server().kill();
        else
            cloud.server().takeRequests();

        FirstLoadService service;
        QList<std::optional<QString>> calendars;
        // Every calendarNeeded emission is recorded in order, so the checks can read the last
        // school id the service asked a calendar for.
        connect(&service, &FirstLoadService::calendarNeeded, this,
                [&calendars](const std::optional<QString>& id) { calendars.append(id); });
        QCOMPARE(synctest::await(FirstLoadService::run(&service)), outcome);
        // The pending upload must finish before the stores are read, or its completion could land
        // after the checks.
        if (upload)
            QVERIFY(upload->wait());

        const QList<CentroTrabajo>& centros = stores.centros().centros();
        // The demo school is recognised by its clave, so demo must be true exactly when the
        // outcome is seeded.
        const bool demo = std::any_of(centros.cbegin(), centros.cend(), [](const CentroTrabajo& c) {
            return c.clave == DemoSeederService::demoClave;
        });
        QCOMPARE(demo, outcome == Outcome::seeded);
        QVERIFY(!calendars.isEmpty());
        switch (outcome) {
        case Outcome::kept:
            QCOMPARE(calendars, QList<std::optional<QString>>{kept});
            // In a kept run no REST read may reach the server. Any GET under /rest/v1/ fails the
            // row and prints the request line.
            for (const QString& line : cloud.server().takeRequests())
                QVERIFY2(!line.startsWith(QStringLiteral("GET /rest/v1/")), qPrintable(line));
            break;
        case Outcome::restored:
            // For restored, exactly the uploaded school and its one group come back, and the
            // school keeps the id it had before the wipe.
            QCOMPARE(centros.size(), 1);
            QCOMPARE(centros.first().id, propia.id);
            QCOMPARE(stores.grupos().grupos().size(), 1);
            // The calendar of the restored school, not the built-in one.
            QCOMPARE(calendars.last(), std::optional<QString>(propia.id));
            break;
        case Outcome::seeded:
            // For seeded, the demo seeder leaves one school with one group, and the last calendar
            // request names that school.
            QCOMPARE(centros.size(), 1);
            QCOMPARE(centros.first().nombre, QStringLiteral("Plan de Ayutla"));
            QCOMPARE(stores.grupos().grupos().size(), 1);
            QCOMPARE(calendars.last(), std::optional<QString>(centros.first().id));
            break;
        default:
            // Catches any Outcome value that the table does not cover.
            QFAIL("unexpected outcome");
        }
    }
};

QTEST_GUILESS_MAIN(TestFirstLoadService)
#include "tst_first_load_service.moc"
