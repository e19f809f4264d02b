/*
 * Tests the school, group, student and attendance stores on top of a StoreFixture that seeds
 * stored lists under each repository's storage key and can remove the host or make writes fail. A
 * NotificationLog attached to a store records the loading flag carried by each notification, so a
 * list such as {true, false} stands for one complete load. Each test gets a new fixture from
 * init() and drops it in cleanup(), so stored data and a broken host never carry over. The tests
 * cover the school store's deferred first load, errors reaching the caller, reloads after changes,
 * student order, scoped clears and the per-student attendance map.
 */
#include "fixtures/waits.h"
#include "store_fixture.h"

#include "providers/alumno_provider.h"
#include "providers/asistencia_provider.h"
#include "providers/centro_trabajo_provider.h"
#include "providers/grupo_provider.h"
#include "repositories/local_alumno_repository.h"
#include "repositories/local_asistencia_repository.h"
#include "repositories/local_centro_trabajo_repository.h"
#include "repositories/local_grupo_repository.h"

#include "plugins/preference_store/preference_store_client.h"

using plumaris::plugins::PreferenceStoreError;

namespace {
// One complete load: a notification with loading set, then one with it cleared.
const QList<bool> kOneLoad = {true, false};

// Builds a student in group g1 unless another group is given; the last field is fixed, so only
// surnames, given names and group vary between rows.
Alumno alumno(const QString& id, const QString& paterno, std::optional<QString> materno,
              const QString& nombres, const QString& grupo = QStringLiteral("g1")) {
    return Alumno(id, grupo, paterno, std::move(materno), nombres, QStringLiteral("Femenino"));
}

// Builds an attendance mark at the start of the given day, so every mark of one date has the same
// time.
Asistencia marca(const QString& id, const QString& alumnoId, QDate dia, EstadoAsistencia estado,
                 const QString& grupo = QStringLiteral("g1")) {
    return Asistencia(id, grupo, alumnoId, dia.startOfDay(), estado);
}
// A load whose repository fails: the error reaches the caller, the store
// notified the start only and stays loading.
template <class Store, class Load> void expectFailedLoad(Store& store, Load load) {
    // The log is attached only now, so it holds just this load's notifications and none from
    // earlier loads.
    NotificationLog log(store);
    QVERIFY_THROWS_EXCEPTION(PreferenceStoreError, load());
    QCOMPARE(log.loading, QList<bool>{true});
    QVERIFY(store.isLoading());
}
} // namespace

// Lets QList<Alumno> be used as a QTest data column in studentOrder_data().
Q_DECLARE_METATYPE(Alumno)

class TestRecordStores : public QObject {
    Q_OBJECT

private:
    // Recreated before every test function and every data row.
    std::unique_ptr<StoreFixture> f;

private slots:
    void init() { f = std::make_unique<StoreFixture>(); }
    void cleanup() { f.reset(); }

    // The store loads with no call from the test, and the load runs later from the event loop
    // rather than inside the constructor.
    void schoolStoreLoadsByItselfAfterConstruction() {
        f->store(
            LocalCentroTrabajoRepository::storageKey,
            QList<CentroTrabajo>{CentroTrabajo(QStringLiteral("c1"), QStringLiteral("Telesecundaria 12"))});
        CentroTrabajoProvider store;
        NotificationLog log(store); // connected after creation: still hears the first load
        // Still empty right after construction, which shows the first load has not run yet.
        QVERIFY(store.centros().isEmpty());
        // QTRY spins the event loop until the deferred load has notified both start and end.
        QTRY_COMPARE_WITH_TIMEOUT(log.loading, kOneLoad, waits::kMs);
        QCOMPARE(store.centros().size(), 1);
        QCOMPARE(store.centros().first().nombre, QStringLiteral("Telesecundaria 12"));
    }

    // With the host removed, the self-started first load fails with nothing to throw to, so only
    // the log line shows it.
    void schoolStoreFirstLoadFailureStaysInsideTheLoop() {
        f->removeHost();
        CentroTrabajoProvider store;
        NotificationLog log(store);
        QTRY_COMPARE_WITH_TIMEOUT(log.loading, QList<bool>{true}, waits::kMs);
        // Gives any late notification one more pass of the event loop before the flag is checked.
        QCoreApplication::processEvents();
        QVERIFY(store.isLoading()); // the second notification never came
        QVERIFY(f->logText().contains(QStringLiteral("[ERROR] Error al cargar las escuelas")));
    }

