/*
 * Checks that each record type reads JSON under strict field rules and writes it back in one fixed
 * form. The checks cover required keys, null and type mismatches, key order, date shapes and the
 * fallback attendance state, and they confirm that the direct text writer emits exactly the tree's
 * dump. Further checks cover display names, id-only equality and hashing, and copies that keep
 * every field not named. The static table in roundTrip maps a record name to its type's
 * fromJson/toJson pair, so one data-driven test covers all seven types. Tests that install a fixed
 * clock rely on cleanup clearing it afterwards.
 */
#include "models/alumno.h"
#include "models/asistencia.h"
#include "models/calificacion.h"
#include "models/centro_trabajo.h"
#include "models/evidencia.h"
#include "models/grupo.h"
#include "models/rasgo_evaluacion.h"
#include "models/record_format_error.h"
#include "services/platform.h"

#include <QSet>
#include <QtTest>

#include <concepts>
#include <functional>
#include <memory>

using Json = nlohmann::ordered_json;

namespace {

// Reads `text` as the named record and writes it back; throws what the
// reader throws.
Json roundTrip(const QString& record, const Json& json) {
    // Built once on first call and shared by every later call; each entry parses into a concrete
    // record and immediately writes it back, so the result is the writer's view of what the reader
    // kept.
    static const QHash<QString, std::function<Json(const Json&)>> readers{
        {QStringLiteral("CentroTrabajo"), [](const Json& j) { return CentroTrabajo::fromJson(j).toJson(); }},
        {QStringLiteral("Grupo"), [](const Json& j) { return Grupo::fromJson(j).toJson(); }},
        {QStringLiteral("Alumno"), [](const Json& j) { return Alumno::fromJson(j).toJson(); }},
        {QStringLiteral("Asistencia"), [](const Json& j) { return Asistencia::fromJson(j).toJson(); }},
        {QStringLiteral("RasgoEvaluacion"), [](const Json& j) { return RasgoEvaluacion::fromJson(j).toJson(); }},
        {QStringLiteral("Evidencia"), [](const Json& j) { return Evidencia::fromJson(j).toJson(); }},
        {QStringLiteral("Calificacion"), [](const Json& j) { return Calificacion::fromJson(j).toJson(); }},
    };
    // An unknown record name gives a default-constructed std::function, whose call throws
    // std::bad_function_call rather than RecordFormatError, so a misspelled name in a data row
    // fails the test instead of passing as a refusal.
    return readers.value(record)(json);
}

// The dump has no indentation, and ordered_json keeps insertion order, so string comparisons
// against it also check the order in which a writer emits its keys.
QString dumped(const Json& json) { return QString::fromStdString(json.dump()); }

Json parsed(const char* text) { return Json::parse(text); }

} // namespace

// Different record types never compare, even with equal ids.
static_assert(!std::equality_comparable_with<Alumno, Grupo>);
static_assert(!std::equality_comparable_with<Evidencia, Calificacion>);

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function, so the FixedClock installed in copiesKeepWhatTheyDoNotChange
    // cannot leak into tests that run later.
    void cleanup() { Platform::setClock(nullptr); }

    void readersFollowTheFieldRules_data();
    void readersFollowTheFieldRules();
    void unknownEstadoReadsAsPresente_data();
    void unknownEstadoReadsAsPresente();
    void attendanceDateIsTheDayAlone();
    void fullDatesRoundTripInEveryCloudForm_data();
    void fullDatesRoundTripInEveryCloudForm();
    void displayNames_data();
    void displayNames();
    void textWriterMatchesTheTree_data();
    void textWriterMatchesTheTree();
    void equalityIsTheId();
    void copiesKeepWhatTheyDoNotChange();
};

