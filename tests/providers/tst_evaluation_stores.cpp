/*
 * Tests the trait, activity and grade providers against the real preference store from
 * StoreFixture, each test with a new fixture. NotificationLog records isLoading() at each
 * changed(). One load reads {true, false}, and each later change adds one false. Traits are stored
 * per group and get ten defaults, two per formative field, when the group has none at all. Deleted
 * traits and activities stay stored, marked deleted. Unreadable stored text makes loads and
 * changes throw RepositoryError, and the stored text is left as it was.
 */
#include "store_fixture.h"

#include "providers/calificacion_provider.h"
#include "providers/campos_formativos.h"
#include "providers/evidencia_provider.h"
#include "providers/rasgo_evaluacion_provider.h"
#include "repositories/local_calificacion_repository.h"
#include "repositories/local_evidencia_repository.h"
#include "repositories/local_rasgo_evaluacion_repository.h"
#include "repositories/repository_error.h"

#include <cmath>

namespace {
// The loading flag of one load: true at the first changed(), false at the second.
const QList<bool> kOneLoad = {true, false};
const QString kGrupo = QStringLiteral("g1");
// Traits are kept per group, under the prefix followed by the group id.
const QString kRasgosKey = LocalRasgoEvaluacionRepository::keyPrefix + kGrupo;

// Every activity here belongs to trait r1 and group g1, in trimester 1 unless told otherwise.
Evidencia evidencia(const QString& id, int trimestre = 1) {
    return Evidencia(id, QStringLiteral("r1"), kGrupo, trimestre, QStringLiteral("Actividad ") + id,
                     std::nullopt, QDateTime(QDate(2026, 3, 5), QTime(8, 0)));
}
} // namespace

class TestEvaluationStores : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<StoreFixture> f;