    void failedLoadLeavesLoadingSetAndReachesTheCaller_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("schools") << 0;
        QTest::newRow("groups") << 1;
        QTest::newRow("all groups") << 2;
        QTest::newRow("students") << 3;
        QTest::newRow("attendance") << 4;
    }

    // The stores are built while the host still exists, and the school store's own load is drained
    // before the host is removed, so the only failure seen is the explicit load.
    void failedLoadLeavesLoadingSetAndReachesTheCaller() {
        QFETCH(int, which);
        CentroTrabajoProvider centros;
        GrupoProvider grupos;
        AlumnoProvider alumnos;
        AsistenciaProvider asistencias;
        QCoreApplication::processEvents(); // the school store's own first load
        f->removeHost();
        switch (which) {
        case 0:
            expectFailedLoad(centros, [&] { centros.loadCentros(); });
            break;
        case 1:
            expectFailedLoad(grupos, [&] { grupos.loadGrupos(QStringLiteral("c1")); });
            break;
        case 2:
            expectFailedLoad(grupos, [&] { grupos.loadAllGrupos(); });
            break;
        case 3:
            expectFailedLoad(alumnos, [&] { alumnos.loadAlumnos(QStringLiteral("g1")); });
            break;
        default:
            // Row 4, attendance for group g1 in March 2026.
            expectFailedLoad(asistencias,
                             [&] { asistencias.loadAsistencias(QStringLiteral("g1"), 2026, 3); });
        }
    }

    // Writes are broken only after the school store's first load, so that load cannot fail and add
    // to the logs.
    void failedWriteIsFollowedByNoReload() {
        CentroTrabajoProvider centros;
        AlumnoProvider alumnos;
        QCoreApplication::processEvents();
        f->breakWrites();
        NotificationLog centrosLog(centros);
        NotificationLog alumnosLog(alumnos);
        QVERIFY_THROWS_EXCEPTION(PreferenceStoreError, centros.addCentro(CentroTrabajo(
                                                           QStringLiteral("c9"), QStringLiteral("Nueva"))));
        QVERIFY_THROWS_EXCEPTION(PreferenceStoreError,
                                 alumnos.addAlumno(alumno(QStringLiteral("a1"), QStringLiteral("Ruiz"),
                                                          std::nullopt, QStringLiteral("Ana"))));
        // A failed write sends no notification at all, not even the start of a reload.
        QVERIFY(centrosLog.loading.isEmpty());
        QVERIFY(alumnosLog.loading.isEmpty());
        // The new school is not added locally when its write fails.
        QVERIFY(centros.centros().isEmpty());
    }

    void changesReloadTheirScope() {
        CentroTrabajoProvider centros;
        QCoreApplication::processEvents();
        NotificationLog log(centros);
        centros.addCentro(CentroTrabajo(QStringLiteral("c1"), QStringLiteral("Uno")));
        centros.addCentro(CentroTrabajo(QStringLiteral("c2"), QStringLiteral("Dos")));
        centros.deleteCentro(QStringLiteral("c1"));
        // Each of the three changes reloads the list once, giving three true/false pairs.
        QCOMPARE(log.loading, (QList<bool>{true, false, true, false, true, false}));
        QCOMPARE(centros.centros().size(), 1);
        QCOMPARE(centros.centros().first().id, QStringLiteral("c2"));

        // This store was never loaded; each addGrupo reloads only the school of the group just
        // added.
        GrupoProvider grupos;
        const Grupo a(QStringLiteral("g1"), QStringLiteral("c2"), QStringLiteral("1º"), QStringLiteral("A"),
                      QStringLiteral("2025-2026"));
        grupos.addGrupo(a);
        grupos.addGrupo(Grupo(QStringLiteral("g2"), QStringLiteral("c3"), QStringLiteral("2º"),
                              QStringLiteral("B"), QStringLiteral("2025-2026")));
        // After adding g2 (school c3) the list holds c3's groups only, so g1 from c2 is gone from
        // it.
        QCOMPARE(grupos.grupos().size(), 1); // the school of the last change
        QCOMPARE(grupos.grupos().first().id, QStringLiteral("g2"));
        // Loading all groups both returns them and replaces the store's list, as the next
        // comparison shows.
        const QList<Grupo> all = grupos.loadAllGrupos();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all, grupos.grupos());
    }

    void studentOrder_data() {
        QTest::addColumn<QList<Alumno>>("stored");
        QTest::addColumn<QStringList>("order");
        // Ids give the expected order: Zamora comes before both spellings of Álvarez, and the two
        // Álvarez rows tie on surname, so the one without a second surname comes first.
        QTest::newRow("accented letters after z")
            << QList<Alumno>{alumno(QStringLiteral("3"), QStringLiteral("Álvarez"), QStringLiteral("Soto"),
                                    QStringLiteral("Eva")),
                             alumno(QStringLiteral("2"), QStringLiteral("álvarez"), std::nullopt,
                                    QStringLiteral("Eva")),
                             alumno(QStringLiteral("1"), QStringLiteral("Zamora"), std::nullopt,
                                    QStringLiteral("Eva"))}
            << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        QTest::newRow("missing second surname first")
            << QList<Alumno>{alumno(QStringLiteral("2"), QStringLiteral("Pérez"), QStringLiteral("Ávila"),
                                    QStringLiteral("Ana")),
                             alumno(QStringLiteral("1"), QStringLiteral("Pérez"), std::nullopt,
                                    QStringLiteral("Ana"))}
            << QStringList{QStringLiteral("1"), QStringLiteral("2")};
        // LÓPEZ/ruiz and lópez/Ruiz tie once case is ignored, so given names decide: Ana before
        // beto; Gómez comes first on the first surname.
        QTest::newRow("case ignored, then given names")
            << QList<Alumno>{alumno(QStringLiteral("3"), QStringLiteral("LÓPEZ"), QStringLiteral("ruiz"),
                                    QStringLiteral("beto")),
                             alumno(QStringLiteral("2"), QStringLiteral("lópez"), QStringLiteral("Ruiz"),
                                    QStringLiteral("Ana")),
                             alumno(QStringLiteral("1"), QStringLiteral("Gómez"), QStringLiteral("Zúñiga"),
                                    QStringLiteral("Zoe"))}
            << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    }

    void studentOrder() {
        QFETCH(QList<Alumno>, stored);
        QFETCH(QStringList, order);
        // A g2 student whose name would sort first is added, so the check also proves that loading
        // g1 leaves out other groups.
        QList<Alumno> withOther = stored;
        withOther.append(alumno(QStringLiteral("x"), QStringLiteral("Aaa"), std::nullopt,
                                QStringLiteral("Otro"), QStringLiteral("g2")));
        f->store(LocalAlumnoRepository::storageKey, withOther);
        AlumnoProvider store;
        NotificationLog log(store);
        store.loadAlumnos(QStringLiteral("g1"));
        QCOMPARE(log.loading, kOneLoad);
        QStringList ids;
        for (const Alumno& a : store.alumnos())
            ids.append(a.id);
        QCOMPARE(ids, order);
    }

    void bulkDeleteClearsOnlyTheLoadedScope_data() {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("the loaded one") << "p1" << true;
        QTest::newRow("another one") << "p2" << false;
    }

    // Groups of school p1 and students of group g1 are loaded before the logs attach; deleting
    // p1/g1 hits the loaded scope and deleting p2/g2 does not.
    void bulkDeleteClearsOnlyTheLoadedScope() {
        QFETCH(QString, deleted);
        QFETCH(bool, cleared);
        const QString ciclo = QStringLiteral("2025-2026");
        f->store(LocalGrupoRepository::storageKey,
                 QList<Grupo>{Grupo(QStringLiteral("g1"), QStringLiteral("p1"), QStringLiteral("1º"),
                                    QStringLiteral("A"), ciclo),
                              Grupo(QStringLiteral("g2"), QStringLiteral("p2"), QStringLiteral("1º"),
                                    QStringLiteral("B"), ciclo)});
        f->store(LocalAlumnoRepository::storageKey,
                 QList<Alumno>{alumno(QStringLiteral("a1"), QStringLiteral("Ruiz"), std::nullopt,
                                      QStringLiteral("Ana"), QStringLiteral("g1")),
                               alumno(QStringLiteral("a2"), QStringLiteral("Soto"), std::nullopt,
                                      QStringLiteral("Leo"), QStringLiteral("g2"))});
        GrupoProvider grupos;
        AlumnoProvider alumnos;
        grupos.loadGrupos(QStringLiteral("p1"));
        alumnos.loadAlumnos(QStringLiteral("g1"));
        NotificationLog gruposLog(grupos);
        NotificationLog alumnosLog(alumnos);

        grupos.deleteGruposPorEscuela(deleted);
        // The student deletion follows the group row: g1 for p1, g2 for p2.
        alumnos.deleteAlumnosPorGrupo(deleted == QLatin1String("p1") ? QStringLiteral("g1")
                                                                     : QStringLiteral("g2"));

        QCOMPARE(grupos.grupos().isEmpty(), cleared);
        QCOMPARE(alumnos.alumnos().isEmpty(), cleared);
        // A clear notifies once and leaves the loading flag alone.
        const QList<bool> expected = cleared ? QList<bool>{false} : QList<bool>{};
        QCOMPARE(gruposLog.loading, expected);
        QCOMPARE(alumnosLog.loading, expected);
        // Stored either way.
        grupos.loadAllGrupos();
        // One group is left in storage in both rows, so the bulk delete reaches storage even when
        // the loaded list is untouched.
        QCOMPARE(grupos.grupos().size(), 1);
    }

    // March holds m1, m2 and m3; m4 falls in April and February holds none, so the first load
    // gives an empty map.
    void attendanceMap() {
        const QDate dia5(2026, 3, 5);
        f->store(LocalAsistenciaRepository::storageKey,
                 QList<Asistencia>{
                     marca(QStringLiteral("m1"), QStringLiteral("a1"), dia5, EstadoAsistencia::falta),
                     marca(QStringLiteral("m2"), QStringLiteral("a1"), dia5, EstadoAsistencia::retardo),
                     marca(QStringLiteral("m3"), QStringLiteral("a2"), dia5.addDays(1),
                           EstadoAsistencia::presente),
                     marca(QStringLiteral("m4"), QStringLiteral("a1"), QDate(2026, 4, 1),
                           EstadoAsistencia::falta)});
        AsistenciaProvider store;
        store.loadAsistencias(QStringLiteral("g1"), 2026, 2);
        QVERIFY(store.getMapaAsistencias().isEmpty());

        store.loadAsistencias(QStringLiteral("g1"), 2026, 3);
        const MapaAsistencias mapa = store.getMapaAsistencias();
        // Keyed by student id, then by day of month: a1 has day 5, a2 has day 6.
        QCOMPARE(mapa.size(), 2);
        // m1 and m2 share a1's day 5, so only one entry stays.
        QCOMPARE(mapa[QStringLiteral("a1")].size(), 1);
        QCOMPARE(mapa[QStringLiteral("a1")][5].id, QStringLiteral("m2")); // later in the list wins
        QCOMPARE(mapa[QStringLiteral("a2")][6].id, QStringLiteral("m3"));
    }

    // Saving m1 with a new state and a new m2 for March reloads that month once; m1 keeps its
    // first place and m2 follows it.
    void savingChangesReloadsTheMonth() {
        const QDate dia(2026, 3, 5);
        f->store(LocalAsistenciaRepository::storageKey,
                 QList<Asistencia>{
                     marca(QStringLiteral("m1"), QStringLiteral("a1"), dia, EstadoAsistencia::presente)});
        AsistenciaProvider store;
        store.loadAsistencias(QStringLiteral("g1"), 2026, 3);
        NotificationLog log(store);
        store.saveAsistenciasChanges(
            {marca(QStringLiteral("m1"), QStringLiteral("a1"), dia, EstadoAsistencia::falta),
             marca(QStringLiteral("m2"), QStringLiteral("a2"), dia, EstadoAsistencia::justificado)},
            QStringLiteral("g1"), 2026, 3);
        QCOMPARE(log.loading, kOneLoad);
        QCOMPARE(store.asistencias().size(), 2);
        QVERIFY(store.asistencias()[0].estado == EstadoAsistencia::falta);
        QCOMPARE(store.asistencias()[1].id, QStringLiteral("m2"));

        // A range look-up leaves the store alone.
        const QList<Asistencia> rango = store.getAsistenciasPorRango(
            QStringLiteral("g1"), QDateTime(dia, QTime(18, 0)), QDateTime(dia, QTime(0, 0)));
        QCOMPARE(rango.size(), 2);
        QCOMPARE(log.loading, kOneLoad);
    }
};

// Runs without a GUI application object; the stores need only the core event loop.
QTEST_GUILESS_MAIN(TestRecordStores)
#include "tst_record_stores.moc"