// Each row names a record type, gives its input text and gives the exact expected output, so a
// single row pins both acceptance and the written form.
void TestRecords::readersFollowTheFieldRules_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("input");
    // The written form when the reader accepts; empty when it must fail.
    QTest::addColumn<QString>("written");

    // The record name is plain ASCII, but input and output are read as UTF-8 because rows hold
    // accented names such as "Benito Juárez".
    auto row = [](const char* name, const char* record, const char* input, const char* written) {
        QTest::newRow(name) << QString::fromLatin1(record) << QString::fromUtf8(input) << QString::fromUtf8(written);
    };

    // Optional keys that are absent from the input come out as explicit nulls, and isDeleted
    // defaults to false.
    row("school: minimal, every key written, nulls for none", "CentroTrabajo", R"({"id":"c1","nombre":"Benito Juárez"})",
        R"({"id":"c1","nombre":"Benito Juárez","clave":null,"sector":null,"zona":null,"comunidad":null,"isDeleted":false})");
    // The input keys arrive reversed, yet the output follows the writer's own order, so input
    // order never leaks through.
    row("school: full, keys in table order", "CentroTrabajo",
        R"({"isDeleted":true,"comunidad":"Chiquilá","zona":"012","sector":"03","clave":"23DTV0001A","nombre":"N","id":"c1"})",
        R"({"id":"c1","nombre":"N","clave":"23DTV0001A","sector":"03","zona":"012","comunidad":"Chiquilá","isDeleted":true})");
    // A null isDeleted is treated like a missing one, not as a type error.
    row("school: isDeleted null reads false", "CentroTrabajo", R"({"id":"c1","nombre":"N","isDeleted":null})",
        R"({"id":"c1","nombre":"N","clave":null,"sector":null,"zona":null,"comunidad":null,"isDeleted":false})");
    // Every row from here to the next type expects RecordFormatError. The cases are a required key
    // that is missing or null, a string field holding a number, a bool given as text, and a top
    // level that is an array.
    row("school: missing nombre", "CentroTrabajo", R"({"id":"c1"})", "");
    row("school: null nombre", "CentroTrabajo", R"({"id":"c1","nombre":null})", "");
    row("school: numeric id", "CentroTrabajo", R"({"id":1,"nombre":"N"})", "");
    row("school: numeric clave", "CentroTrabajo", R"({"id":"c1","nombre":"N","clave":5})", "");
    row("school: isDeleted as text", "CentroTrabajo", R"({"id":"c1","nombre":"N","isDeleted":"true"})", "");
    row("school: not an object", "CentroTrabajo", R"(["c1","N"])", "");

    row("group: minimal", "Grupo", R"({"id":"g1","centroTrabajoId":"c1","grado":"1º","grupoLetra":"A","cicloEscolar":"2025-2026"})",
        R"({"id":"g1","centroTrabajoId":"c1","grado":"1º","grupoLetra":"A","cicloEscolar":"2025-2026","isDeleted":false})");
    // grado is text such as "1º", so a bare number is refused rather than converted.
    row("group: grado as number", "Grupo", R"({"id":"g1","centroTrabajoId":"c1","grado":1,"grupoLetra":"A","cicloEscolar":"2025-2026"})", "");
    row("group: missing cicloEscolar", "Grupo", R"({"id":"g1","centroTrabajoId":"c1","grado":"1º","grupoLetra":"A"})", "");

    // %1 is later replaced by the age, so one template serves both the number case and the null
    // case.
    const char* alumnoOut =
        R"({"id":"a1","grupoId":"g1","matricula":null,"apellidoPaterno":"Ruiz","apellidoMaterno":null,"nombres":"Ana","genero":"Femenino","edad":%1,"observaciones":null,"curp":null,"isDeleted":false})";
    // %1 sits just before the closing brace, so each extra fragment must begin with its own
    // leading comma.
    auto alumno = [](const char* extra) {
        return QStringLiteral(R"({"id":"a1","grupoId":"g1","apellidoPaterno":"Ruiz","nombres":"Ana","genero":"Femenino"%1})")
            .arg(QString::fromLatin1(extra));
    };
    // arg(12) turns "edad":%1 into "edad":12 in the expected text.
    QTest::newRow("student: edad 12") << QStringLiteral("Alumno") << alumno(R"(,"edad":12)")
                                      << QString::fromUtf8(alumnoOut).arg(12);
    QTest::newRow("student: edad null") << QStringLiteral("Alumno") << alumno(R"(,"edad":null)")
                                        << QString::fromUtf8(alumnoOut).arg(QStringLiteral("null"));
    // 12.0 parses as a JSON real, and the reader refuses reals for integer fields even when they
    // have no fraction.
    QTest::newRow("student: edad 12.0 is a real") << QStringLiteral("Alumno") << alumno(R"(,"edad":12.0)") << QString();
    QTest::newRow("student: edad as text") << QStringLiteral("Alumno") << alumno(R"(,"edad":"12")") << QString();
    // 99999999999 is above the 32-bit limit of 2147483647, so the reader refuses it instead of
    // truncating.
    QTest::newRow("student: edad beyond int") << QStringLiteral("Alumno") << alumno(R"(,"edad":99999999999)")
                                              << QString();
    // genero is required even though many other text fields are optional.
    QTest::newRow("student: genero missing") << QStringLiteral("Alumno")
                                             << QStringLiteral(R"({"id":"a1","grupoId":"g1","apellidoPaterno":"R","nombres":"A"})")
                                             << QString();
    QTest::newRow("student: apellidoMaterno as number") << QStringLiteral("Alumno")
                                                        << alumno(R"(,"apellidoMaterno":7)") << QString();

    // The attendance writer never adds an isDeleted key, unlike the school, group and student
    // writers.
    row("mark: date and state", "Asistencia", R"({"id":"x","grupoId":"g","alumnoId":"a","fecha":"2025-03-05","estado":"retardo"})",
        R"({"id":"x","grupoId":"g","alumnoId":"a","fecha":"2025-03-05","estado":"retardo"})");
    // A full timestamp is accepted for fecha, but only its calendar day survives the write.
    row("mark: full date text keeps its day", "Asistencia",
        R"({"id":"x","grupoId":"g","alumnoId":"a","fecha":"2025-03-05T00:00:00.000","estado":"falta"})",
        R"({"id":"x","grupoId":"g","alumnoId":"a","fecha":"2025-03-05","estado":"falta"})");
    row("mark: missing fecha", "Asistencia", R"({"id":"x","grupoId":"g","alumnoId":"a","estado":"falta"})", "");
    // This row also lacks estado; that alone would read as presente, so the refusal comes from the
    // unparseable fecha.
    row("mark: fecha not a date", "Asistencia", R"({"id":"x","grupoId":"g","alumnoId":"a","fecha":"ayer"})", "");
    row("mark: missing alumnoId", "Asistencia", R"({"id":"x","grupoId":"g","fecha":"2025-03-05"})", "");

    // A missing deletedAt means the trait is active and is written as null.
    row("trait: active", "RasgoEvaluacion", R"({"id":"r","grupoId":"g","campoFormativo":"Lenguajes","nombre":"Examen","porcentaje":50})",
        R"({"id":"r","grupoId":"g","campoFormativo":"Lenguajes","nombre":"Examen","porcentaje":50,"deletedAt":null})");
    // A millisecond timestamp with no zone comes back exactly as it went in.
    row("trait: deleted", "RasgoEvaluacion",
        R"({"id":"r","grupoId":"g","campoFormativo":"L","nombre":"E","porcentaje":50,"deletedAt":"2025-01-10T08:00:00.000"})",
        R"({"id":"r","grupoId":"g","campoFormativo":"L","nombre":"E","porcentaje":50,"deletedAt":"2025-01-10T08:00:00.000"})");
    // As with edad, 50.0 is a real and is refused for an integer field.
    row("trait: porcentaje 50.0 is a real", "RasgoEvaluacion", R"({"id":"r","grupoId":"g","campoFormativo":"L","nombre":"E","porcentaje":50.0})", "");
    row("trait: porcentaje missing", "RasgoEvaluacion", R"({"id":"r","grupoId":"g","campoFormativo":"L","nombre":"E"})", "");
    row("trait: porcentaje null", "RasgoEvaluacion", R"({"id":"r","grupoId":"g","campoFormativo":"L","nombre":"E","porcentaje":null})", "");
    row("trait: deletedAt not a text", "RasgoEvaluacion", R"({"id":"r","grupoId":"g","campoFormativo":"L","nombre":"E","porcentaje":5,"deletedAt":5})", "");

    // The input keys are scrambled and descripcion is absent; the output restores fixed order and
    // adds descripcion as null.
    row("activity: keys in order", "Evidencia",
        R"({"isDeleted":false,"fechaCreacion":"2025-09-01T10:30:00.000","nombre":"Mapa","trimestre":1,"grupoId":"g","rasgoId":"r","id":"e"})",
        R"({"id":"e","rasgoId":"r","grupoId":"g","trimestre":1,"nombre":"Mapa","descripcion":null,"fechaCreacion":"2025-09-01T10:30:00.000","isDeleted":false})");
    // A trimestre written as a real or as text is refused, just as a missing fechaCreacion is.
    row("activity: trimestre 1.0 is a real", "Evidencia", R"({"id":"e","rasgoId":"r","grupoId":"g","trimestre":1.0,"nombre":"M","fechaCreacion":"2025-09-01"})", "");
    row("activity: trimestre as text", "Evidencia", R"({"id":"e","rasgoId":"r","grupoId":"g","trimestre":"1","nombre":"M","fechaCreacion":"2025-09-01"})", "");
    row("activity: fechaCreacion missing", "Evidencia", R"({"id":"e","rasgoId":"r","grupoId":"g","trimestre":1,"nombre":"M"})", "");

    // valor accepts a JSON integer but stores it as a double, so 9 is dumped as 9.0.
    row("grade: integer 9 becomes 9.0", "Calificacion", R"({"id":"k","evidenciaId":"e","alumnoId":"a","valor":9})",
        R"({"id":"k","evidenciaId":"e","alumnoId":"a","valor":9.0,"observacion":null})");
    row("grade: real stays", "Calificacion", R"({"id":"k","evidenciaId":"e","alumnoId":"a","valor":8.5,"observacion":"Bien"})",
        R"({"id":"k","evidenciaId":"e","alumnoId":"a","valor":8.5,"observacion":"Bien"})");
    // valor is required and must be numeric; text, null and absence are all refused.
    row("grade: valor as text", "Calificacion", R"({"id":"k","evidenciaId":"e","alumnoId":"a","valor":"9"})", "");
    row("grade: valor null", "Calificacion", R"({"id":"k","evidenciaId":"e","alumnoId":"a","valor":null})", "");
    row("grade: valor missing", "Calificacion", R"({"id":"k","evidenciaId":"e","alumnoId":"a"})", "");
}

