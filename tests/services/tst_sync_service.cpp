/*
 * Tests the sync service against a local cloud server: uploading the record lists kept in
 * preferences, downloading them back, and the busy flag and automatic upload around both. Helpers
 * in the anonymous namespace write lists into preferences as JSON text, read them back normalized
 * through each model's fromJson and toJson, and reduce the server's request log to "METHOD table"
 * entries. Each test builds a PreferenceFixture, a LogCapture and a LocalCloudFixture, signs a
 * teacher up, stores records, then drives uploadLocalData or downloadCloudData through await. init
 * and cleanup reset the service, so remembered hashes and the busy flag of one test never reach
 * the next.
 */
#include "fixtures/log_capture.h"
#include "fixtures/preference_fixture.h"
#include "fixtures/sync/local_cloud_fixture.h"
#include "fixtures/sync/stderr_capture.h"

#include "models/alumno.h"
#include "models/asistencia.h"
#include "models/calendario_escolar.h"
#include "models/calificacion.h"
#include "models/centro_trabajo.h"
#include "models/evidencia.h"
#include "models/grupo.h"
#include "models/rasgo_evaluacion.h"
#include "services/demo_seeder_service.h"
#include "services/preferences_service.h"
#include "services/sync_service.h"

#include <QSignalSpy>
#include <QTemporaryFile>
#include <QtTest>

#include <algorithm>

using Json = nlohmann::ordered_json;
using synctest::await;
using synctest::Pending;

