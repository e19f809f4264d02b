/*
 * Checks that the RecordKeys table matches what the app stores and that it drives both sync orders
 * and both wipes. writeOneOfEach puts one record of each kind in the store through the
 * repositories. The tests then compare the stored keys with the table's rows. They also reduce a
 * local cloud server's request log to one entry per table with tableRequests and compare that with
 * what expectedRequests derives from the table. Finally they store single keys and see which wipe
 * removes them. Every test builds its own PreferenceFixture, and SyncService is reset before and
 * after each test.
 */
#include "fixtures/log_capture.h"
#include "fixtures/preference_fixture.h"
#include "fixtures/sync/local_cloud_fixture.h"
#include "fixtures/sync/stderr_capture.h"

#include "repositories/local_alumno_repository.h"
#include "repositories/local_asistencia_repository.h"
#include "repositories/local_calendario_repository.h"
#include "repositories/local_calificacion_repository.h"
#include "repositories/local_centro_trabajo_repository.h"
#include "repositories/local_evidencia_repository.h"
#include "repositories/local_grupo_repository.h"
#include "repositories/local_rasgo_evaluacion_repository.h"
#include "repositories/record_keys.h"
#include "services/demo_seeder_service.h"
#include "services/preferences_service.h"
#include "services/sync_service.h"

#include <QtTest>

#include <algorithm>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using RecordKeys::RecordKey;
using synctest::await;

namespace {

// One record of every kind through its repository, the traits of two
// groups: what a teacher's first day leaves in the store.
void writeOneOfEach() {
    // One day serves as the mark's date, the activity's creation time and the calendar's last two
    // dates.
    const QDateTime day = QDate(2025, 9, 1).startOfDay();
    LocalCentroTrabajoRepository().addCentro(
        CentroTrabajo(QStringLiteral("c1"), QStringLiteral("Benito Juárez")));
    LocalGrupoRepository().addGrupo(Grupo(QStringLiteral("g1"), QStringLiteral("c1"), QStringLiteral("1º"),
                                          QStringLiteral("A"), QStringLiteral("2025-2026")));
    LocalAlumnoRepository().addAlumno(Alumno(QStringLiteral("a1"), QStringLiteral("g1"),
                                             QStringLiteral("Ruiz"), std::nullopt, QStringLiteral("Ana"),
                                             QStringLiteral("Femenino")));
    LocalAsistenciaRepository().saveAsistencias({Asistencia(
        QStringLiteral("m1"), QStringLiteral("g1"), QStringLiteral("a1"), day, EstadoAsistencia::falta)});
    // One repository object saves traits for g1 and for g2, so the per-group rows end up under two
    // keys; that is why the upload check passes groups = 2.
    LocalRasgoEvaluacionRepository rasgos;
    rasgos.saveRasgo(RasgoEvaluacion(QStringLiteral("r1"), QStringLiteral("g1"), QStringLiteral("Lenguajes"),
                                     QStringLiteral("Lectura"), 100));
    rasgos.saveRasgo(RasgoEvaluacion(QStringLiteral("r2"), QStringLiteral("g2"), QStringLiteral("Lenguajes"),
                                     QStringLiteral("Escritura"), 100));
    // Each record points at ids stored above: activity e1 at trait r1 and group g1, and grade k1
    // at e1 and student a1. So every child has its parent in the store when the upload runs.
    LocalEvidenciaRepository().saveEvidencia(Evidencia(QStringLiteral("e1"), QStringLiteral("r1"),
                                                       QStringLiteral("g1"), 1, QStringLiteral("Cuento"),
                                                       std::nullopt, day));
    LocalCalificacionRepository().saveCalificacion(
        Calificacion(QStringLiteral("k1"), QStringLiteral("e1"), QStringLiteral("a1"), 9.0));
    LocalCalendarioRepository().saveCalendario(CalendarioEscolar(
        QStringLiteral("cal1"), QStringLiteral("2025-2026"), QDate(2025, 8, 28).startOfDay(),
        QDate(2025, 11, 30).startOfDay(), QDate(2025, 12, 1).startOfDay(), QDate(2026, 3, 31).startOfDay(),
        QDate(2026, 4, 1).startOfDay(), QDate(2026, 7, 15).startOfDay(), day, day, QStringLiteral("c1")));
}

// All stored keys, sorted, so the key reported by a failing check does not depend on the store's
// own order.
QStringList storedKeys() {
    QStringList keys = Platform::preferences().getKeys();
    keys.sort();
    return keys;
}

// Parses the key's text as a JSON array and collects each element's "id". An absent key reads as
// empty text, which Json::parse rejects by throwing, and an element without "id" makes at() throw,
// so callers pass only existing record keys.
QStringList idsUnder(const QString& key) {
    QStringList ids;
    const QString text = Platform::preferences().getString(key).value_or(QString());
    for (const Json& row : Json::parse(text.toStdString()))
        ids.append(QString::fromStdString(row.at("id").get<std::string>()));
    return ids;
}

// Each record key with the ids it holds.
QMap<QString, QStringList> recordLists() {
    QMap<QString, QStringList> lists;
    // Only keys the table claims are parsed, since settings and other keys need not hold a JSON
    // list of records.
    for (const QString& key : Platform::preferences().getKeys()) {
        if (RecordKeys::isRecordKey(key))
            lists.insert(key, idsUnder(key));
    }
    return lists;
}

// "POST /rest/v1/grupos 201" -> "POST grupos"; the pages of one table,
// read one after the other, count once.
QStringList tableRequests(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() < 2 || !parts[1].startsWith(QLatin1String("/rest/v1/")))
            continue;
        // mid(9) drops the nine characters of "/rest/v1/", so "/rest/v1/grupos" becomes "grupos";
        // the status code in parts[2] is ignored.
        const QString request = parts[0] + QLatin1Char(' ') + parts[1].mid(9);
        // Only a GET equal to the previous entry is merged. Every POST is kept, so the two trait
        // uploads appear as two "POST rasgos_evaluacion", and a table read again after another
        // table counts again.
        if (parts[0] != QLatin1String("GET") || out.isEmpty() || out.last() != request)
            out.append(request);
    }
    return out;
}