void TestRecords::readersFollowTheFieldRules() {
    QFETCH(QString, record);
    QFETCH(QString, input);
    QFETCH(QString, written);
    // Every input is valid JSON, so a failure here is never mistaken for a reader refusal.
    const Json json = Json::parse(input.toStdString());
    // An empty expected text marks a refusal row. Only RecordFormatError satisfies it, and any
    // other exception type fails the row.
    if (written.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, roundTrip(record, json));
        return;
    }
    QCOMPARE(dumped(roundTrip(record, json)), written);
}

// Each row supplies an optional ",estado" fragment and the state name expected after reading.
void TestRecords::unknownEstadoReadsAsPresente_data() {
    QTest::addColumn<QString>("estadoJson");
    QTest::addColumn<QString>("written");
    QTest::newRow("falta") << QStringLiteral(R"(,"estado":"falta")") << QStringLiteral("falta");
    QTest::newRow("justificado") << QStringLiteral(R"(,"estado":"justificado")") << QStringLiteral("justificado");
    QTest::newRow("unknown name") << QStringLiteral(R"(,"estado":"ausente")") << QStringLiteral("presente");
    // Matching is case-sensitive, so "Falta" falls back to presente just as an unknown name does.
    QTest::newRow("capitalised") << QStringLiteral(R"(,"estado":"Falta")") << QStringLiteral("presente");
    QTest::newRow("number") << QStringLiteral(R"(,"estado":1)") << QStringLiteral("presente");
    QTest::newRow("null") << QStringLiteral(R"(,"estado":null)") << QStringLiteral("presente");
    // An empty fragment leaves the key out entirely.
    QTest::newRow("missing") << QString() << QStringLiteral("presente");
}

