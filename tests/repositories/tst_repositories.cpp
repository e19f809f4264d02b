/*
 * Tests the local repositories against the text they keep in the preference store. A Kind table
 * describes each stored list: its key, one readable and one unreadable element, a read, a change
 * that adds record "new", and further changes. Data-driven tests run every kind through missing,
 * empty, malformed and readable text, checking that reads and writes throw RepositoryError rather
 * than overwrite what cannot be parsed. Other tests cover records refused with RecordFormatError
 * before any write, the parsed copy following changes made past the repository, and how saves
 * merge. They also cover attendance by month and range, soft deletes, skipped writes when nothing
 * changes, and per-group trait lists. init gives each test a fresh PreferenceFixture and
 * LogCapture; cleanup drops them and resets the clock.
 */
#include "fixtures/log_capture.h"
#include "fixtures/preference_fixture.h"
#include "repositories/local_alumno_repository.h"
#include "repositories/local_asistencia_repository.h"
#include "repositories/local_calendario_repository.h"
#include "repositories/local_calificacion_repository.h"
#include "repositories/local_centro_trabajo_repository.h"
#include "repositories/local_evidencia_repository.h"
#include "repositories/local_grupo_repository.h"
#include "repositories/local_rasgo_evaluacion_repository.h"
#include "models/record_format_error.h"
#include "repositories/repository_error.h"

#include <QtTest>

#include <functional>
#include <limits>
#include <memory>

using Action = std::function<void()>;

using Json = nlohmann::ordered_json;