// The requests the table's orders call for, with `groups` keys for a
// list kept per group.
QStringList expectedRequests(const std::vector<RecordKey>& order, const QString& method, int groups) {
    QStringList out;
    for (const RecordKey& row : order) {
        // Only per-group rows under POST repeat, once per group key; a GET reads a per-group table
        // once. With groups = 2 the trait row gives two POSTs but a single GET.
        for (int i = 0; i < (row.isPerGroup() && method == QLatin1String("POST") ? groups : 1); ++i)
            out.append(method + QLatin1Char(' ') + row.cloudTable);
    }
    return out;
}

} // namespace

class TestRecordKeys : public QObject {
    Q_OBJECT

private slots:
    // Reset on both sides so one test's sync state neither leaks into the next nor depends on the
    // previous test.
    void init() { SyncService::resetForTesting(); }
    void cleanup() { SyncService::resetForTesting(); }

    // Every key the record is written under (by the repositories and by the
    // demo school) has a row, and every row is written by someone: a key
    // without a row would be neither uploaded nor wiped at sign-out.
    void everyWrittenKeyHasARow() {
        PreferenceFixture prefs;
        writeOneOfEach();
        // The demo seeder writes keys through its own code, so its keys are checked against the
        // table too.
        QVERIFY(DemoSeederService::seedDemoSchool());
        const QStringList keys = storedKeys();
        // Any key outside the table fails, with the key itself as the message.
        for (const QString& key : keys)
            QVERIFY2(RecordKeys::isRecordKey(key), qPrintable(key));
        for (const RecordKey& row : RecordKeys::records) {
            // A row counts as written when at least one stored key matches it; "<grupo>" only
            // fills the group part of a per-group key in the failure message.
            const bool written =
                std::any_of(keys.begin(), keys.end(), [&row](const QString& k) { return row.holds(k); });
            QVERIFY2(written, qPrintable(row.keyOf(QStringLiteral("<grupo>"))));
        }
    }