void TestRecords::unknownEstadoReadsAsPresente() {
    QFETCH(QString, estadoJson);
    QFETCH(QString, written);
    const Json json = Json::parse(
        QStringLiteral(R"({"id":"x","grupoId":"g","alumnoId":"a","fecha":"2025-03-05"%1})").arg(estadoJson).toStdString());
    const Asistencia a = Asistencia::fromJson(json);
    // Both the enum's text form and the written JSON are checked, so the fallback is stored rather
    // than only displayed.
    QCOMPARE(toString(a.estado), written);
    QCOMPARE(QString::fromStdString(a.toJson()["estado"].get<std::string>()), written);
}

// The attendance is built at 10:30, but the write keeps only "2025-03-05" and the read returns
// local midnight of that day, so the time of day is lost on a round trip.
void TestRecords::attendanceDateIsTheDayAlone() {
    const Asistencia a(QStringLiteral("x"), QStringLiteral("g"), QStringLiteral("a"),
                       QDateTime(QDate(2025, 3, 5), QTime(10, 30)), EstadoAsistencia::falta);
    const Json json = a.toJson();
    QCOMPARE(json["fecha"].get<std::string>(), std::string("2025-03-05"));
    const Asistencia back = Asistencia::fromJson(json);
    QCOMPARE(back.fecha, QDate(2025, 3, 5).startOfDay());
    QCOMPARE(back.fecha.timeSpec(), Qt::LocalTime);
}