namespace {

// The preference keys that each hold one JSON list; trait lists live under one key per group,
// "rasgos_evaluacion_<group>", and are found by traitKeys instead. Tests walk this list to check
// which lists a download replaced.
const QStringList kRecordKeys{
    QStringLiteral("centros_trabajo"), QStringLiteral("grupos"),          QStringLiteral("alumnos"),
    QStringLiteral("asistencias"),     QStringLiteral("evidencias_data"), QStringLiteral("calificaciones_data"),
    QStringLiteral("calendarios_escolares"),
};

// A missing key reads as an empty QString, not as an error.
QString text(const QString& key) { return Platform::preferences().getString(key).value_or(QString()); }

// Parses the stored text as one JSON value; nlohmann throws on text that is not JSON, so callers
// use it only on keys they expect to hold a list.
Json list(const QString& key) {
    const QByteArray utf8 = text(key).toUtf8();
    return Json::parse(utf8.constBegin(), utf8.constEnd());
}

// Writes the compact dump, the same text list() parses back.
void store(const QString& key, const Json& value) {
    Platform::preferences().setString(key, QString::fromStdString(value.dump()));
}

// Scans every preference key, so per-group trait lists that a download creates or drops are seen
// without knowing the group ids.
QStringList traitKeys() {
    QStringList keys;
    for (const QString& key : Platform::preferences().getKeys()) {
        if (key.startsWith(QLatin1String("rasgos_evaluacion_")))
            keys.append(key);
    }
    return keys;
}

// A row without "id" adds an empty string through value()'s default instead of throwing.
QStringList idsOf(const Json& rows) {
    QStringList ids;
    for (const Json& row : rows)
        ids.append(QString::fromStdString(row.value("id", std::string())));
    return ids;
}

// Every record of a key in its stored order, read and written back by its
// record type: the cloud answers 8.0 as 8, which reads as the same record.
// A record holding a key the app never writes (the cloud's own columns)
// shows as such.
template <class T> QStringList records(const QString& key) {
    QStringList out;
    for (const Json& element : list(key)) {
        // These three are columns only the cloud keeps; an entry "stored with orden" makes the
        // snapshot differ from one taken before the upload, so a download that copies them shows
        // up as a mismatch.
        for (const char* cloudOnly : {"orden", "user_id", "updated_at"}) {
            if (element.contains(cloudOnly))
                out.append(QStringLiteral("stored with %1").arg(QLatin1String(cloudOnly)));
        }
        // The round trip through the model normalizes the text, e.g. a grade stored as 8.0 and one
        // downloaded as 8 both dump the same.
        out.append(QString::fromStdString(T::fromJson(element).toJson().dump()));
    }
    return out;
}

// Maps each record key, trait keys included, to its normalized records in stored order; QMap keeps
// keys sorted, so comparing keys() does not depend on insertion order.
struct Snapshot {
    QMap<QString, QStringList> lists;
};

// Each list is read through its own model type; trait keys are added for whichever groups exist at
// the moment of the call.
Snapshot snapshot() {
    Snapshot s;
    s.lists.insert(QStringLiteral("centros_trabajo"), records<CentroTrabajo>(QStringLiteral("centros_trabajo")));
    s.lists.insert(QStringLiteral("grupos"), records<Grupo>(QStringLiteral("grupos")));
    s.lists.insert(QStringLiteral("alumnos"), records<Alumno>(QStringLiteral("alumnos")));
    s.lists.insert(QStringLiteral("asistencias"), records<Asistencia>(QStringLiteral("asistencias")));
    s.lists.insert(QStringLiteral("evidencias_data"), records<Evidencia>(QStringLiteral("evidencias_data")));
    s.lists.insert(QStringLiteral("calificaciones_data"), records<Calificacion>(QStringLiteral("calificaciones_data")));
    s.lists.insert(QStringLiteral("calendarios_escolares"),
                   records<CalendarioEscolar>(QStringLiteral("calendarios_escolares")));
    for (const QString& key : traitKeys())
        s.lists.insert(key, records<RasgoEvaluacion>(key));
    return s;
}

// The demo school plus a month and a half of roll calls for its 25
// students: more attendance marks than one answer of the service holds.
void seedSchoolWithAttendance() {
    // The seeded school provides the students read next, 25 of them as the count below shows.
    QVERIFY(DemoSeederService::seedDemoSchool());
    const Json alumnos = list(QStringLiteral("alumnos"));
    Json marks = Json::array();
    const char* estados[] = {"presente", "falta", "retardo", "justificado"};
    // n runs over all marks, so the state cycles across students and days: n = 0..3 give presente,
    // falta, retardo, justificado, then n = 4 is presente again.
    int n = 0;
    // 44 consecutive days from 1 Sep 2025, weekends included, each mark at the start of its day.
    for (int day = 0; day < 44; ++day) {
        const QDateTime fecha = QDate(2025, 9, 1).addDays(day).startOfDay();
        for (const Json& alumno : alumnos) {
            // A fresh uuid per mark keeps the 1100 ids unique; the group and student ids come from
            // the seeded student's camelCase keys, as the app writes them.
            const Asistencia mark(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                  QString::fromStdString(alumno["grupoId"].get<std::string>()),
                                  QString::fromStdString(alumno["id"].get<std::string>()), fecha,
                                  estadoAsistenciaFromName(QLatin1String(estados[n++ % 4])));
            marks.push_back(mark.toJson());
        }
    }
    // 44 days × 25 students = 1100, more than the 1000-row answer cap of the first data row, so
    // attendance needs at least two pages.
    QCOMPARE(marks.size(), size_t(1100));
    store(QStringLiteral("asistencias"), marks);
}

// Builds a calendar row with the cloud's snake_case column names; camelCase switches only the
// school key to centroTrabajoId, as a calendar written by the app looks. A nullopt school becomes
// JSON null, a calendar with no school, and t1Inicio lets a test store text the cloud cannot read
// as a date.
Json calendar(const QString& id, const std::optional<QString>& school, bool camelCase = false,
              const QString& ciclo = QStringLiteral("2025-2026"), const QString& t1Inicio = QStringLiteral("2025-08-28")) {
    Json row = Json::object();
    row["id"] = id.toStdString();
    row[camelCase ? "centroTrabajoId" : "centro_trabajo_id"] = school ? Json(school->toStdString()) : Json(nullptr);
    row["estado_republica"] = "Puebla";
    row["ciclo_nombre"] = ciclo.toStdString();
    row["t1_inicio"] = t1Inicio.toStdString();
    row["t1_fin"] = "2025-11-30";
    row["t2_inicio"] = "2025-12-01";
    row["t2_fin"] = "2026-03-31";
    row["t3_inicio"] = "2026-04-01";
    row["t3_fin"] = "2026-07-15";
    row["eventos_especiales"] = Json::array();
    row["is_active"] = true;
    // A fixed creation time keeps rows equal between upload and download.
    row["created_at"] = "2025-08-01T09:00:00.000";
    return row;
}

// A nullopt group becomes an empty grupoId; every trait made here weighs 50.
Json trait(const QString& id, const std::optional<QString>& grupoId) {
    return RasgoEvaluacion(id, grupoId.value_or(QString()), QStringLiteral("Lenguajes"), QStringLiteral("Lectura"), 50)
        .toJson();
}

// A small record with every kind of list: one school with its calendar,
// one group, two students, `marks` attendance marks, one trait, two
// activities and four grades.
void storeSmallRecord(int marks = 2) {
    const QString g = QStringLiteral("g1");
    store(QStringLiteral("centros_trabajo"),
          Json::array({CentroTrabajo(QStringLiteral("c1"), QStringLiteral("Escuela Benito Juárez"),
                                     QStringLiteral("21DTV0001K"))
                           .toJson()}));
    // The one school calendar belongs to c1 and has the id cal-c1.
    store(QStringLiteral("calendarios_escolares"), Json::array({calendar(QStringLiteral("cal-c1"), QStringLiteral("c1"))}));
    store(QStringLiteral("grupos"), Json::array({Grupo(g, QStringLiteral("c1"), QStringLiteral("2º"), QStringLiteral("B"),
                                                       QStringLiteral("2025-2026"))
                                                     .toJson()}));
    const QStringList students{QStringLiteral("al1"), QStringLiteral("al2")};
    // The first student has no maternal surname and uses the short constructor; the second passes
    // a maternal surname and the two extra values, so both forms reach the cloud.
    store(QStringLiteral("alumnos"),
          Json::array({Alumno(students[0], g, QStringLiteral("Ruiz"), std::nullopt, QStringLiteral("Ana"),
                              QStringLiteral("Femenino"))
                           .toJson(),
                       Alumno(students[1], g, QStringLiteral("Pérez"), QStringLiteral("Soto"), QStringLiteral("Luis"),
                              QStringLiteral("Masculino"), QStringLiteral("TS-1"), 13)
                           .toJson()}));
    Json asistencias = Json::array();
    // Mark ids are padded to four digits ("m0000", "m0001", ...), and marks alternate students
    // with two per day: i = 5 gives "m0005" for al2 on 3 Sep (5 / 2 = 2 days after 1 Sep).
    for (int i = 0; i < marks; ++i)
        asistencias.push_back(Asistencia(QStringLiteral("m%1").arg(i, 4, 10, QLatin1Char('0')), g, students[i % 2],
                                         QDate(2025, 9, 1).addDays(i / 2).startOfDay(), EstadoAsistencia::retardo)
                                  .toJson());
    store(QStringLiteral("asistencias"), asistencias);
    // The trait list is stored under g1's own key, the form traitKeys finds.
    store(QStringLiteral("rasgos_evaluacion_g1"), Json::array({trait(QStringLiteral("r1"), g)}));
    // Both activities fall on 15 Sep.
    const QDateTime septiembre = QDate(2025, 9, 15).startOfDay();
    store(QStringLiteral("evidencias_data"),
          Json::array({Evidencia(QStringLiteral("e1"), QStringLiteral("r1"), g, 1, QStringLiteral("Cuento"), std::nullopt, septiembre).toJson(),
                       Evidencia(QStringLiteral("e2"), QStringLiteral("r1"), g, 1, QStringLiteral("Poema"),
                                 QStringLiteral("En parejas"), septiembre)
                           .toJson()}));
    // Two grades per activity; k2's 8.0 is the whole-number value that records() normalizes.
    store(QStringLiteral("calificaciones_data"),
          Json::array({Calificacion(QStringLiteral("k1"), QStringLiteral("e1"), students[0], 9.0).toJson(),
                       Calificacion(QStringLiteral("k2"), QStringLiteral("e1"), students[1], 8.0).toJson(),
                       Calificacion(QStringLiteral("k3"), QStringLiteral("e2"), students[0], 10.0,
                                    QStringLiteral("¡Excelente desempeño!"))
                           .toJson(),
                       Calificacion(QStringLiteral("k4"), QStringLiteral("e2"), students[1], 7.5).toJson()}));
}

// "POST /rest/v1/grupos 201" -> "POST grupos".
QStringList tableRequests(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines) {
        // Split on spaces: part 0 is the method, part 1 the path; the status and anything after
        // are dropped.
        const QStringList parts = line.split(QLatin1Char(' '));
        // Requests outside "/rest/v1/", such as sign-in calls, are left out; mid(9) removes those
        // nine characters, leaving the table name.
        if (parts.size() >= 2 && parts[1].startsWith(QLatin1String("/rest/v1/")))
            out.append(parts[0] + QLatin1Char(' ') + parts[1].mid(9));
    }
    return out;
}