namespace {

// One kind of stored list, as the robustness cases see it.
struct Kind {
    QString key;
    // For a lenient kind a read of unreadable text returns nothing rather than throwing; changes
    // still throw on unreadable text, except on empty text, which they overwrite.
    bool lenient;    // unreadable text shows as an empty list
    QString good;    // one element that reads
    QString bad;     // one element that does not
    std::function<qsizetype()> read;               // a read for display: how many records
    Action change;                  // a change that adds record "new"
    // Named changes other than the add, each expected to throw on a list with one bad element;
    // kinds whose only change is the add leave this empty.
    QList<std::pair<QString, Action>> otherChanges;
};

// The group most records default to; the display reads and the traits' per-group key use it too.
const QString kGrupo = QStringLiteral("g1");

// Factories for minimal records where only the id and the named defaults vary, so stored lists can
// be built and compared by id.
CentroTrabajo centro(const QString& id) { return CentroTrabajo(id, QStringLiteral("Escuela ") + id); }
Grupo grupo(const QString& id, const QString& centroId = QStringLiteral("c1")) {
    return Grupo(id, centroId, QStringLiteral("1º"), QStringLiteral("A"), QStringLiteral("2025-2026"));
}
Alumno alumno(const QString& id, const QString& grupoId = kGrupo) {
    return Alumno(id, grupoId, QStringLiteral("Ruiz"), std::nullopt, QStringLiteral("Ana"), QStringLiteral("Femenino"));
}
// Marks are stored at the start of the given day, for student a1.
Asistencia asistencia(const QString& id, const QDate& fecha, EstadoAsistencia estado = EstadoAsistencia::presente,
                      const QString& grupoId = kGrupo) {
    return Asistencia(id, grupoId, QStringLiteral("a1"), fecha.startOfDay(), estado);
}
Evidencia evidencia(const QString& id, int trimestre = 1, const QString& grupoId = kGrupo) {
    return Evidencia(id, QStringLiteral("r1"), grupoId, trimestre, QStringLiteral("Actividad ") + id, std::nullopt,
                     QDateTime(QDate(2025, 9, 1), QTime(10, 0)));
}
Calificacion calificacion(const QString& id, const QString& evidenciaId = QStringLiteral("e1"), double valor = 8) {
    return Calificacion(id, evidenciaId, QStringLiteral("a1"), valor);
}
RasgoEvaluacion rasgo(const QString& id, const QString& grupoId = kGrupo) {
    return RasgoEvaluacion(id, grupoId, QStringLiteral("Lenguajes"), QStringLiteral("Examen"), 50);
}
// Seven of the eight dates are the same instant; an empty id gives a calendar the writer refuses.
CalendarioEscolar calendario(const QString& id) {
    const QDateTime t = QDate(2025, 8, 28).startOfDay();
    return CalendarioEscolar(id, QStringLiteral("2025-2026"), t, t, t, t, t, QDate(2026, 7, 15).startOfDay(), t, t);
}

// The record's own JSON in compact form, the text a saved element takes, used to build stored
// lists by hand and to compare them byte for byte.
template <class T> QString text(const T& record) { return QString::fromStdString(record.toJson().dump()); }

// Built anew on every call, so each test row gets its own values and lambdas. Each bad element
// differs from a good one in the type or form of one field, or, for calendars, lacks the id.
QMap<QString, Kind> kinds() {
    QMap<QString, Kind> k;
    k[QStringLiteral("schools")] = {
        LocalCentroTrabajoRepository::storageKey, true, text(centro(QStringLiteral("c0"))),
        QStringLiteral(R"({"id":"c9","nombre":7})"), [] { return LocalCentroTrabajoRepository().getCentros().size(); },
        [] { LocalCentroTrabajoRepository().addCentro(centro(QStringLiteral("new"))); },
        {{QStringLiteral("updateCentro"), [] { LocalCentroTrabajoRepository().updateCentro(centro(QStringLiteral("c0"))); }},
         {QStringLiteral("deleteCentro"), [] { LocalCentroTrabajoRepository().deleteCentro(QStringLiteral("c0")); }}}};
    k[QStringLiteral("groups")] = {
        LocalGrupoRepository::storageKey, true, text(grupo(QStringLiteral("g0"))),
        // The grade as a number.
        QStringLiteral(R"({"id":"g9","centroTrabajoId":"c1","grado":1,"grupoLetra":"A","cicloEscolar":"2025-2026"})"),
        [] { return LocalGrupoRepository().getAllGruposActive().size(); },
        [] { LocalGrupoRepository().addGrupo(grupo(QStringLiteral("new"))); },
        {{QStringLiteral("updateGrupo"), [] { LocalGrupoRepository().updateGrupo(grupo(QStringLiteral("g0"))); }},
         {QStringLiteral("deleteGrupo"), [] { LocalGrupoRepository().deleteGrupo(QStringLiteral("g0")); }},
         {QStringLiteral("deleteGruposPorEscuela"), [] { LocalGrupoRepository().deleteGruposPorEscuela(QStringLiteral("c1")); }}}};
    k[QStringLiteral("students")] = {
        LocalAlumnoRepository::storageKey, true, text(alumno(QStringLiteral("a0"))),
        QStringLiteral(R"({"id":"a9","grupoId":"g1","apellidoPaterno":"R","nombres":"A","genero":"F","edad":12.0})"),
        [] { return LocalAlumnoRepository().getAlumnos(kGrupo).size(); },
        [] { LocalAlumnoRepository().addAlumno(alumno(QStringLiteral("new"))); },
        {{QStringLiteral("updateAlumno"), [] { LocalAlumnoRepository().updateAlumno(alumno(QStringLiteral("a0"))); }},
         {QStringLiteral("deleteAlumno"), [] { LocalAlumnoRepository().deleteAlumno(QStringLiteral("a0")); }},
         {QStringLiteral("deleteAlumnosPorGrupo"), [] { LocalAlumnoRepository().deleteAlumnosPorGrupo(kGrupo); }}}};
    k[QStringLiteral("attendance")] = {
        LocalAsistenciaRepository::storageKey, true, text(asistencia(QStringLiteral("m0"), QDate(2025, 3, 3))),
        QStringLiteral(R"({"id":"m9","grupoId":"g1","alumnoId":"a1","fecha":"3 de marzo","estado":"falta"})"),
        [] { return LocalAsistenciaRepository().getAsistenciasPorGrupoMes(kGrupo, 2025, 3).size(); },
        [] { LocalAsistenciaRepository().saveAsistencias({asistencia(QStringLiteral("new"), QDate(2025, 3, 4))}); },
        {}};
    k[QStringLiteral("calendars")] = {
        LocalCalendarioRepository::storageKey, true, text(calendario(QStringLiteral("cal0"))),
        QStringLiteral(R"({"ciclo_nombre":"2025-2026"})"), // no id
        [] { return LocalCalendarioRepository().getAllCalendarios().size(); },
        [] { LocalCalendarioRepository().saveCalendario(calendario(QStringLiteral("new"))); },
        {}};
    // Activities, grades and traits are strict: any unreadable text makes even a read throw.
    k[QStringLiteral("activities")] = {
        LocalEvidenciaRepository::storageKey, false, text(evidencia(QStringLiteral("e0"))),
        QStringLiteral(R"({"id":"e9","rasgoId":"r1","grupoId":"g1","trimestre":1.0,"nombre":"M","fechaCreacion":"2025-09-01"})"),
        [] { return LocalEvidenciaRepository().getEvidenciasPorGrupoTrimestre(kGrupo, 1).size(); },
        [] { LocalEvidenciaRepository().saveEvidencia(evidencia(QStringLiteral("new"))); },
        {{QStringLiteral("deleteEvidencia"), [] { LocalEvidenciaRepository().deleteEvidencia(evidencia(QStringLiteral("e0"))); }}}};
    k[QStringLiteral("grades")] = {
        LocalCalificacionRepository::storageKey, false, text(calificacion(QStringLiteral("k0"))),
        QStringLiteral(R"({"id":"k9","evidenciaId":"e1","alumnoId":"a1","valor":"9"})"),
        [] {
            // The good grade k0 is on evidence e1 by default, so asking for e1 and e2 counts it.
            return LocalCalificacionRepository()
                .getCalificacionesPorEvidencias({QStringLiteral("e1"), QStringLiteral("e2")})
                .size();
        },
        [] { LocalCalificacionRepository().saveCalificacion(calificacion(QStringLiteral("new"))); },
        {}};
    k[QStringLiteral("traits")] = {
        LocalRasgoEvaluacionRepository::keyPrefix + kGrupo, false, text(rasgo(QStringLiteral("r0"))),
        QStringLiteral(R"({"id":"r9","grupoId":"g1","campoFormativo":"L","nombre":"E","porcentaje":50.0})"),
        [] { return LocalRasgoEvaluacionRepository().getRasgos(kGrupo).size(); },
        [] { LocalRasgoEvaluacionRepository().saveRasgo(rasgo(QStringLiteral("new"))); },
        {{QStringLiteral("deleteRasgo"), [] { LocalRasgoEvaluacionRepository().deleteRasgo(rasgo(QStringLiteral("r0"))); }}}};
    return k;
}

// The ids of a stored list in stored order, so tests can check both what was kept and where it
// sits.
QStringList storedIds(const QString& storedText) {
    QStringList ids;
    for (const Json& element : Json::parse(storedText.toStdString()))
        ids << QString::fromStdString(element["id"].get<std::string>());
    return ids;
}

} // namespace