// The stored column holds the text shapes a reader must accept, and the written column holds the
// single form the writer produces for each.
void TestRecords::fullDatesRoundTripInEveryCloudForm_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("written");
    QTest::newRow("local, milliseconds") << QStringLiteral("2026-03-08T10:15:30.123")
                                         << QStringLiteral("2026-03-08T10:15:30.123");
    // .123456 is cut to .123 because the writer keeps milliseconds only.
    QTest::newRow("local, microseconds from the cloud") << QStringLiteral("2026-03-08T10:15:30.123456")
                                                        << QStringLiteral("2026-03-08T10:15:30.123");
    // A missing fraction is written as .000.
    QTest::newRow("local, no fraction") << QStringLiteral("2026-03-08T10:15:30")
                                        << QStringLiteral("2026-03-08T10:15:30.000");
    // A +00:00 offset reads as UTC and is written back with a Z suffix, always with three fraction
    // digits.
    QTest::newRow("offset from the cloud") << QStringLiteral("2026-03-08T10:15:30+00:00")
                                           << QStringLiteral("2026-03-08T10:15:30.000Z");
    QTest::newRow("Z") << QStringLiteral("2026-03-08T10:15:30.5Z") << QStringLiteral("2026-03-08T10:15:30.500Z");
    // A bare date reads as local midnight and is written with no zone suffix.
    QTest::newRow("date alone") << QStringLiteral("2026-03-08") << QStringLiteral("2026-03-08T00:00:00.000");
}

// The same stored text goes through the Evidencia and RasgoEvaluacion readers, so both date fields
// must produce identical written forms.
void TestRecords::fullDatesRoundTripInEveryCloudForm() {
    QFETCH(QString, stored);
    QFETCH(QString, written);
    Json json = parsed(R"({"id":"e","rasgoId":"r","grupoId":"g","trimestre":2,"nombre":"M"})");
    json["fechaCreacion"] = stored.toStdString();
    const Evidencia e = Evidencia::fromJson(json);
    QCOMPARE(QString::fromStdString(e.toJson()["fechaCreacion"].get<std::string>()), written);

    Json rasgo = parsed(R"({"id":"r","grupoId":"g","campoFormativo":"L","nombre":"E","porcentaje":50})");
    rasgo["deletedAt"] = stored.toStdString();
    QCOMPARE(QString::fromStdString(RasgoEvaluacion::fromJson(rasgo).toJson()["deletedAt"].get<std::string>()),
             written);
}

// The expected full name is paternal surname, then maternal surname when present, then given
// names, joined by single spaces.
void TestRecords::displayNames_data() {
    QTest::addColumn<QString>("paterno");
    QTest::addColumn<std::optional<QString>>("materno");
    QTest::addColumn<QString>("nombres");
    QTest::addColumn<QString>("completo");
    QTest::newRow("both surnames") << QStringLiteral("Ruiz") << std::optional(QStringLiteral("López"))
                                   << QStringLiteral("Ana María") << QStringLiteral("Ruiz López Ana María");
    QTest::newRow("no second surname") << QStringLiteral("Ruiz") << std::optional<QString>() << QStringLiteral("Ana")
                                       << QStringLiteral("Ruiz Ana");
    // An empty or whitespace-only maternal surname is dropped just like std::nullopt, so no double
    // space appears.
    QTest::newRow("empty second surname") << QStringLiteral("Ruiz") << std::optional(QString())
                                          << QStringLiteral("Ana") << QStringLiteral("Ruiz Ana");
    QTest::newRow("blank second surname") << QStringLiteral("Ruiz") << std::optional(QStringLiteral("  "))
                                          << QStringLiteral("Ana") << QStringLiteral("Ruiz Ana");
    // Each part is trimmed at its ends, but the double space inside "de  la" is kept.
    QTest::newRow("outer spaces trimmed, inner kept") << QStringLiteral(" Ruiz") << std::optional(QStringLiteral("de  la"))
                                                      << QStringLiteral("Ana ") << QStringLiteral("Ruiz de  la Ana");
}