// Counts exact matches only, so "GET asistencias" never matches another table's entry.
int count(const QStringList& lines, const QString& entry) { return int(std::count(lines.begin(), lines.end(), entry)); }

QStringList syncLog() {
    QStringList entries;
    // Without the key there is no text to parse, so an empty list is returned instead of calling
    // list().
    if (!Platform::preferences().containsKey(PreferencesService::keySyncLogs))
        return entries;
    for (const Json& entry : list(PreferencesService::keySyncLogs))
        entries.append(QString::fromStdString(entry.get<std::string>()).mid(8)); // drop "[HH:mm] "
    return entries;
}

// Returns an empty name when the file cannot be opened; the caller checks for that.
QString writeTempJson(QTemporaryFile& file, const Json& value) {
    if (!file.open())
        return {};
    file.write(QByteArray::fromStdString(value.dump()));
    // Closing flushes the text so the cloud process can read the file; QTemporaryFile deletes it
    // when the object is destroyed, so it must outlive the cloud fixture that loads it.
    file.close();
    return file.fileName();
}

} // namespace

// Lets Json be a QTest data column, as addColumn<Json> in the row-refusal test needs.
Q_DECLARE_METATYPE(Json)

class TestSyncService : public QObject {
    Q_OBJECT

private slots:
    // Clears the service's in-memory state, such as remembered hashes and the busy flag, before
    // and after each test.
    void init() { SyncService::resetForTesting(); }
    void cleanup() { SyncService::resetForTesting(); }

    void roundTripRestoresEveryListFieldForField_data() {
        QTest::addColumn<int>("maxRows");
        // 1000 rows per answer as a hosted service caps them; 7 forces every large table through
        // many pages.
        QTest::newRow("hosted answer cap") << 1000;
        QTest::newRow("small pages") << 7;
    }
    void roundTripRestoresEveryListFieldForField() {
        QFETCH(int, maxRows);
        PreferenceFixture prefs;
        LogCapture log;
        // The cloud answers at most maxRows rows per read.
        LocalCloudFixture cloud({QStringLiteral("--max-rows"), QString::number(maxRows)});
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        QVERIFY(!cloud.signUpTeacher().isEmpty());
        seedSchoolWithAttendance();
        const Snapshot before = snapshot();

        // A complete upload remembers what it sent, so nothing is left unsent right after it.
        QVERIFY(await(SyncService::uploadLocalData()));
        QVERIFY(!SyncService::hasUnsentChanges());
        // Wiping local data removes the per-group trait keys too, as the next check confirms.
        PreferencesService::clearAllUserData();
        QVERIFY(traitKeys().isEmpty());
        // Drains the log so only the download's requests are counted.
        cloud.server().takeRequests();

        QVERIFY(await(SyncService::downloadCloudData()));
        // Every list comes back in its order, not only with its records.
        const Snapshot after = snapshot();
        QCOMPARE(after.lists.keys(), before.lists.keys());
        for (auto it = before.lists.constBegin(); it != before.lists.constEnd(); ++it)
            QCOMPARE(after.lists.value(it.key()), it.value());
        QCOMPARE(after.lists.value(QStringLiteral("asistencias")).size(), 1100);
        // The grades come from the demo school alone; 3000 of them exceed the cap as well.
        QCOMPARE(after.lists.value(QStringLiteral("calificaciones_data")).size(), 3000);

        // Each table is read page by page until it is complete.
        const QStringList requests = tableRequests(cloud.server().takeRequests());
        // Pages expected are rows divided by maxRows rounded up: 1100 marks at 1000 give 2 GETs,
        // at 7 give (1100 + 6) / 7 = 158; 3000 grades at 1000 give exactly 3, so no extra empty
        // read follows a full last page.
        QCOMPARE(count(requests, QStringLiteral("GET asistencias")), (1100 + maxRows - 1) / maxRows);
        QCOMPARE(count(requests, QStringLiteral("GET rasgos_evaluacion")), (20 + maxRows - 1) / maxRows);
        QCOMPARE(count(requests, QStringLiteral("GET calificaciones")), (3000 + maxRows - 1) / maxRows);
        // The downloaded texts were never uploaded from here.
        QVERIFY(SyncService::hasUnsentChanges());
    }

    void uploadRefusesARecordOfAnotherTeacher() {
        PreferenceFixture prefs;
        LogCapture log;
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        const QString me = cloud.signUpTeacher();
        QVERIFY(!me.isEmpty());
        storeSmallRecord();
        // The local lists are marked as another teacher's, so the upload must stop before sending
        // any table.
        prefs.store(QStringLiteral("local_record_owner_id"), QStringLiteral("otro-maestro"));
        cloud.server().takeRequests();

        QVERIFY(!await(SyncService::uploadLocalData()));
        QVERIFY(tableRequests(cloud.server().takeRequests()).isEmpty());
        // The early refusal still releases the busy flag.
        QVERIFY(!SyncService::isSyncing());

        // The teacher's own record goes out as usual.
        prefs.store(QStringLiteral("local_record_owner_id"), me);
        // With the owner set to the signed-in teacher the same lists upload.
        QVERIFY(await(SyncService::uploadLocalData()));
    }