// Registered so Action and the store-change function can serve as QTest data columns.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(std::function<void(std::unique_ptr<PreferenceFixture>&)>)

class TestRepositories : public QObject {
    Q_OBJECT

private:
    // Held by pointer so a data row can replace the whole store in the middle of a test.
    std::unique_ptr<PreferenceFixture> m_store;
    std::unique_ptr<LogCapture> m_log;

    // The key's text on disk. An absent key gives "<missing>", which no stored list equals, so a
    // comparison fails with the marker in its message.
    QString stored(const QString& key) const { return m_store->onDisk(key).value_or(QStringLiteral("<missing>")); }

private slots:
    void init() {
        m_log = std::make_unique<LogCapture>();
        m_store = std::make_unique<PreferenceFixture>();
    }
    void cleanup() {
        // Fixtures are dropped per test, and the clock set by traitsKeepOneListPerGroup is
        // replaced with nullptr so it does not reach other tests.
        m_store.reset();
        m_log.reset();
        Platform::setClock(nullptr);
    }

    void unreadableTextIsNeverOverwritten_data();
    void unreadableTextIsNeverOverwritten();
    void everyChangeRefusesUnreadableText_data();
    void everyChangeRefusesUnreadableText();

    void unwritableRecordsAreNeverSaved_data();
    void unwritableRecordsAreNeverSaved();
    void parsedCopyFollowsEveryChangeOfTheStore_data();
    void parsedCopyFollowsEveryChangeOfTheStore();
    void savedRecordsReadBackAsTheirStoredForm();
    void saveAsistenciasMergesInOrder_data();
    void saveAsistenciasMergesInOrder();
    void attendanceByMonthAndRange();

    void updatesReplaceInPlaceAndUnknownIdsWriteNothing();
    void softDeletes();
    void bulkDeletesWriteOnlyWhenSomethingChanged();

    void activitiesAndGrades();
    void traitsKeepOneListPerGroup();
};

// Every kind crosses every state: 8 kinds by 6 states gives 48 rows.
void TestRepositories::unreadableTextIsNeverOverwritten_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("state");
    const QStringList states{QStringLiteral("missing"),  QStringLiteral("empty text"), QStringLiteral("not JSON"),
                             QStringLiteral("object"),   QStringLiteral("one bad element"),
                             QStringLiteral("readable")};
    const auto all = kinds();
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        for (const QString& state : states)
            QTest::addRow("%s, %s", qPrintable(it.key()), qPrintable(state)) << it.key() << state;
    }
}

void TestRepositories::unreadableTextIsNeverOverwritten() {
    QFETCH(QString, kind);
    QFETCH(QString, state);
    const Kind k = kinds().value(kind);

    // Stays empty for "missing", so nothing is stored and the key is absent; "not JSON" is a list
    // cut off inside its first element.
    std::optional<QString> initial;
    if (state == QLatin1String("empty text"))
        initial = QString();
    else if (state == QLatin1String("not JSON"))
        initial = QStringLiteral("[{\"id\": \"x\",");
    else if (state == QLatin1String("object"))
        initial = QStringLiteral("{}");
    else if (state == QLatin1String("one bad element"))
        initial = QStringLiteral("[") + k.good + QStringLiteral(",") + k.bad + QStringLiteral("]");
    else if (state == QLatin1String("readable"))
        initial = QStringLiteral("[") + k.good + QStringLiteral("]");
    if (initial)
        m_store->store(k.key, *initial);

    const bool absent = state == QLatin1String("missing");
    const bool readable = absent || state == QLatin1String("readable");
    // An empty text holds nothing to lose; for activities, grades and traits
    // it is still an error.
    const bool empty = state == QLatin1String("empty text");
    // Trace: a lenient kind with "not JSON" reads 0 and its change throws, and with empty text it
    // reads 0 and the change stores ["new"]. A strict kind with empty text throws on both, and a
    // missing key works for every kind.
    const bool readFails = !readable && !k.lenient;
    const bool changeFails = !readable && !(empty && k.lenient);
    // Only the readable state shows one record. A missing key, empty text and a lenient read of
    // bad text all show none, even when the list holds one good element.
    const qsizetype before = state == QLatin1String("readable") ? 1 : 0;

    if (readFails)
        QVERIFY_THROWS_EXCEPTION(RepositoryError, k.read());
    else
        QCOMPARE(k.read(), before);

    if (changeFails) {
        // On refusal the text stays the same on disk and in memory, and exactly one ERROR line
        // quotes the key.
        QVERIFY_THROWS_EXCEPTION(RepositoryError, k.change());
        QCOMPARE(stored(k.key), *initial);
        QCOMPARE(m_store->prefs().getString(k.key), initial);
        QCOMPARE(m_log->count(QStringLiteral("ERROR"), QStringLiteral("\"") + k.key + QStringLiteral("\"")), 1);
    } else {
        k.change();
        QStringList expected;
        // On success the old ids keep their order and "new" is appended; over missing or empty
        // text "new" is all there is.
        if (state == QLatin1String("readable"))
            expected << storedIds(*initial);
        expected << QStringLiteral("new");
        QCOMPARE(storedIds(stored(k.key)), expected);
        // A successful change logs no ERROR naming the key.
        QCOMPARE(m_log->count(QStringLiteral("ERROR"), k.key), 0);
    }
}