void TestRecords::displayNames() {
    QFETCH(QString, paterno);
    QFETCH(std::optional<QString>, materno);
    QFETCH(QString, nombres);
    QFETCH(QString, completo);
    const Alumno a(QStringLiteral("a"), QStringLiteral("g"), paterno, materno, nombres, QStringLiteral("Femenino"));
    QCOMPARE(a.nombreCompleto(), completo);

    // The group name does not vary by row; it is checked here only to share the fixture.
    const Grupo g(QStringLiteral("g"), QStringLiteral("c"), QStringLiteral("1º"), QStringLiteral("A"),
                  QStringLiteral("2025-2026"));
    // The generated form is grado, then the letter in double quotes, a hyphen, then the school
    // year.
    QCOMPARE(g.nombreGenerado(), QStringLiteral("1º \"A\" - 2025-2026"));
}

// Each row's text fills every string field, and its number fills the numeric field where a record
// has one.
void TestRecords::textWriterMatchesTheTree_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("valor");
    QTest::newRow("plain") << QStringLiteral("Bien") << 8.0;
    QTest::newRow("quotes and backslash") << QStringLiteral("dijo \"sí\" \\ no") << 9.5;
    // Newline, tab, carriage return and the raw control characters 0x01 and 0x1f must be escaped
    // exactly as the dump escapes them.
    QTest::newRow("control characters") << QStringLiteral("a\nb\tc\rd") + QChar(0x01) + QChar(0x1f) << 0.1;
    // The row mixes two-byte letters, a three-byte symbol and a four-byte emoji, so it exercises
    // every UTF-8 length.
    QTest::newRow("beyond ASCII") << QStringLiteral("Ética ñ ✅ 😀") << 9.95;
    // 1e-7 checks that the text writer formats tiny reals in the same notation as the dump.
    QTest::newRow("tiny real") << QString() << 1e-7;
    QTest::newRow("delete character") << QString(QChar(0x7f)) << 10.0;
}

// The repositories write lists as text directly; that text must be the
// tree's own dump, character for character.
void TestRecords::textWriterMatchesTheTree() {
    QFETCH(QString, texto);
    QFETCH(double, valor);
    // Two checks are made: the text must equal the dump byte for byte, and it must parse back to
    // the same tree, so a match on malformed text cannot pass.
    auto same = [](const auto& record) {
        std::string text;
        record.appendJson(text);
        QCOMPARE(QString::fromStdString(text), dumped(record.toJson()));
        QCOMPARE(dumped(Json::parse(text)), dumped(record.toJson()));
    };
    // Each type is built with its optional fields both set and unset, so both branches of every
    // optional writer run.
    same(Calificacion(texto, QStringLiteral("e"), QStringLiteral("a"), valor, texto));
    same(Calificacion(texto, QStringLiteral("e"), QStringLiteral("a"), valor));
    same(CentroTrabajo(texto, texto, texto, std::nullopt, texto, std::nullopt, true));
    same(Grupo(texto, texto, texto, texto, texto));
    same(Alumno(texto, texto, texto, std::nullopt, texto, texto, texto, 12, std::nullopt, texto));
    same(Alumno(texto, texto, texto, texto, texto, texto));
    same(Asistencia(texto, texto, texto, QDateTime(QDate(2025, 3, 5), QTime(10, 30)), EstadoAsistencia::justificado));
    // A negative percentage and a UTC deletedAt make the writers handle a sign and a Z suffix.
    same(RasgoEvaluacion(texto, texto, texto, texto, -5, QDateTime(QDate(2025, 1, 10), QTime(8, 0), Qt::UTC)));
    same(RasgoEvaluacion(texto, texto, texto, texto, 50));
    // 999 ms is the largest millisecond value and checks the three-digit fraction.
    same(Evidencia(texto, texto, texto, 3, texto, texto, QDateTime(QDate(2025, 9, 1), QTime(10, 30, 0, 999))));
}