    void uploadSendsOneUpsertPerKeyInOrder() {
        PreferenceFixture prefs;
        LogCapture log;
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        QVERIFY(!cloud.signUpTeacher().isEmpty());
        storeSmallRecord();
        // A trait list for a group that exists nowhere else; both trait keys go to one table, one
        // POST per key.
        store(QStringLiteral("rasgos_evaluacion_otro-grupo"), Json::array({trait(QStringLiteral("r-otro"), QStringLiteral("otro-grupo"))}));
        // An empty list sends nothing, so no POST asistencias appears below.
        prefs.store(QStringLiteral("asistencias"), QStringLiteral("[]")); // nothing to send
        cloud.server().takeRequests();

        QVERIFY(await(SyncService::uploadLocalData()));
        // One POST per non-empty key, schools before the calendars and groups that name them, and
        // grades last.
        QCOMPARE(tableRequests(cloud.server().takeRequests()),
                 QStringList({QStringLiteral("POST centros_trabajo"), QStringLiteral("POST calendarios_escolares"),
                              QStringLiteral("POST grupos"), QStringLiteral("POST alumnos"),
                              QStringLiteral("POST rasgos_evaluacion"), QStringLiteral("POST rasgos_evaluacion"),
                              QStringLiteral("POST evidencias"), QStringLiteral("POST calificaciones")}));
        const Json grupos = cloud.rows(QStringLiteral("grupos"));
        QCOMPARE(grupos.size(), size_t(1));
        // The cloud row carries snake_case columns; the app's camelCase key is renamed, not sent
        // as well.
        QVERIFY(grupos[0].contains("centro_trabajo_id"));
        QVERIFY(grupos[0].contains("grupo_letra"));
        QVERIFY(!grupos[0].contains("centroTrabajoId"));
        // The trait of the unknown group reaches the cloud next to g1's.
        QCOMPARE(idsOf(cloud.rows(QStringLiteral("rasgos_evaluacion"))), QStringList({QStringLiteral("r-otro"), QStringLiteral("r1")}));
    }

    void failingTableKeepsHashesAndLaterTablesAreSent_data() {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<bool>("refusedByCloud");
        // Text that cannot be parsed at all, so nothing of it can be sent.
        QTest::newRow("text that is not JSON") << QStringLiteral("[{\"id\": ") << false;
        // Valid JSON whose age is the word "doce", which the cloud refuses, so one POST is made
        // and fails.
        QTest::newRow("row the cloud refuses")
            << QStringLiteral("[{\"id\":\"a1\",\"grupoId\":\"g\",\"apellidoPaterno\":\"Ruiz\",\"nombres\":\"Ana\","
                              "\"genero\":\"Femenino\",\"edad\":\"doce\"}]")
            << true;
    }
    void failingTableKeepsHashesAndLaterTablesAreSent() {
        QFETCH(QString, broken);
        QFETCH(bool, refusedByCloud);
        PreferenceFixture prefs;
        LogCapture log;
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        QVERIFY(!cloud.signUpTeacher().isEmpty());
        storeSmallRecord();
        // A first complete upload gives the hashes later compared.
        QVERIFY(await(SyncService::uploadLocalData()));
        const QString goodStudents = text(QStringLiteral("alumnos"));
        const QString goodGrades = text(QStringLiteral("calificaciones_data"));

        // Breaks the students while a grade gets a real change, so the grades table has something
        // to send after the failure.
        prefs.store(QStringLiteral("alumnos"), broken);
        Json grades = list(QStringLiteral("calificaciones_data"));
        grades[0]["valor"] = 5.5;
        store(QStringLiteral("calificaciones_data"), grades);
        cloud.server().takeRequests();
        // Console output of the failing call is captured and released before any check prints.
        StderrCapture console;
        QVERIFY(!await(SyncService::uploadLocalData()));
        console.restore();

        const QStringList requests = tableRequests(cloud.server().takeRequests());
        // Unparseable text never leaves the machine; a refused row costs exactly one request.
        QCOMPARE(count(requests, QStringLiteral("POST alumnos")), refusedByCloud ? 1 : 0);
        // The broken students table does not stop the tables after it.
        QCOMPARE(requests.last(), QStringLiteral("POST calificaciones"));
        const Json cloudGrades = cloud.rows(QStringLiteral("calificaciones"));
        const auto changed = std::find_if(cloudGrades.begin(), cloudGrades.end(),
                                          [&](const Json& row) { return row.at("id") == grades[0]["id"]; });
        QVERIFY(changed != cloudGrades.end());
        QCOMPARE(changed->at("valor").get<double>(), 5.5);
        // One ERROR entry names the failing table.
        QCOMPARE(log.count(QStringLiteral("ERROR"), QStringLiteral("Error sincronizando tabla alumnos")), 1);
        QVERIFY(console.text().contains(QStringLiteral("Error sincronizando tabla alumnos: ")));
        QVERIFY(!SyncService::isSyncing());

        // The failed upload remembered nothing: with both keys back as the
        // last complete upload sent them, nothing is left to send.
        QVERIFY(SyncService::hasUnsentChanges());
        prefs.store(QStringLiteral("alumnos"), goodStudents);
        prefs.store(QStringLiteral("calificaciones_data"), goodGrades);
        // Even the grades that did reach the cloud were not remembered, since the upload as a
        // whole failed.
        QVERIFY(!SyncService::hasUnsentChanges());
    }