// One row per named further change, tagged with its name; kinds without such changes add none,
// giving 10 rows in all.
void TestRepositories::everyChangeRefusesUnreadableText_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("operation");
    const auto all = kinds();
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        for (int i = 0; i < it->otherChanges.size(); ++i)
            QTest::addRow("%s", qPrintable(it->otherChanges.at(i).first)) << it.key() << i;
    }
}

void TestRepositories::everyChangeRefusesUnreadableText() {
    QFETCH(QString, kind);
    QFETCH(int, operation);
    const Kind k = kinds().value(kind);
    // The good element is read first, and every operation targets it: c0, g0, a0, e0, r0, school
    // c1 of g0 or group g1 of a0. So an operation that could still find its record has to refuse
    // the list anyway.
    const QString initial = QStringLiteral("[") + k.good + QStringLiteral(",") + k.bad + QStringLiteral("]");
    m_store->store(k.key, initial);
    QVERIFY_THROWS_EXCEPTION(RepositoryError, k.otherChanges.at(operation).second());
    // The refused change leaves the text exactly as stored.
    QCOMPARE(stored(k.key), initial);
}

void TestRepositories::unwritableRecordsAreNeverSaved_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<Action>("save");
    // Rows: grades with NaN and both infinities, an attendance mark with a null date, and a
    // calendar with an empty id.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& [name, valor] : {std::pair{"NaN", nan}, {"+inf", inf}, {"-inf", -inf}}) {
        QTest::addRow("grade %s", name)
            << QString(LocalCalificacionRepository::storageKey) << text(calificacion(QStringLiteral("k0")))
            << Action([valor] {
                   LocalCalificacionRepository().saveCalificacion(calificacion(QStringLiteral("new"), QStringLiteral("e1"), valor));
               });
    }
    QTest::newRow("mark on an invalid date")
        << QString(LocalAsistenciaRepository::storageKey) << text(asistencia(QStringLiteral("m0"), QDate(2025, 3, 3)))
        << Action([] {
               Asistencia mark = asistencia(QStringLiteral("new"), QDate(2025, 3, 4));
               mark.fecha = QDateTime();
               LocalAsistenciaRepository().saveAsistencias({mark});
           });
    QTest::newRow("calendar without id")
        << QString(LocalCalendarioRepository::storageKey) << text(calendario(QStringLiteral("cal0")))
        << Action([] { LocalCalendarioRepository().saveCalendario(calendario(QString())); });
}

// A record its reader would refuse never reaches the store: the save fails
// and the list stays as it was, so it still reads and takes later saves.
void TestRepositories::unwritableRecordsAreNeverSaved() {
    QFETCH(QString, key);
    QFETCH(QString, initial);
    QFETCH(Action, save);
    // The list holds one good element, so any rewrite would change its text.
    const QString list = QStringLiteral("[") + initial + QStringLiteral("]");
    m_store->store(key, list);
    // RecordFormatError rather than RepositoryError: the record itself is refused, and the
    // following check shows the store untouched.
    QVERIFY_THROWS_EXCEPTION(RecordFormatError, save());
    QCOMPARE(stored(key), list);
}

using StoreChange = std::function<void(std::unique_ptr<PreferenceFixture>&)>;

namespace {
// A range from 2000 to 2100 covers every date these tests use, so it returns all of g1's marks.
QList<Asistencia> everyMark(LocalAsistenciaRepository& repo) {
    return repo.getAsistenciasPorGrupoRango(kGrupo, QDate(2000, 1, 1).startOfDay(), QDate(2100, 1, 1).startOfDay());
}
} // namespace

void TestRepositories::parsedCopyFollowsEveryChangeOfTheStore_data() {
    QTest::addColumn<StoreChange>("change");
    QTest::addColumn<QStringList>("ids");
    // Each row changes the store by some path other than the repository's own read and names the
    // ids the next read must give.
    const QString key(LocalAsistenciaRepository::storageKey);
    const QString other = QStringLiteral("[") + text(asistencia(QStringLiteral("otra"), QDate(2025, 3, 4))) +
                          QStringLiteral("]");
    QTest::newRow("set past the repository")
        << StoreChange([key, other](auto& store) { store->prefs().setString(key, other); })
        << QStringList{QStringLiteral("otra")};
    QTest::newRow("removed") << StoreChange([key](auto& store) { store->prefs().remove(key); }) << QStringList{};
    QTest::newRow("cleared") << StoreChange([](auto& store) { store->prefs().clear(); }) << QStringList{};
    // Writes through the fixture's host rather than the preferences, then reloads them so the new
    // text becomes visible.
    QTest::newRow("written by another and reloaded") << StoreChange([key, other](auto& store) {
        QString error;
        QVERIFY(store->host.write(key, QCborValue(other), &error));
        store->prefs().reload();
    }) << QStringList{QStringLiteral("otra")};
    // Replaces the whole fixture while the repository object stays alive.
    QTest::newRow("another store") << StoreChange([](auto& store) {
        store.reset();
        store = std::make_unique<PreferenceFixture>();
    }) << QStringList{};
    // Attendance is lenient, so unreadable text reads as no marks, but a later save must still
    // refuse it.
    QTest::newRow("unreadable text") << StoreChange([key](auto& store) {
        store->prefs().setString(key, QStringLiteral("[{\"id\":"));
    }) << QStringList{};
    // A save through a new repository object appends "nueva" after m0, and the first object must
    // see it.
    QTest::newRow("saved through the repository") << StoreChange([](auto&) {
        LocalAsistenciaRepository().saveAsistencias({asistencia(QStringLiteral("nueva"), QDate(2025, 3, 5))});
    }) << QStringList{QStringLiteral("m0"), QStringLiteral("nueva")};
}