private slots:
    void init() { f = std::make_unique<StoreFixture>(); }
    void cleanup() { f.reset(); }

    // defaultTraits relies on this order to place the defaults: index i belongs to field i/2.
    void formativeFields() {
        QCOMPARE(camposFormativos(),
                 (QStringList{QStringLiteral("Lenguajes"), QStringLiteral("Saberes y Pensamiento Científico"),
                              QStringLiteral("Ética, Naturaleza y Sociedades"),
                              QStringLiteral("De lo Humano y lo Comunitario"), QStringLiteral("Inglés")}));
    }

    // A single trait with deletedAt set still counts as a stored list, so no defaults are added to
    // it.
    void defaultTraits_data() {
        QTest::addColumn<QString>("stored"); // null: no key
        QTest::addColumn<bool>("defaults");
        QTest::newRow("no key") << QString() << true;
        QTest::newRow("empty list") << "[]" << true;
        QTest::newRow("all deleted")
            << R"([{"id":"r1","grupoId":"g1","campoFormativo":"Lenguajes","nombre":"Examen","porcentaje":100,"deletedAt":"2025-01-10T08:00:00.000"}])"
            << false;
    }

    void defaultTraits() {
        QFETCH(QString, stored);
        QFETCH(bool, defaults);
        if (!stored.isNull())
            f->prefs().setString(kRasgosKey, stored);
        RasgoEvaluacionProvider store;
        NotificationLog log(store);
        store.loadRasgos(kGrupo);
        QCOMPARE(log.loading, kOneLoad);
        // The deleted trait is in allRasgos() but not in rasgos(), and deleted traits add no
        // points, so the sum is 0.
        if (!defaults) {
            QCOMPARE(store.allRasgos().size(), 1);
            QVERIFY(store.rasgos().isEmpty());
            QCOMPARE(store.sumPuntosCampo(QStringLiteral("Lenguajes")), 0);
            return;
        }
        // Defaults are written at once: 10 entries at 50 points each. For example, i = 5 gives
        // field 2 ("Ética, Naturaleza y Sociedades") with the odd-index name "Proyectos y Tareas".
        // Each field then sums to 100, and a field outside the list sums to 0.
        const auto json = f->stored(kRasgosKey);
        QCOMPARE(json.size(), size_t(10));
        for (size_t i = 0; i < 10; ++i) {
            const QString campo = camposFormativos()[qsizetype(i / 2)];
            QCOMPARE(QString::fromStdString(json[i]["campoFormativo"].get<std::string>()), campo);
            QCOMPARE(QString::fromStdString(json[i]["nombre"].get<std::string>()),
                     i % 2 == 0 ? QStringLiteral("Conocimientos Evaluados (Examen)")
                                : QStringLiteral("Proyectos y Tareas"));
            QCOMPARE(json[i]["porcentaje"].get<int>(), 50);
            QVERIFY(json[i]["deletedAt"].is_null());
            QCOMPARE(QString::fromStdString(json[i]["id"].get<std::string>()),
                     store.allRasgos()[qsizetype(i)].id);
        }
        for (const QString& campo : camposFormativos())
            QCOMPARE(store.sumPuntosCampo(campo), 100);
        QCOMPARE(store.sumPuntosCampo(QStringLiteral("Artes")), 0);
    }

    // Deleting one default emits one changed() with loading false. The trait only gets deletedAt,
    // so Lenguajes drops to 50 while storage still holds 10 traits.
    void deletingADefaultTraitKeepsItStored() {
        RasgoEvaluacionProvider store;
        store.loadRasgos(kGrupo);
        const RasgoEvaluacion examen = store.getRasgosPorCampo(QStringLiteral("Lenguajes")).first();
        NotificationLog log(store);
        store.deleteRasgo(examen);
        QCOMPARE(log.loading, QList<bool>{false});
        QCOMPARE(store.sumPuntosCampo(QStringLiteral("Lenguajes")), 50);
        QCOMPARE(store.rasgos().size(), 9);
        QCOMPARE(store.allRasgos().size(), 10);
        QVERIFY(store.allRasgos().first().deletedAt.has_value());

        // The stored list is not empty, even though one trait is deleted, so a new load adds no
        // defaults.
        RasgoEvaluacionProvider again;
        again.loadRasgos(kGrupo); // no new defaults
        QCOMPARE(again.allRasgos().size(), 10);
        QCOMPARE(again.allRasgos().first().id, examen.id);
        QVERIFY(again.allRasgos().first().deletedAt.has_value());
        QCOMPARE(again.rasgos().size(), 9);
    }

    void addingAndUpdatingTraits() {
        RasgoEvaluacionProvider store;
        store.loadRasgos(kGrupo);
        // Inglés had two defaults of 50, so adding 20 gives 120. Lowering it to 10 below gives 110
        // after a reload, with 11 live traits.
        store.addRasgo(kGrupo, QStringLiteral("Inglés"), QStringLiteral("Oral"), 20);
        QCOMPARE(store.sumPuntosCampo(QStringLiteral("Inglés")), 120);
        const RasgoEvaluacion oral = store.rasgos().last();
        QCOMPARE(oral.nombre, QStringLiteral("Oral"));
        store.updateRasgo(oral.copyWith(QStringLiteral("Expresión oral"), 10));
        RasgoEvaluacionProvider again;
        again.loadRasgos(kGrupo);
        QCOMPARE(again.rasgos().size(), 11);
        QCOMPARE(again.rasgos().last().nombre, QStringLiteral("Expresión oral"));
        QCOMPARE(again.sumPuntosCampo(QStringLiteral("Inglés")), 110);
    }

    // An unreadable stored list: the load fails and stays loading, a change
    // fails before the store is touched, and the text stays as it was.
    void unreadableListsReachTheCaller_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty text") << "";
        QTest::newRow("not JSON") << "{roto";
        QTest::newRow("one bad element") << R"([{"id":"x"}])";
    }

    // The same bad text goes under all three keys, so each provider meets it on its first read.
    void unreadableListsReachTheCaller() {
        QFETCH(QString, text);
        for (const QString& key :
             {kRasgosKey, LocalEvidenciaRepository::storageKey, LocalCalificacionRepository::storageKey})
            f->prefs().setString(key, text);

        RasgoEvaluacionProvider rasgos;
        EvidenciaProvider evidencias;
        CalificacionProvider calificaciones;
        NotificationLog rasgosLog(rasgos);
        NotificationLog evidenciasLog(evidencias);
        NotificationLog calificacionesLog(calificaciones);

        // Each load throws after its first changed(), so the loading flag stays true.
        QVERIFY_THROWS_EXCEPTION(RepositoryError, rasgos.loadRasgos(kGrupo));
        QVERIFY_THROWS_EXCEPTION(RepositoryError, evidencias.loadEvidencias(kGrupo, 1));
        QVERIFY_THROWS_EXCEPTION(RepositoryError, calificaciones.loadCalificaciones({QStringLiteral("e1")}));
        QCOMPARE(rasgosLog.loading, QList<bool>{true});
        QCOMPARE(evidenciasLog.loading, QList<bool>{true});
        QCOMPARE(calificacionesLog.loading, QList<bool>{true});
        QVERIFY(rasgos.isLoading() && evidencias.isLoading() && calificaciones.isLoading());

        // Changes throw before any changed() or edit: the logs stay at one entry and the lists
        // stay empty.
        QVERIFY_THROWS_EXCEPTION(RepositoryError, rasgos.addRasgo(kGrupo, QStringLiteral("Lenguajes"),
                                                                  QStringLiteral("Lectura"), 10));
        QVERIFY_THROWS_EXCEPTION(RepositoryError,
                                 evidencias.addEvidencia(QDateTime(QDate(2026, 3, 5), QTime()), kGrupo,
                                                         QStringLiteral("Mapa"), QStringLiteral("r1"), 1));
        QVERIFY_THROWS_EXCEPTION(RepositoryError,
                                 evidencias.deleteEvidencia(evidencia(QStringLiteral("e1"))));
        QVERIFY_THROWS_EXCEPTION(
            RepositoryError, calificaciones.setCalificacion(QStringLiteral("a1"), QStringLiteral("e1"), 9.0));
        QVERIFY(rasgos.allRasgos().isEmpty());
        QVERIFY(evidencias.evidencias().isEmpty());
        QVERIFY(calificaciones.calificaciones().isEmpty());
        QCOMPARE(rasgosLog.loading.size(), 1);
        QCOMPARE(evidenciasLog.loading.size(), 1);
        QCOMPARE(calificacionesLog.loading.size(), 1);

        // The reread text equals what was written, so no failed call rewrote the stored lists.
        Platform::reset(); // what is on disk
        for (const QString& key :
             {kRasgosKey, LocalEvidenciaRepository::storageKey, LocalCalificacionRepository::storageKey})
            QCOMPARE(f->prefs().getString(key), std::optional(text));
    }

    void activities() {
        f->store(LocalEvidenciaRepository::storageKey,
                 QList<Evidencia>{evidencia(QStringLiteral("e1")), evidencia(QStringLiteral("e2"), 2),
                                  evidencia(QStringLiteral("e3"))});
        EvidenciaProvider store;
        NotificationLog log(store);
        // Three stored activities, one of them (e2) in trimester 2, so loading trimester 1 yields
        // 2.
        store.loadEvidencias(kGrupo, 1);
        QCOMPARE(log.loading, kOneLoad);
        QCOMPARE(store.evidencias().size(), 2);

        // The new activity is appended to the live list, with no description and not deleted.
        const Evidencia nueva = store.addEvidencia(QDateTime(QDate(2026, 3, 6), QTime(0, 0)), kGrupo,
                                                   QStringLiteral("Mapa mental"), QStringLiteral("r2"), 1);
        QCOMPARE(store.evidencias().last(), nueva);
        QVERIFY(!nueva.descripcion && !nueva.isDeleted);
        QCOMPARE(nueva.rasgoId, QStringLiteral("r2"));

        store.updateEvidencia(nueva.copyWith(std::nullopt, QStringLiteral("Mapa conceptual")));
        QCOMPARE(store.evidencias().last().nombre, QStringLiteral("Mapa conceptual"));

        // Deleting e1 leaves e3 and the new activity in the live list. Storage keeps all 4 (e1,
        // e2, e3, new), with e1 marked deleted.
        store.deleteEvidencia(store.evidencias().first());
        QCOMPARE(store.evidencias().size(), 2); // gone at once
        QCOMPARE(store.evidencias().first().id, QStringLiteral("e3"));
        const auto json = f->stored(LocalEvidenciaRepository::storageKey);
        QCOMPARE(json.size(), size_t(4));
        QCOMPARE(json[0]["isDeleted"].get<bool>(), true); // still stored
        QCOMPARE(QString::fromStdString(json[3]["nombre"].get<std::string>()),
                 QStringLiteral("Mapa conceptual"));
        // One load (true, false) and then three changes (add, update, delete), one false each.
        QCOMPARE(log.loading, (QList<bool>{true, false, false, false, false}));
    }

    void grades() {
        // For activity e1, students a1, a2 and a3 have 7, 8 and 10, so the average is 25/3.
        // Activity e9 is stored but is not loaded below.
        f->store(LocalCalificacionRepository::storageKey,
                 QList<Calificacion>{
                     Calificacion(QStringLiteral("c1"), QStringLiteral("e1"), QStringLiteral("a1"), 7),
                     Calificacion(QStringLiteral("c2"), QStringLiteral("e2"), QStringLiteral("a1"), 5),
                     Calificacion(QStringLiteral("c3"), QStringLiteral("e1"), QStringLiteral("a2"), 8,
                                  QStringLiteral("entregó tarde")),
                     Calificacion(QStringLiteral("c4"), QStringLiteral("e1"), QStringLiteral("a3"), 10),
                     Calificacion(QStringLiteral("c5"), QStringLiteral("e9"), QStringLiteral("a1"), 6)});
        CalificacionProvider store;
        NotificationLog log(store);
        store.loadCalificaciones({QStringLiteral("e1"), QStringLiteral("e2"), QStringLiteral("e3")});
        QCOMPARE(log.loading, kOneLoad);

        // The average is a double, so it is compared within a tolerance.
        QVERIFY(std::abs(*store.getPromedioEvidencia(QStringLiteral("e1")) - 25.0 / 3.0) < 1e-12);
        QVERIFY(!store.getPromedioEvidencia(QStringLiteral("e3")));
        QVERIFY(!store.getCalificacion(QStringLiteral("e9"), QStringLiteral("a1"))); // not asked for

        // Keeps the id, drops the remark.
        store.setCalificacion(QStringLiteral("a2"), QStringLiteral("e1"), 9);
        // Grading a2 on e1 again rewrites entry c3 in place, same id and no remark, and the value
        // is written as a double (9.0).
        const auto json = f->stored(LocalCalificacionRepository::storageKey);
        QCOMPARE(json.size(), size_t(5));
        QCOMPARE(QString::fromStdString(json[2]["id"].get<std::string>()), QStringLiteral("c3"));
        QVERIFY(json[2]["observacion"].is_null());
        QCOMPARE(json[2]["valor"].dump(), std::string("9.0"));

        // A new grade gets a new id and its activity's table.
        store.setCalificacion(QStringLiteral("a1"), QStringLiteral("e3"), 8.5);
        // e3 had no grade, so the new one gets a fresh id and is appended, giving 6 stored.
        const std::optional<Calificacion> nueva =
            store.getCalificacion(QStringLiteral("e3"), QStringLiteral("a1"));
        QVERIFY(nueva && !nueva->id.isEmpty());
        QCOMPARE(f->stored(LocalCalificacionRepository::storageKey).size(), size_t(6));
        // The load and then one false per setCalificacion.
        QCOMPARE(log.loading, (QList<bool>{true, false, false, false}));

        // Loaded grades come grouped by activity in the order asked: e1 (c1, c3, c4), then e2
        // (c2), then e3 (the new one).
        QStringList order;
        for (const Calificacion& c : store.getAllLoadedCalificaciones())
            order.append(c.id);
        QCOMPARE(order, (QStringList{QStringLiteral("c1"), QStringLiteral("c3"), QStringLiteral("c4"),
                                     QStringLiteral("c2"), nueva->id}));
    }
};

// Runs the test object under a non-GUI application. The moc include below is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_GUILESS_MAIN(TestEvaluationStores)
#include "tst_evaluation_stores.moc"