    void onlySchoolCalendarsWithAnIdAreUploaded_data() {
        QTest::addColumn<QStringList>("local");
        QTest::addColumn<QStringList>("uploaded");
        // "estado" has no school, "sin-id" an empty id, "descargado" the camelCase school key;
        // only calendars with both a school and an id are uploaded.
        QTest::newRow("mixed") << QStringList{QStringLiteral("escuela"), QStringLiteral("estado"),
                                              QStringLiteral("sin-id"), QStringLiteral("descargado")}
                               << QStringList{QStringLiteral("cal-descargado"), QStringLiteral("cal-escuela")};
        QTest::newRow("no school calendar left")
            << QStringList{QStringLiteral("estado"), QStringLiteral("sin-id")} << QStringList{};
    }
    void onlySchoolCalendarsWithAnIdAreUploaded() {
        QFETCH(QStringList, local);
        QFETCH(QStringList, uploaded);
        PreferenceFixture prefs;
        LogCapture log;
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        QVERIFY(!cloud.signUpTeacher().isEmpty());
        const QMap<QString, Json> kinds{
            {QStringLiteral("escuela"), calendar(QStringLiteral("cal-escuela"), QStringLiteral("c1"))},
            {QStringLiteral("estado"), calendar(QStringLiteral("cal-estado"), std::nullopt)},
            {QStringLiteral("sin-id"), calendar(QString(), QStringLiteral("c3"))},
            {QStringLiteral("descargado"), calendar(QStringLiteral("cal-descargado"), QStringLiteral("c2"), true)},
        };
        Json calendars = Json::array();
        for (const QString& kind : local)
            calendars.push_back(kinds.value(kind));
        store(QStringLiteral("calendarios_escolares"), calendars);
        cloud.server().takeRequests();

        StderrCapture console;
        QVERIFY(await(SyncService::uploadLocalData()));
        console.restore();
        const QStringList requests = tableRequests(cloud.server().takeRequests());
        // All qualifying calendars go in one request; none is made when none qualify.
        QCOMPARE(count(requests, QStringLiteral("POST calendarios_escolares")), uploaded.isEmpty() ? 0 : 1);
        const Json rows = cloud.rows(QStringLiteral("calendarios_escolares"));
        QCOMPARE(idsOf(rows), uploaded);
        if (!uploaded.isEmpty()) {
            // The printed list follows local order, cal-escuela first, while the cloud lists
            // cal-descargado first.
            QVERIFY2(console.text().contains(
                         QStringLiteral("📤 Subiendo 2 calendario(s) de escuela: [cal-escuela, cal-descargado]")),
                     qPrintable(console.text()));
            const auto downloaded = std::find_if(rows.begin(), rows.end(),
                                                 [](const Json& row) { return row.at("id") == "cal-descargado"; });
            // The camelCase school id is sent under the cloud's column name.
            QCOMPARE(downloaded->at("centro_trabajo_id"), Json("c2"));
        } else {
            // With nothing to send, the upload line is not printed at all.
            QVERIFY(!console.text().contains(QStringLiteral("📤")));
        }
        // A successful upload remembers the lists even when a key sent nothing.
        QVERIFY(!SyncService::hasUnsentChanges());
    }

    void downloadMergesCalendarsAndEmptiesMissingTables() {
        PreferenceFixture prefs;
        LogCapture log;
        // PLUMARIS_SOURCE_DIR must point at the source tree; the sample is loaded into the cloud
        // as a calendar no teacher owns.
        const QString sample = qEnvironmentVariable("PLUMARIS_SOURCE_DIR") +
                               QStringLiteral("/localcloud/samples/calendario-quintana-roo-2026-2027.json");
        LocalCloudFixture cloud({QStringLiteral("--load-calendar"), sample});
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        QVERIFY(!cloud.signUpTeacher().isEmpty());
        store(QStringLiteral("calendarios_escolares"),
              Json::array({calendar(QStringLiteral("cal-ambos"), QStringLiteral("c1"), false, QStringLiteral("nube"))}));
        // cal-ambos reaches the cloud with ciclo "nube".
        QVERIFY(await(SyncService::uploadLocalData()));

        // Locally cal-ambos then says "local", next to a state calendar and a school calendar the
        // cloud never saw.
        store(QStringLiteral("calendarios_escolares"),
              Json::array({calendar(QStringLiteral("cal-estado-viejo"), std::nullopt),
                           calendar(QStringLiteral("cal-solo-local"), QStringLiteral("c9"), true),
                           calendar(QStringLiteral("cal-ambos"), QStringLiteral("c1"), false, QStringLiteral("local"))}));
        // A local attendance mark the cloud lacks; after the download the list is "[]", so for
        // record tables the cloud's content replaces the local one.
        store(QStringLiteral("asistencias"),
              Json::array({Asistencia(QStringLiteral("a1"), QStringLiteral("g"), QStringLiteral("al"),
                                      QDate(2025, 9, 1).startOfDay(), EstadoAsistencia::falta)
                               .toJson()}));
        QVERIFY(await(SyncService::downloadCloudData()));

        const Json calendars = list(QStringLiteral("calendarios_escolares"));
        // The uploaded calendar by its place, then the state calendar the
        // administrator put in (no place), then the one held only here.
        QCOMPARE(idsOf(calendars), QStringList({QStringLiteral("cal-ambos"),
                                                QStringLiteral("7c1d2e4a-5b6f-4a8c-9d0e-1f2a3b4c5d6e"),
                                                QStringLiteral("cal-solo-local")}));
        // The second calendar is the sample the cloud was started with.
        QCOMPARE(calendars[1].at("estado_republica"), Json("Quintana Roo"));
        // For a calendar held in both places the cloud's version wins.
        QCOMPARE(calendars[0].at("ciclo_nombre"), Json("nube"));
        // It is stored with the app's camelCase key, as the model reads it.
        QCOMPARE(calendars[0].at("centroTrabajoId"), Json("c1"));
        for (const char* cloudOnly : {"user_id", "updated_at", "orden"})
            QVERIFY2(!calendars[0].contains(cloudOnly), cloudOnly);
        QCOMPARE(CalendarioEscolar::fromJson(calendars[0]).centroTrabajoId, std::optional<QString>(QStringLiteral("c1")));
        // The cloud holds nothing for the other keys, so each becomes an empty list rather than
        // keeping local rows.
        for (const QString& key : kRecordKeys) {
            if (key != QLatin1String("calendarios_escolares"))
                QCOMPARE(text(key), QStringLiteral("[]"));
        }
    }