// The list is parsed once per revision of its key: whatever writes the key
// past the repositories (the download, the seeder, both wipes) is seen by the
// next read, and a wiped record never shows the previous teacher's marks.
void TestRepositories::parsedCopyFollowsEveryChangeOfTheStore() {
    QFETCH(StoreChange, change);
    QFETCH(QStringList, ids);
    const QString key(LocalAsistenciaRepository::storageKey);
    m_store->store(key, QStringLiteral("[") + text(asistencia(QStringLiteral("m0"), QDate(2025, 3, 3))) +
                            QStringLiteral("]"));
    // Two reads before the change let the repository keep and reuse its parsed copy; the change
    // must still show on the next read.
    LocalAsistenciaRepository repo;
    QCOMPARE(everyMark(repo).size(), 1);
    QCOMPARE(everyMark(repo).size(), 1);
    change(m_store);
    QStringList seen;
    for (const Asistencia& a : everyMark(repo))
        seen.append(a.id);
    QCOMPARE(seen, ids);
    // Only the unreadable row checks that the following save throws.
    if (QByteArray(QTest::currentDataTag()) == "unreadable text")
        QVERIFY_THROWS_EXCEPTION(RepositoryError, repo.saveAsistencias({asistencia(QStringLiteral("x"), QDate(2025, 3, 6))}));
}

// What a save keeps as the parsed copy is what reading its text gives.
void TestRepositories::savedRecordsReadBackAsTheirStoredForm() {
    // A mark saved at 10:30 reads back at the start of its day, so the stored form keeps only the
    // date and the kept copy matches it.
    LocalAsistenciaRepository marks;
    marks.saveAsistencias({Asistencia(QStringLiteral("m"), kGrupo, QStringLiteral("a1"),
                                      QDateTime(QDate(2025, 3, 5), QTime(10, 30)), EstadoAsistencia::falta)});
    QCOMPARE(everyMark(marks).at(0).fecha, QDate(2025, 3, 5).startOfDay());
    LocalEvidenciaRepository activities;
    Evidencia e = evidencia(QStringLiteral("e"));
    // An activity created at +01:00 reads back in UTC, yet compares equal because QDateTime
    // compares instants.
    e.fechaCreacion = QDateTime(QDate(2025, 9, 1), QTime(10, 0), QTimeZone(3600));
    activities.saveEvidencia(e);
    const QDateTime read = activities.getEvidenciasPorGrupoTrimestre(kGrupo, 1).at(0).fechaCreacion;
    QCOMPARE(read.timeSpec(), Qt::UTC);
    QCOMPARE(read, e.fechaCreacion);
    // After a reload forces a fresh parse of the text, the mark reads the same as the copy the
    // save kept.
    m_store->prefs().reload();
    QCOMPARE(everyMark(marks).at(0).fecha, QDate(2025, 3, 5).startOfDay());
}

// The store always starts as a, b and c, all presente.
void TestRepositories::saveAsistenciasMergesInOrder_data() {
    QTest::addColumn<QList<Asistencia>>("given");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("estados");
    const QDate day(2025, 3, 5);
    const auto falta = EstadoAsistencia::falta;
    const auto retardo = EstadoAsistencia::retardo;
    // A changed id keeps its place, and new ids are appended in the given order.
    QTest::newRow("changed b and new d")
        << QList{asistencia(QStringLiteral("b"), day, falta), asistencia(QStringLiteral("d"), day)}
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}
        << QStringList{QStringLiteral("presente"), QStringLiteral("falta"), QStringLiteral("presente"),
                       QStringLiteral("presente")};
    QTest::newRow("new before changed keeps stored positions")
        << QList{asistencia(QStringLiteral("e"), day), asistencia(QStringLiteral("a"), day, retardo)}
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("e")}
        << QStringList{QStringLiteral("retardo"), QStringLiteral("presente"), QStringLiteral("presente"),
                       QStringLiteral("presente")};
    // Duplicates in one call: d is appended where its first copy lands, carrying the later copy's
    // retardo, and x follows.
    QTest::newRow("two given with one id: the later wins at the first's place")
        << QList{asistencia(QStringLiteral("d"), day, falta), asistencia(QStringLiteral("x"), day),
                 asistencia(QStringLiteral("d"), day, retardo)}
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                       QStringLiteral("x")}
        << QStringList{QStringLiteral("presente"), QStringLiteral("presente"), QStringLiteral("presente"),
                       QStringLiteral("retardo"), QStringLiteral("presente")};
    // An empty call leaves the same ids and states.
    QTest::newRow("nothing given rewrites the same list")
        << QList<Asistencia>{} << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
        << QStringList{QStringLiteral("presente"), QStringLiteral("presente"), QStringLiteral("presente")};
}