    // Both orders, pinned: the upload sends a row's parents first; the
    // download reads the calendars after the lists it replaces whole and
    // the traits last. Every key comes back under its own name.
    void uploadAndDownloadFollowTheTable() {
        PreferenceFixture prefs;
        LogCapture log;
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        // Sign-up must succeed before syncing; its return value is only checked for being
        // non-empty.
        QVERIFY(!cloud.signUpTeacher().isEmpty());
        writeOneOfEach();
        // The ids under each record key before the upload, compared with what the download brings
        // back.
        const QMap<QString, QStringList> before = recordLists();
        // Drains the requests made so far, such as the sign-up, so only the upload's requests are
        // counted next.
        cloud.server().takeRequests();

        // Captures standard error across the upload and the download; it is restored once the
        // download ends.
        StderrCapture console;
        QVERIFY(await(SyncService::uploadLocalData()));
        const QStringList uploaded = tableRequests(cloud.server().takeRequests());
        // Checked twice, against the order derived from the table and against a literal list, so a
        // change to the table also has to change this pinned order.
        QCOMPARE(uploaded, expectedRequests(RecordKeys::uploadOrder(), QStringLiteral("POST"), 2));
        QCOMPARE(
            uploaded,
            QStringList({QStringLiteral("POST centros_trabajo"), QStringLiteral("POST calendarios_escolares"),
                         QStringLiteral("POST grupos"), QStringLiteral("POST alumnos"),
                         QStringLiteral("POST asistencias"), QStringLiteral("POST rasgos_evaluacion"),
                         QStringLiteral("POST rasgos_evaluacion"), QStringLiteral("POST evidencias"),
                         QStringLiteral("POST calificaciones")}));

        // The sign-out wipe must leave no record key, so the download starts from an empty record
        // and anything found afterwards came from the cloud.
        PreferencesService::clearAllUserData();
        QVERIFY(recordLists().isEmpty());
        QVERIFY(await(SyncService::downloadCloudData()));
        console.restore();
        const QStringList downloaded = tableRequests(cloud.server().takeRequests());
        QCOMPARE(downloaded, expectedRequests(RecordKeys::downloadOrder(), QStringLiteral("GET"), 2));
        QCOMPARE(downloaded,
                 QStringList({QStringLiteral("GET centros_trabajo"), QStringLiteral("GET grupos"),
                              QStringLiteral("GET alumnos"), QStringLiteral("GET asistencias"),
                              QStringLiteral("GET evidencias"), QStringLiteral("GET calificaciones"),
                              QStringLiteral("GET calendarios_escolares"),
                              QStringLiteral("GET rasgos_evaluacion")}));
        // The round trip gives back the same ids under the same keys, per-group trait keys
        // included.
        QCOMPARE(recordLists(), before);
    }

    // Each wipe removes a key exactly when its row says so; the keys of
    // neither list (settings, theme, video cache, the backend's sign-in)
    // stay through both.
    void wipesFollowTheTable_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("signOut");
        QTest::addColumn<bool>("removed");
        // Every key yields two rows, one per wipe, each expecting the removal the key's flags call
        // for.
        const auto add = [](const QString& key, bool atSignOut, bool byReset) {
            QTest::addRow("sign-out %s", qPrintable(key)) << key << true << atSignOut;
            QTest::addRow("local reset %s", qPrintable(key)) << key << false << byReset;
        };
        for (const RecordKey& row : RecordKeys::records)
            add(row.keyOf(QStringLiteral("g-1")), row.removedAtSignOut, row.removedByLocalReset);
        for (const RecordKeys::TeacherKey& teacher : RecordKeys::teacherKeys)
            add(teacher.isPrefix ? teacher.key + QStringLiteral("1") : QString(teacher.key), true, false);
        // Keys outside both lists, which each wipe must leave in place.
        for (const char* kept :
             {"maestro_estado_republica", "settings_auto_sync_enabled", "selected_theme_id",
              "videoteca_cache_v1", "sb-127-auth-token", "grupos_backup"})
            add(QString::fromLatin1(kept), false, false);
    }
    void wipesFollowTheTable() {
        QFETCH(QString, key);
        QFETCH(bool, signOut);
        QFETCH(bool, removed);
        PreferenceFixture prefs;
        // The value is an empty JSON list, readable for any record key.
        prefs.store(key, QStringLiteral("[]"));

        // signOut picks the wipe: clearAllUserData for sign-out, clearLocalRecord for a local
        // reset.
        if (signOut)
            PreferencesService::clearAllUserData();
        else
            PreferencesService::clearLocalRecord();

        // Both the text on disk and the in-memory preferences are checked, so a wipe that removed
        // the key from only one of them would fail.
        QCOMPARE(prefs.onDisk(key).has_value(), !removed);
        QCOMPARE(prefs.prefs().containsKey(key), !removed);
    }
};

QTEST_GUILESS_MAIN(TestRecordKeys)
#include "tst_record_keys.moc"