    void downloadLeavesOutRowsItsReaderRefuses_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<Json>("bad");
        const Json school = CentroTrabajo(QStringLiteral("x"), QStringLiteral("Escuela")).toJson();
        const Json mark = Asistencia(QStringLiteral("x"), QStringLiteral("g1"), QStringLiteral("al"),
                                     QDate(2025, 9, 1).startOfDay(), EstadoAsistencia::falta)
                              .toJson();
        const Json grade =
            Calificacion(QStringLiteral("x"), QStringLiteral("e"), QStringLiteral("al"), 8.0, std::nullopt).toJson();
        const Json activity = Evidencia(QStringLiteral("x"), QStringLiteral("r"), QStringLiteral("g1"), 1,
                                        QStringLiteral("Lectura"), std::nullopt, QDate(2025, 9, 1).startOfDay())
                                  .toJson();
        const Json trait = RasgoEvaluacion(QStringLiteral("x"), QStringLiteral("g1"), QStringLiteral("Lenguajes"),
                                           QStringLiteral("Lectura"), 25)
                               .toJson();
        // Each row names the list key, the cloud table and the field to null; the same record type
        // supplies the good rows.
        QTest::newRow("school without a name") << QStringLiteral("centros_trabajo") << QStringLiteral("centros_trabajo")
                                               << QStringLiteral("nombre") << school;
        QTest::newRow("mark without a date") << QStringLiteral("asistencias") << QStringLiteral("asistencias")
                                             << QStringLiteral("fecha") << mark;
        QTest::newRow("mark without a student") << QStringLiteral("asistencias") << QStringLiteral("asistencias")
                                                << QStringLiteral("alumnoId") << mark;
        QTest::newRow("grade without a value") << QStringLiteral("calificaciones_data")
                                               << QStringLiteral("calificaciones") << QStringLiteral("valor") << grade;
        QTest::newRow("activity without a trimester") << QStringLiteral("evidencias_data")
                                                      << QStringLiteral("evidencias") << QStringLiteral("trimestre")
                                                      << activity;
        QTest::newRow("trait without a weight") << QStringLiteral("rasgos_evaluacion_g1")
                                                << QStringLiteral("rasgos_evaluacion") << QStringLiteral("porcentaje")
                                                << trait;
    }
    // The cloud's columns are nullable: a row its reader refuses is left out
    // and named in the log, and the rest of its list is stored.
    void downloadLeavesOutRowsItsReaderRefuses() {
        QFETCH(QString, key);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(Json, bad);
        PreferenceFixture prefs;
        LogCapture log;
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        QVERIFY(!cloud.signUpTeacher().isEmpty());
        // Two good copies around the bad one show that rows on both sides of a refused row are
        // kept.
        Json good1 = bad;
        good1["id"] = "bueno-1";
        Json good2 = bad;
        good2["id"] = "bueno-2";
        bad["id"] = "malo";
        bad[field.toStdString()] = nullptr;
        store(key, Json::array({good1, bad, good2}));
        // The cloud accepts the null, so the bad row is stored there and only the download's
        // reader refuses it.
        QVERIFY(await(SyncService::uploadLocalData()));
        PreferencesService::clearAllUserData();

        QVERIFY(await(SyncService::downloadCloudData()));
        // The good rows stay in their stored order with the bad one left out.
        QCOMPARE(idsOf(list(key)), QStringList({QStringLiteral("bueno-1"), QStringLiteral("bueno-2")}));
        // The warning names the cloud table and the refused row's id.
        QCOMPARE(log.count(QStringLiteral("WARNING"),
                           QStringLiteral("Fila descartada al descargar %1 (id malo)").arg(table)),
                 1);
    }

    void traitRowsOfTwoGroupsGiveTwoKeys() {
        PreferenceFixture prefs;
        LogCapture log;
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        QVERIFY(!cloud.signUpTeacher().isEmpty());
        // g1's traits are stored r-b before r-a, against id order.
        store(QStringLiteral("rasgos_evaluacion_g1"),
              Json::array({trait(QStringLiteral("r-b"), QStringLiteral("g1")), trait(QStringLiteral("r-a"), QStringLiteral("g1"))}));
        store(QStringLiteral("rasgos_evaluacion_g2"), Json::array({trait(QStringLiteral("r-c"), QStringLiteral("g2"))}));
        QVERIFY(await(SyncService::uploadLocalData()));
        // A trait row without a group in the cloud, and a group known only here.
        Json orphan = trait(QStringLiteral("r-0"), std::nullopt);
        orphan.erase("grupoId");
        orphan["campo_formativo"] = orphan["campoFormativo"];
        orphan.erase("campoFormativo");
        orphan.erase("deletedAt");
        await(cloud.client().from(QStringLiteral("rasgos_evaluacion")).insert(Json::array({orphan})));
        // A group held only here, to see whether a download keeps its key.
        store(QStringLiteral("rasgos_evaluacion_g3"), Json::array({trait(QStringLiteral("r-d"), QStringLiteral("g3"))}));

        QVERIFY(await(SyncService::downloadCloudData()));
        // The ownerless row makes no key, and g3's key is gone because the cloud has no rows for
        // it.
        QCOMPARE(traitKeys(), QStringList({QStringLiteral("rasgos_evaluacion_g1"), QStringLiteral("rasgos_evaluacion_g2")}));
        // The group's traits in the order the teacher kept them, not by id.
        QCOMPARE(idsOf(list(QStringLiteral("rasgos_evaluacion_g1"))), QStringList({QStringLiteral("r-b"), QStringLiteral("r-a")}));
        const Json g2 = list(QStringLiteral("rasgos_evaluacion_g2"));
        QCOMPARE(idsOf(g2), QStringList{QStringLiteral("r-c")});
        // The snake_case column comes back under the app's camelCase key.
        QCOMPARE(g2[0].at("campoFormativo"), Json("Lenguajes"));
        // The downloaded trait equals the record first built, field for field.
        QCOMPARE(RasgoEvaluacion::fromJson(g2[0]).toJson(), trait(QStringLiteral("r-c"), QStringLiteral("g2")));
    }

    void failureInTheMiddleOfADownload_data() {
        QTest::addColumn<bool>("serverGone");
        QTest::addColumn<QStringList>("replaced");
        // The server stops while the attendance is read page by page.
        QTest::newRow("connection lost inside a paged table")
            << true << QStringList{QStringLiteral("centros_trabajo"), QStringLiteral("grupos"), QStringLiteral("alumnos")};
        // The stored calendar text "{roto" cannot be read, and the download fails after the six
        // lists named here were written.
        QTest::newRow("unreadable local calendars")
            << false
            << QStringList{QStringLiteral("centros_trabajo"), QStringLiteral("grupos"), QStringLiteral("alumnos"),
                           QStringLiteral("asistencias"), QStringLiteral("evidencias_data"),
                           QStringLiteral("calificaciones_data")};
    }
    void failureInTheMiddleOfADownload() {
        QFETCH(bool, serverGone);
        QFETCH(QStringList, replaced);
        PreferenceFixture prefs;
        LogCapture log;
        // 20 rows per answer, so 300 marks take 15 pages and the server can stop between them.
        LocalCloudFixture cloud({QStringLiteral("--max-rows"), QStringLiteral("20")});
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        QVERIFY(!cloud.signUpTeacher().isEmpty());
        // 300 marks over 150 days, two students per day.
        storeSmallRecord(300);
        QVERIFY(await(SyncService::uploadLocalData()));

        PreferencesService::clearAllUserData();
        // Every list is set to "[]" so a replaced key shows as non-empty;
        // "rasgos_evaluacion_viejo" shows whether trait keys were touched.
        const QString old = QStringLiteral("[]");
        for (const QString& key : kRecordKeys)
            prefs.store(key, old);
        const QString calendars = serverGone ? old : QStringLiteral("{roto");
        prefs.store(QStringLiteral("calendarios_escolares"), calendars);
        prefs.store(QStringLiteral("rasgos_evaluacion_viejo"), old);
        if (serverGone)
            cloud.server().killOnRequest(QStringLiteral("GET /rest/v1/asistencias"));

        StderrCapture console;
        QVERIFY(!await(SyncService::downloadCloudData()));
        console.restore();
        QVERIFY(!SyncService::isSyncing());
        QVERIFY(console.text().contains(QStringLiteral("Error descargando árbol de la nube: ")));
        // Lists written before the failure hold the cloud's records; the rest keep their old text,
        // the unreadable calendars included.
        for (const QString& key : kRecordKeys) {
            if (replaced.contains(key))
                QVERIFY2(list(key).size() > 0, qPrintable(key));
            else if (key == QLatin1String("calendarios_escolares"))
                QCOMPARE(text(key), calendars);
            else
                QCOMPARE(text(key), old);
        }
        // The replaced students are the two of the small record, not a partial list.
        QCOMPARE(list(QStringLiteral("alumnos")).size(), size_t(2));
        // In both rows the trait keys are left as they were.
        QCOMPARE(traitKeys(), QStringList{QStringLiteral("rasgos_evaluacion_viejo")});
    }

    void busyFlagTurnsOtherTransfersAway() {
        PreferenceFixture prefs;
        LogCapture log;
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        QVERIFY(!cloud.signUpTeacher().isEmpty());
        storeSmallRecord();
        // Records each change of the busy flag with its new value.
        QSignalSpy changes(&SyncService::syncingNotifier(), &SyncNotifier::changed);
        // While idle, waitUntilIdle is already done.
        QVERIFY(Pending<void>(SyncService::waitUntilIdle()).isDone());

        // Started but not awaited: the flag is set before the call returns.
        Pending<bool> running(SyncService::uploadLocalData());
        QVERIFY(SyncService::isSyncing());
        Pending<void> idle(SyncService::waitUntilIdle());
        QVERIFY(!idle.isDone());
        // A second transfer while busy answers false at once, without waiting.
        QCOMPARE(await(SyncService::uploadLocalData()), false);
        QCOMPARE(await(SyncService::downloadCloudData()), false);
        // An automatic upload while busy writes no log entry.
        await(SyncService::autoUploadIfNeeded());
        QVERIFY(syncLog().isEmpty());
        QVERIFY(!idle.isDone());

        // The idle wait completes only after the running upload ends.
        QVERIFY(running.wait());
        idle.wait();
        QVERIFY(!SyncService::isSyncing());
        // The flag changes exactly twice, true then false, with no extra signal from the refused
        // calls.
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes[0][0].toBool(), true);
        QCOMPARE(changes[1][0].toBool(), false);
    }

    void signedOutTransfersAnswerFalse() {
        PreferenceFixture prefs;
        LogCapture log;
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        QVERIFY(!cloud.signUpTeacher().isEmpty());
        cloud.signOut();
        storeSmallRecord();
        const QString schools = text(QStringLiteral("centros_trabajo"));
        cloud.server().takeRequests();

        // Without a session both transfers answer false and leave the local lists alone.
        QCOMPARE(await(SyncService::uploadLocalData()), false);
        QCOMPARE(await(SyncService::downloadCloudData()), false);
        QCOMPARE(text(QStringLiteral("centros_trabajo")), schools);
        // No table is read or written while signed out.
        QVERIFY(tableRequests(cloud.server().takeRequests()).isEmpty());
        // The stored lists differ from anything remembered, so the automatic upload tries and logs
        // its failure.
        await(SyncService::autoUploadIfNeeded());
        QCOMPARE(syncLog(), QStringList{QStringLiteral("AutoSync Fallida ❌ (Sin internet o error BD)")});
        QCOMPARE(log.count(QStringLiteral("INFO"), QStringLiteral("Iniciando Auto-Upload detectado por cambios en hashes.")), 1);
        QCOMPARE(log.count(QStringLiteral("WARNING"), QStringLiteral("AutoSync falló. Revisar conexión o permisos RLS.")), 1);
        QVERIFY(!SyncService::isSyncing());
    }

    void automaticUploadAfterAStart() {
        PreferenceFixture prefs;
        LogCapture log;
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        QVERIFY(!cloud.signUpTeacher().isEmpty());
        // A preference that is not a record key, so it does not count as an unsent change.
        PreferencesService::setAutoSyncEnabled(true); // a key that is not a record key
        cloud.server().takeRequests();

        QVERIFY(!SyncService::hasUnsentChanges());
        await(SyncService::autoUploadIfNeeded());
        // With nothing changed the automatic upload is skipped and only logged.
        QCOMPARE(syncLog(), QStringList{QStringLiteral("AutoSync Omitido: No hay cambios locales.")});
        QVERIFY(tableRequests(cloud.server().takeRequests()).isEmpty());

        store(QStringLiteral("grupos"), Json::array({Grupo(QStringLiteral("g1"), QStringLiteral("c1"), QStringLiteral("2º"),
                                                           QStringLiteral("B"), QStringLiteral("2025-2026"))
                                                         .toJson()}));
        // Storing groups is enough to count as a change.
        QVERIFY(SyncService::hasUnsentChanges());
        await(SyncService::autoUploadIfNeeded());
        QCOMPARE(syncLog().first(), QStringLiteral("AutoSync Exitosa ✅"));
        QCOMPARE(log.count(QStringLiteral("INFO"), QStringLiteral("AutoSync completada con éxito.")), 1);
        // Only the changed key's table is sent.
        QCOMPARE(tableRequests(cloud.server().takeRequests()), QStringList{QStringLiteral("POST grupos")});

        // Right after a successful automatic upload nothing is left to send.
        await(SyncService::autoUploadIfNeeded());
        QCOMPARE(syncLog().first(), QStringLiteral("AutoSync Omitido: No hay cambios locales."));
        QVERIFY(tableRequests(cloud.server().takeRequests()).isEmpty());

        // The remembered hashes live in memory only: after a start the
        // first check uploads again.
        SyncService::resetForTesting();
        // After the reset nothing is remembered, so the same groups are sent again.
        await(SyncService::autoUploadIfNeeded());
        QCOMPARE(syncLog().first(), QStringLiteral("AutoSync Exitosa ✅"));
        QCOMPARE(tableRequests(cloud.server().takeRequests()), QStringList{QStringLiteral("POST grupos")});
    }

    void calendarRefusedByAccessRulesIsSentOneByOne_data() {
        QTest::addColumn<bool>("otherRowBroken");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("inCloud");
        // Only cal-a is refused, by the access rules, so the upload still succeeds.
        QTest::newRow("only the ownerless calendar refused")
            << false << true << QStringList{QStringLiteral("cal-b"), QStringLiteral("cal-c")};
        // cal-c also holds "no es fecha" as its first start date, so it fails on its own and the
        // upload answers false.
        QTest::newRow("another calendar fails too") << true << false << QStringList{QStringLiteral("cal-b")};
    }
    void calendarRefusedByAccessRulesIsSentOneByOne() {
        QFETCH(bool, otherRowBroken);
        QFETCH(bool, result);
        QFETCH(QStringList, inCloud);
        PreferenceFixture prefs;
        LogCapture log;
        // A school calendar an administrator put in, owned by nobody.
        QTemporaryFile ownerless;
        // The temporary file is declared before the cloud fixture, so it still exists while the
        // cloud loads it.
        const QString file = writeTempJson(ownerless, calendar(QStringLiteral("cal-a"), QStringLiteral("c1")));
        QVERIFY(!file.isEmpty());
        LocalCloudFixture cloud({QStringLiteral("--load-calendar"), file});
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        QVERIFY(!cloud.signUpTeacher().isEmpty());
        // cal-a has the same id as the ownerless cloud row, so the batch holding it is refused.
        store(QStringLiteral("calendarios_escolares"),
              Json::array({calendar(QStringLiteral("cal-a"), QStringLiteral("c1")),
                           calendar(QStringLiteral("cal-b"), QStringLiteral("c2")),
                           calendar(QStringLiteral("cal-c"), QStringLiteral("c3"), false, QStringLiteral("2025-2026"),
                                    otherRowBroken ? QStringLiteral("no es fecha") : QStringLiteral("2025-08-28"))}));
        // A group after the calendars shows that later tables still go out.
        store(QStringLiteral("grupos"), Json::array({Grupo(QStringLiteral("g1"), QStringLiteral("c2"), QStringLiteral("1º"),
                                                           QStringLiteral("A"), QStringLiteral("2025-2026"))
                                                         .toJson()}));
        cloud.server().takeRequests();

        StderrCapture console;
        QCOMPARE(await(SyncService::uploadLocalData()), result);
        console.restore();
        const QString printed = console.text();
        // The access-rule warning is printed once per upload, not once per refused row.
        QCOMPARE(int(printed.count(QStringLiteral("⚠️  Sync: RLS en calendarios_escolares — un calendario de escuela ya "
                                                  "existe en Supabase con user_id=null (insertado por admin). Esto es "
                                                  "inofensivo.\n   Si quieres resolverlo: en Supabase SQL Editor "
                                                  "ejecuta:\n   UPDATE calendarios_escolares SET user_id = auth.uid() "
                                                  "WHERE centro_trabajo_id IS NOT NULL AND user_id IS NULL;\n"))),
                 1);
        QCOMPARE(printed.contains(QStringLiteral("Error sincronizando tabla calendarios_escolares: ")), otherRowBroken);
        const QStringList requests = tableRequests(cloud.server().takeRequests());
        // One batch request, then one per calendar after the batch is refused: cal-a, cal-b and
        // cal-c.
        QCOMPARE(count(requests, QStringLiteral("POST calendarios_escolares")), 1 + 3);
        QCOMPARE(requests.last(), QStringLiteral("POST grupos"));
        // The refused cal-a is not among the listed rows; cal-c is there only when its date could
        // be read.
        QCOMPARE(idsOf(cloud.rows(QStringLiteral("calendarios_escolares"))), inCloud);
        // A calendar refused only by the access rules does not leave the upload unfinished; any
        // other refusal does.
        QCOMPARE(SyncService::hasUnsentChanges(), !result);
    }
};

// No GUI is needed; the core application's event loop drives the network calls.
QTEST_GUILESS_MAIN(TestSyncService)
#include "tst_sync_service.moc"