void TestRepositories::saveAsistenciasMergesInOrder() {
    QFETCH(QList<Asistencia>, given);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, estados);
    LocalAsistenciaRepository repo;
    const QDate day(2025, 3, 5);
    repo.saveAsistencias({asistencia(QStringLiteral("a"), day), asistencia(QStringLiteral("b"), day),
                          asistencia(QStringLiteral("c"), day)});
    repo.saveAsistencias(given);
    // this-> is needed because the local being declared is also named stored and hides the member
    // function in its own initializer.
    const Json stored = Json::parse(this->stored(LocalAsistenciaRepository::storageKey).toStdString());
    QStringList actualIds, actualEstados;
    for (const Json& e : stored) {
        actualIds << QString::fromStdString(e["id"].get<std::string>());
        actualEstados << QString::fromStdString(e["estado"].get<std::string>());
    }
    QCOMPARE(actualIds, ids);
    QCOMPARE(actualEstados, estados);
}

// Ten March 2025 marks of g1, plus marks in February, April, March 2024 and in group g2, saved in
// that order.
void TestRepositories::attendanceByMonthAndRange() {
    LocalAsistenciaRepository repo;
    QList<Asistencia> marks;
    for (int day = 1; day <= 10; ++day)
        marks << asistencia(QStringLiteral("m%1").arg(day), QDate(2025, 3, day));
    marks << asistencia(QStringLiteral("feb"), QDate(2025, 2, 28)) << asistencia(QStringLiteral("apr"), QDate(2025, 4, 1))
          << asistencia(QStringLiteral("2024"), QDate(2024, 3, 5))
          << asistencia(QStringLiteral("otro"), QDate(2025, 3, 5), EstadoAsistencia::falta, QStringLiteral("g2"));
    repo.saveAsistencias(marks);

    auto ids = [](const QList<Asistencia>& list) {
        QStringList result;
        for (const Asistencia& a : list)
            result << a.id;
        return result;
    };
    QStringList march;
    for (int day = 1; day <= 10; ++day)
        march << QStringLiteral("m%1").arg(day);
    // The month query keeps only g1, month 3 and year 2025, in save order.
    QCOMPARE(ids(repo.getAsistenciasPorGrupoMes(kGrupo, 2025, 3)), march);
    QCOMPARE(ids(repo.getAsistenciasPorGrupoMes(QStringLiteral("g2"), 2025, 3)), QStringList{QStringLiteral("otro")});
    QVERIFY(repo.getAsistenciasPorGrupoMes(kGrupo, 2025, 5).isEmpty());

    // An evening start and a midnight end still cover whole days.
    const auto range = repo.getAsistenciasPorGrupoRango(kGrupo, QDateTime(QDate(2025, 3, 3), QTime(18, 0)),
                                                        QDateTime(QDate(2025, 3, 7), QTime(0, 0)));
    // Trace: the start at 18:00 on 3 March still takes m3 and the end at 00:00 on 7 March still
    // takes m7, giving m3 to m7.
    QCOMPARE(ids(range), (QStringList{QStringLiteral("m3"), QStringLiteral("m4"), QStringLiteral("m5"),
                                      QStringLiteral("m6"), QStringLiteral("m7")}));
    // Results come in stored order, not date order: m1 was saved before feb, so it comes first.
    QCOMPARE(ids(repo.getAsistenciasPorGrupoRango(kGrupo, QDate(2025, 2, 28).startOfDay(),
                                                  QDate(2025, 3, 1).startOfDay())),
             (QStringList{QStringLiteral("m1"), QStringLiteral("feb")}));
}

// c2 is renamed in place: the list keeps three entries, with the new name at index 1.
void TestRepositories::updatesReplaceInPlaceAndUnknownIdsWriteNothing() {
    LocalCentroTrabajoRepository centros;
    centros.addCentro(centro(QStringLiteral("c1")));
    centros.addCentro(centro(QStringLiteral("c2")));
    centros.addCentro(centro(QStringLiteral("c3")));
    CentroTrabajo renamed = centro(QStringLiteral("c2"));
    renamed.nombre = QStringLiteral("Telesecundaria 12");
    centros.updateCentro(renamed);
    const QList<CentroTrabajo> list = centros.getCentros();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(1).nombre, QStringLiteral("Telesecundaria 12"));

    // Spacing the writer would never produce: any write would show.
    const QString spaced = QStringLiteral("[ ") + text(centro(QStringLiteral("c1"))) + QStringLiteral(" ]");
    // Update and delete of an unknown id must leave these exact bytes.
    m_store->store(LocalCentroTrabajoRepository::storageKey, spaced);
    centros.updateCentro(centro(QStringLiteral("nadie")));
    centros.deleteCentro(QStringLiteral("nadie"));
    QCOMPARE(stored(LocalCentroTrabajoRepository::storageKey), spaced);

    m_store->store(LocalAlumnoRepository::storageKey, QStringLiteral("[ ") + text(alumno(QStringLiteral("a1"))) +
                                                          QStringLiteral(" ]"));
    // The student text as stored, compared after the unknown-id calls.
    const QString alumnos = stored(LocalAlumnoRepository::storageKey);
    LocalAlumnoRepository().updateAlumno(alumno(QStringLiteral("nadie")));
    LocalAlumnoRepository().deleteAlumno(QStringLiteral("nadie"));
    LocalGrupoRepository().updateGrupo(grupo(QStringLiteral("nadie")));
    LocalGrupoRepository().deleteGrupo(QStringLiteral("nadie"));
    QCOMPARE(stored(LocalAlumnoRepository::storageKey), alumnos);
    // The groups key was never written, so it must still be absent after the group calls.
    QCOMPARE(m_store->onDisk(LocalGrupoRepository::storageKey), std::nullopt);
}