// ana and otra share an id but differ in every other field, while distinta is ana's copy with only
// the id changed.
void TestRecords::equalityIsTheId() {
    const Alumno ana(QStringLiteral("same"), QStringLiteral("g"), QStringLiteral("Ruiz"), std::nullopt,
                     QStringLiteral("Ana"), QStringLiteral("Femenino"));
    const Alumno otra(QStringLiteral("same"), QStringLiteral("g2"), QStringLiteral("Pérez"), QStringLiteral("Ávila"),
                      QStringLiteral("Eva"), QStringLiteral("Femenino"), QStringLiteral("M-1"), 13);
    Alumno distinta = ana;
    distinta.id = QStringLiteral("other");
    QVERIFY(ana == otra);
    QVERIFY(ana != distinta);
    QCOMPARE(qHash(ana), qHash(otra));
    // Of the three values, the two with equal ids collapse, so the set holds 2.
    QCOMPARE(QSet<Alumno>({ana, otra, distinta}).size(), 2);
    // Both Qt's qHash and std::hash are checked to agree with id-only equality.
    QCOMPARE(std::hash<Alumno>{}(ana), std::hash<Alumno>{}(otra));
}

// In copyWith, an argument that is omitted or passed as std::nullopt keeps the original value, so
// only the named fields change.
void TestRecords::copiesKeepWhatTheyDoNotChange() {
    const QDateTime creada(QDate(2025, 9, 1), QTime(10, 30));
    const Evidencia e(QStringLiteral("e"), QStringLiteral("r1"), QStringLiteral("g"), 2, QStringLiteral("Mapa"),
                      QStringLiteral("desc"), creada);
    const Evidencia renamed = e.copyWith(std::nullopt, QStringLiteral("Mapa mental"));
    QCOMPARE(renamed.nombre, QStringLiteral("Mapa mental"));
    QCOMPARE(renamed.rasgoId, QStringLiteral("r1"));
    // Renaming leaves isDeleted at its original false.
    QCOMPARE(renamed.isDeleted, false);
    // The first argument sets isDeleted and the third moves the activity to r2; every other key in
    // the expected dump matches the original.
    const Evidencia moved = e.copyWith(true, std::nullopt, QStringLiteral("r2"));
    QCOMPARE(dumped(moved.toJson()),
             QStringLiteral(R"({"id":"e","rasgoId":"r2","grupoId":"g","trimestre":2,"nombre":"Mapa","descripcion":"desc","fechaCreacion":"2025-09-01T10:30:00.000","isDeleted":true})"));
    // copyWith with no arguments produces a value that writes identically to the original.
    QCOMPARE(dumped(e.copyWith().toJson()), dumped(e.toJson()));

    const QDateTime now(QDate(2026, 3, 8), QTime(10, 15, 30, 250));
    // Installed before markAsDeleted so the deletion time is predictable; cleanup clears it.
    Platform::setClock(std::make_shared<FixedClock>(now));
    const RasgoEvaluacion r(QStringLiteral("r"), QStringLiteral("g"), QStringLiteral("Lenguajes"),
                            QStringLiteral("Examen"), 50);
    const RasgoEvaluacion deleted = r.markAsDeleted();
    QCOMPARE(deleted.deletedAt, std::optional(now));
    QVERIFY(!deleted.isActive());
    // The 250 ms of the fixed time appear as .250, with no zone suffix for a local time.
    QCOMPARE(QString::fromStdString(deleted.toJson()["deletedAt"].get<std::string>()),
             QStringLiteral("2026-03-08T10:15:30.250"));
    // Editing a deleted trait keeps its deletedAt, so the copy stays deleted.
    const RasgoEvaluacion edited = deleted.copyWith(QStringLiteral("Proyecto"), 30);
    QCOMPARE(edited.nombre, QStringLiteral("Proyecto"));
    QCOMPARE(edited.porcentaje, 30);
    QCOMPARE(edited.deletedAt, deleted.deletedAt);
    QCOMPARE(edited.campoFormativo, QStringLiteral("Lenguajes"));
    // markAsDeleted returns a new value and leaves r active.
    QVERIFY(r.isActive());
}

// Provides main with a non-GUI application object, since these tests need no windows.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