// Deleting a student keeps it in place with isDeleted set and matricula, edad, observaciones and
// curp turned to null; the names and genero stay, and the read then hides it.
void TestRepositories::softDeletes() {
    LocalAlumnoRepository alumnos;
    Alumno full(QStringLiteral("a1"), kGrupo, QStringLiteral("Pérez"), QStringLiteral("Ávila"), QStringLiteral("Luis"),
                QStringLiteral("Masculino"), QStringLiteral("M-77"), 13, QStringLiteral("Usa lentes"),
                QStringLiteral("PEAL120101HQRRVS09"));
    alumnos.addAlumno(alumno(QStringLiteral("a0")));
    alumnos.addAlumno(full);
    alumnos.deleteAlumno(QStringLiteral("a1"));
    QCOMPARE(alumnos.getAlumnos(kGrupo).size(), 1);
    const Json storedAlumnos = Json::parse(stored(LocalAlumnoRepository::storageKey).toStdString());
    QCOMPARE(QString::fromStdString(storedAlumnos.at(1).dump()),
             QStringLiteral(R"({"id":"a1","grupoId":"g1","matricula":null,"apellidoPaterno":"Pérez","apellidoMaterno":"Ávila","nombres":"Luis","genero":"Masculino","edad":null,"observaciones":null,"curp":null,"isDeleted":true})"));

    // A group and a school lose nothing on delete: their stored text equals the record with only
    // isDeleted set, and the reads hide them.
    LocalGrupoRepository grupos;
    grupos.addGrupo(grupo(QStringLiteral("g1")));
    grupos.deleteGrupo(QStringLiteral("g1"));
    Grupo deletedGrupo = grupo(QStringLiteral("g1"));
    deletedGrupo.isDeleted = true;
    QCOMPARE(stored(LocalGrupoRepository::storageKey), QStringLiteral("[") + text(deletedGrupo) + QStringLiteral("]"));
    QVERIFY(grupos.getAllGruposActive().isEmpty());

    LocalCentroTrabajoRepository centros;
    CentroTrabajo c(QStringLiteral("c1"), QStringLiteral("N"), QStringLiteral("23DTV"), QStringLiteral("03"),
                    QStringLiteral("012"), QStringLiteral("Chiquilá"));
    centros.addCentro(c);
    centros.deleteCentro(QStringLiteral("c1"));
    c.isDeleted = true;
    QCOMPARE(stored(LocalCentroTrabajoRepository::storageKey), QStringLiteral("[") + text(c) + QStringLiteral("]"));
    QVERIFY(centros.getCentros().isEmpty());
}

void TestRepositories::bulkDeletesWriteOnlyWhenSomethingChanged() {
    LocalGrupoRepository grupos;
    grupos.addGrupo(grupo(QStringLiteral("g1"), QStringLiteral("c1")));
    grupos.addGrupo(grupo(QStringLiteral("g2"), QStringLiteral("c2")));
    grupos.addGrupo(grupo(QStringLiteral("g3"), QStringLiteral("c1")));
    // Groups g1 and g3 of school c1 are deleted; g2 of c2 stays.
    grupos.deleteGruposPorEscuela(QStringLiteral("c1"));
    QCOMPARE(grupos.getGrupos(QStringLiteral("c1")).size(), 0);
    QCOMPARE(grupos.getGrupos(QStringLiteral("c2")).size(), 1);

    // A leading space marks the text, so a second delete of c1 and a delete of an unknown school
    // must leave it as it is.
    const QString spaced = QStringLiteral(" ") + stored(LocalGrupoRepository::storageKey);
    m_store->store(LocalGrupoRepository::storageKey, spaced);
    grupos.deleteGruposPorEscuela(QStringLiteral("c1")); // all deleted already
    grupos.deleteGruposPorEscuela(QStringLiteral("c9")); // no groups
    QCOMPARE(stored(LocalGrupoRepository::storageKey), spaced);

    LocalAlumnoRepository alumnos;
    Alumno conDatos = alumno(QStringLiteral("a1"));
    conDatos.curp = QStringLiteral("X");
    alumnos.addAlumno(conDatos);
    alumnos.addAlumno(alumno(QStringLiteral("a2"), QStringLiteral("g2")));
    // Deleting a group's students also nulls a1's curp, and a2 of g2 stays.
    alumnos.deleteAlumnosPorGrupo(kGrupo);
    QVERIFY(alumnos.getAlumnos(kGrupo).isEmpty());
    QCOMPARE(alumnos.getAlumnos(QStringLiteral("g2")).size(), 1);
    QVERIFY(Json::parse(stored(LocalAlumnoRepository::storageKey).toStdString()).at(0)["curp"].is_null());
    // Same marking: a repeated delete of an already empty group writes nothing.
    const QString again = QStringLiteral(" ") + stored(LocalAlumnoRepository::storageKey);
    m_store->store(LocalAlumnoRepository::storageKey, again);
    alumnos.deleteAlumnosPorGrupo(kGrupo);
    QCOMPARE(stored(LocalAlumnoRepository::storageKey), again);
}

void TestRepositories::activitiesAndGrades() {
    LocalEvidenciaRepository evidencias;
    // e1 is saved twice, and the second save replaces it in place with the new name; e4 is
    // soft-deleted but keeps its name and position.
    evidencias.saveEvidencia(evidencia(QStringLiteral("e1"), 1));
    evidencias.saveEvidencia(evidencia(QStringLiteral("e2"), 2));
    evidencias.saveEvidencia(evidencia(QStringLiteral("e3"), 1, QStringLiteral("g2")));
    evidencias.saveEvidencia(evidencia(QStringLiteral("e4"), 1));
    evidencias.saveEvidencia(evidencia(QStringLiteral("e1"), 1).copyWith(std::nullopt, QStringLiteral("Renombrada")));
    evidencias.deleteEvidencia(evidencia(QStringLiteral("e4"), 1));

    // Trimester 1 of g1 gives only e1: e2 is trimester 2, e3 belongs to g2 and e4 is deleted.
    const QList<Evidencia> t1 = evidencias.getEvidenciasPorGrupoTrimestre(kGrupo, 1);
    QCOMPARE(t1.size(), 1);
    QCOMPARE(t1.at(0).nombre, QStringLiteral("Renombrada"));
    QCOMPARE(storedIds(stored(LocalEvidenciaRepository::storageKey)),
             (QStringList{QStringLiteral("e1"), QStringLiteral("e2"), QStringLiteral("e3"), QStringLiteral("e4")}));
    const Json deleted = Json::parse(stored(LocalEvidenciaRepository::storageKey).toStdString()).at(3);
    QCOMPARE(deleted["isDeleted"], Json(true));
    QCOMPARE(deleted["nombre"], Json("Actividad e4"));

    LocalCalificacionRepository calificaciones;
    calificaciones.saveCalificacion(calificacion(QStringLiteral("k1"), QStringLiteral("e1"), 8));
    calificaciones.saveCalificacion(calificacion(QStringLiteral("k2"), QStringLiteral("e2"), 9.5));
    calificaciones.saveCalificacion(calificacion(QStringLiteral("k3"), QStringLiteral("e3"), 6));
    // Saving k1 again replaces its value 8 with 10.
    calificaciones.saveCalificacion(calificacion(QStringLiteral("k1"), QStringLiteral("e1"), 10));
    // Grades come for the listed evidences only, in stored order; an empty list finds nothing.
    const QList<Calificacion> found =
        calificaciones.getCalificacionesPorEvidencias({QStringLiteral("e1"), QStringLiteral("e3")});
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).id, QStringLiteral("k1"));
    QCOMPARE(found.at(0).valor, 10.0);
    QCOMPARE(found.at(1).id, QStringLiteral("k3"));
    QVERIFY(calificaciones.getCalificacionesPorEvidencias({}).isEmpty());
    // Whole grades are written as reals.
    QVERIFY(stored(LocalCalificacionRepository::storageKey).contains(QStringLiteral("\"valor\":10.0")));
}

void TestRepositories::traitsKeepOneListPerGroup() {
    // A fixed clock makes the deletion time known.
    const QDateTime now(QDate(2026, 3, 8), QTime(10, 15, 30));
    Platform::setClock(std::make_shared<FixedClock>(now));
    LocalRasgoEvaluacionRepository rasgos;
    const QString key1 = QStringLiteral("rasgos_evaluacion_g1");
    const QString key2 = QStringLiteral("rasgos_evaluacion_g2");

    // saveRasgos splits by group: r1 and r2 go under g1's key and r3 under g2's.
    rasgos.saveRasgos({rasgo(QStringLiteral("r1")), rasgo(QStringLiteral("r2"))});
    rasgos.saveRasgo(rasgo(QStringLiteral("r3"), QStringLiteral("g2")));
    QCOMPARE(storedIds(stored(key1)), (QStringList{QStringLiteral("r1"), QStringLiteral("r2")}));
    QCOMPARE(storedIds(stored(key2)), QStringList{QStringLiteral("r3")});

    // An empty save adds no key and leaves g1's list as it was.
    const QStringList keysBefore = m_store->prefs().getKeys();
    rasgos.saveRasgos({});
    QCOMPARE(m_store->prefs().getKeys(), keysBefore);
    QCOMPARE(storedIds(stored(key1)), (QStringList{QStringLiteral("r1"), QStringLiteral("r2")}));

    // Saving r1 again replaces it in place. Deleting r2 sets its deletedAt to the clock's time but
    // keeps it in what getRasgos returns, so both stay listed.
    rasgos.saveRasgo(rasgo(QStringLiteral("r1")).copyWith(QStringLiteral("Proyecto"), 30));
    rasgos.deleteRasgo(rasgo(QStringLiteral("r2")));
    const QList<RasgoEvaluacion> all = rasgos.getRasgos(kGrupo);
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.at(0).nombre, QStringLiteral("Proyecto"));
    QCOMPARE(all.at(0).porcentaje, 30);
    QVERIFY(all.at(0).isActive());
    QCOMPARE(all.at(1).deletedAt, std::optional(now));
    // A group with no stored list reads as empty.
    QVERIFY(rasgos.getRasgos(QStringLiteral("sin-rasgos")).isEmpty());
}

QTEST_GUILESS_MAIN(TestRepositories)
#include "tst_repositories.moc"
