/*
 * Tests how CalendarioEscolar reads and writes JSON, its built-in fallback calendar, trimester
 * ranges and copyWith. init pins the platform clock to one fixed moment before each test and
 * cleanup removes it, so every value that defaults to "now" can be compared exactly. Reading
 * accepts snake_case or camelCase keys, while writing always produces snake_case. Wrong types and
 * unparsable dates raise RecordFormatError.
 */
#include "models/calendario_escolar.h"
#include "models/record_format_error.h"
#include "services/platform.h"

#include <QtTest>

#include <memory>
#include <stdexcept>

using Json = nlohmann::ordered_json;

namespace {

// The moment that stands for "now" in every test that does not pin its own. It includes
// milliseconds, so a written timestamp shows its full precision.
const QDateTime kReading(QDate(2025, 10, 6), QTime(9, 41, 7, 5));

void pinClock(const QDateTime& now) { Platform::setClock(std::make_shared<FixedClock>(now)); }

QString dumped(const Json& json) { return QString::fromStdString(json.dump()); }

// ordered_json keeps insertion order, so this list shows the order in which toJson wrote the keys.
QStringList keys(const Json& json) {
    QStringList result;
    for (auto it = json.begin(); it != json.end(); ++it)
        result << QString::fromStdString(it.key());
    return result;
}

const char* kSnake = R"({"id":"cal-1","centro_trabajo_id":"c1","estado_republica":"Puebla","ciclo_nombre":"2025-2026",
  "t1_inicio":"2025-08-25","t1_fin":"2025-11-28","t2_inicio":"2025-12-01","t2_fin":"2026-03-27",
  "t3_inicio":"2026-04-06","t3_fin":"2026-07-15",
  "eventos_especiales":[{"tipo":"festivo","fecha":"2025-11-17","motivo":"Revolución","extra":1}],
  "is_active":false,"created_at":"2025-08-01T12:00:00.000"})";

// The same record as kSnake under camelCase keys. The state key has a different name in this form.
const char* kCamel = R"({"id":"cal-1","centroTrabajoId":"c1","estadoMexico":"Puebla","cicloNombre":"2025-2026",
  "t1Inicio":"2025-08-25","t1Fin":"2025-11-28","t2Inicio":"2025-12-01","t2Fin":"2026-03-27",
  "t3Inicio":"2026-04-06","t3Fin":"2026-07-15",
  "eventosEspeciales":[{"tipo":"festivo","fecha":"2025-11-17","motivo":"Revolución","extra":1}],
  "isActive":false,"createdAt":"2025-08-01T12:00:00.000"})";

} // namespace

class TestCalendarioEscolar : public QObject {
    Q_OBJECT

private slots:
    void init() { pinClock(kReading); }
    void cleanup() { Platform::setClock(nullptr); }

    void builtInCalendarWritesNoId();
    void fallbackFollowsTheSchoolYear_data();
    void fallbackFollowsTheSchoolYear();
    void camelCaseReadsLikeSnakeCaseAndIsWrittenSnake();
    void snakeNullFallsBackToCamel();
    void missingValuesTakeTheirDefaults();
    void trimesterWithTimeReadsTheMomentWritesTheDay();
    void wrongTypesFail_data();
    void wrongTypesFail();
    void trimesterRange();
    void copyWithKeepsIdentityAndTimes();
};

// The fallback has no id, so the written keys begin at the school key. Its school and state are
// null, its events are empty, it is active, and its creation time is the pinned moment.
void TestCalendarioEscolar::builtInCalendarWritesNoId() {
    const Json json = CalendarioEscolar::fallback().toJson();
    QCOMPARE(keys(json), QStringList({QStringLiteral("centro_trabajo_id"), QStringLiteral("estado_republica"),
                                      QStringLiteral("ciclo_nombre"), QStringLiteral("t1_inicio"),
                                      QStringLiteral("t1_fin"), QStringLiteral("t2_inicio"), QStringLiteral("t2_fin"),
                                      QStringLiteral("t3_inicio"), QStringLiteral("t3_fin"),
                                      QStringLiteral("eventos_especiales"), QStringLiteral("is_active"),
                                      QStringLiteral("created_at")}));
    QVERIFY(json["centro_trabajo_id"].is_null());
    QVERIFY(json["estado_republica"].is_null());
    QCOMPARE(dumped(json["eventos_especiales"]), QStringLiteral("[]"));
    QCOMPARE(json["is_active"], Json(true));
    QCOMPARE(json["created_at"], Json("2025-10-06T09:41:07.005"));
}

// The cycle changes between the July row and the August row. A day in January or February still
// belongs to the cycle that began the previous August.
void TestCalendarioEscolar::fallbackFollowsTheSchoolYear_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("ciclo");
    QTest::addColumn<QList<QDate>>("fechas"); // t1Inicio .. t3Fin
    QTest::newRow("31 July") << QDate(2025, 7, 31) << QStringLiteral("2024-2025")
                             << QList<QDate>{{2024, 8, 28}, {2024, 11, 30}, {2024, 12, 1},
                                             {2025, 3, 31}, {2025, 4, 1},   {2025, 7, 15}};
    QTest::newRow("1 August") << QDate(2025, 8, 1) << QStringLiteral("2025-2026")
                              << QList<QDate>{{2025, 8, 28}, {2025, 11, 30}, {2025, 12, 1},
                                              {2026, 3, 31}, {2026, 4, 1},   {2026, 7, 15}};
    QTest::newRow("February") << QDate(2026, 2, 14) << QStringLiteral("2025-2026")
                              << QList<QDate>{{2025, 8, 28}, {2025, 11, 30}, {2025, 12, 1},
                                              {2026, 3, 31}, {2026, 4, 1},   {2026, 7, 15}};
    QTest::newRow("1 January") << QDate(2026, 1, 1) << QStringLiteral("2025-2026")
                               << QList<QDate>{{2025, 8, 28}, {2025, 11, 30}, {2025, 12, 1},
                                               {2026, 3, 31}, {2026, 4, 1},   {2026, 7, 15}};
}

void TestCalendarioEscolar::fallbackFollowsTheSchoolYear() {
    QFETCH(QDate, today);
    QFETCH(QString, ciclo);
    QFETCH(QList<QDate>, fechas);
    // A late hour of the day checks that the trimester dates come out at the start of the day,
    // whatever the clock's time.
    const QDateTime now(today, QTime(23, 30));
    pinClock(now);
    const CalendarioEscolar c = CalendarioEscolar::fallback();
    QVERIFY(c.id.isEmpty());
    QCOMPARE(c.centroTrabajoId, std::nullopt);
    QCOMPARE(c.estadoMexico, std::nullopt);
    QCOMPARE(c.cicloNombre, ciclo);
    const QList<QDateTime> actual{c.t1Inicio, c.t1Fin, c.t2Inicio, c.t2Fin, c.t3Inicio, c.t3Fin};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(actual.at(i), fechas.at(i).startOfDay());
    QVERIFY(c.eventosEspeciales.isEmpty());
    QVERIFY(c.isActive);
    QCOMPARE(c.createdAt, now);
    QCOMPARE(c.updatedAt, now);
    const DateTimeRange t2 = c.getTrimesterRange(2);
    QCOMPARE(t2.start, c.t2Inicio);
    QCOMPARE(t2.end, c.t2Fin);
}

void TestCalendarioEscolar::camelCaseReadsLikeSnakeCaseAndIsWrittenSnake() {
    const CalendarioEscolar fromSnake = CalendarioEscolar::fromJson(Json::parse(kSnake));
    const CalendarioEscolar fromCamel = CalendarioEscolar::fromJson(Json::parse(kCamel));
    const QString expected = QString::fromUtf8(
        R"({"id":"cal-1","centro_trabajo_id":"c1","estado_republica":"Puebla","ciclo_nombre":"2025-2026",)"
        R"("t1_inicio":"2025-08-25","t1_fin":"2025-11-28","t2_inicio":"2025-12-01","t2_fin":"2026-03-27",)"
        R"("t3_inicio":"2026-04-06","t3_fin":"2026-07-15",)"
        R"("eventos_especiales":[{"tipo":"festivo","fecha":"2025-11-17","motivo":"Revolución","extra":1}],)"
        R"("is_active":false,"created_at":"2025-08-01T12:00:00.000"})");
    // Events are kept exactly as read, with their key order and unknown keys.
    QCOMPARE(dumped(fromSnake.toJson()), expected);
    QCOMPARE(dumped(fromCamel.toJson()), expected);
    // appendJson must produce text identical to toJson's dump.
    std::string text;
    fromCamel.appendJson(text);
    QCOMPARE(QString::fromStdString(text), expected);
    // The built-in calendar has no id, so it has no stored form.
    text.clear();
    // Writing an id-less calendar throws instead of writing a record without an id.
    QVERIFY_THROWS_EXCEPTION(RecordFormatError, CalendarioEscolar::fallback().appendJson(text));
    QCOMPARE(fromCamel.t1Inicio, QDate(2025, 8, 25).startOfDay());
    // The input has no updated time, and the output above has no such key, so updatedAt comes from
    // the clock at reading.
    QCOMPARE(fromCamel.updatedAt, kReading);
}

void TestCalendarioEscolar::snakeNullFallsBackToCamel() {
    // A null snake_case value counts as missing, so the camelCase key is read instead, for both
    // dates and booleans.
    const CalendarioEscolar c = CalendarioEscolar::fromJson(
        Json::parse(R"({"id":"x","t1_inicio":null,"t1Inicio":"2025-08-25","is_active":null,"isActive":false})"));
    QCOMPARE(c.t1Inicio, QDate(2025, 8, 25).startOfDay());
    QVERIFY(!c.isActive);
}

void TestCalendarioEscolar::missingValuesTakeTheirDefaults() {
    const CalendarioEscolar c = CalendarioEscolar::fromJson(Json::parse(R"({"id":"x","ciclo_nombre":null})"));
    QCOMPARE(c.cicloNombre, QString());
    QCOMPARE(c.centroTrabajoId, std::nullopt);
    // One moment of reading for every missing date and for updatedAt.
    for (const QDateTime& date : {c.t1Inicio, c.t1Fin, c.t2Inicio, c.t2Fin, c.t3Inicio, c.t3Fin, c.createdAt,
                                  c.updatedAt})
        QCOMPARE(date, kReading);
    QVERIFY(c.eventosEspeciales.isEmpty());
    QVERIFY(c.isActive);
}

void TestCalendarioEscolar::trimesterWithTimeReadsTheMomentWritesTheDay() {
    const CalendarioEscolar c = CalendarioEscolar::fromJson(
        Json::parse(R"({"id":"x","t1_inicio":"2025-08-25T08:30:00.000","t3_fin":"2026-07-15T00:00:00Z"})"));
    // The time of day is kept on reading, but only the day is written back, including for a value
    // with a zone suffix.
    QCOMPARE(c.t1Inicio, QDateTime(QDate(2025, 8, 25), QTime(8, 30)));
    const Json json = c.toJson();
    QCOMPARE(json["t1_inicio"], Json("2025-08-25"));
    QCOMPARE(json["t3_fin"], Json("2026-07-15"));
}

void TestCalendarioEscolar::wrongTypesFail_data() {
    QTest::addColumn<QString>("json");
    QTest::newRow("no id") << QStringLiteral(R"({"ciclo_nombre":"2025-2026"})");
    QTest::newRow("null id") << QStringLiteral(R"({"id":null})");
    QTest::newRow("numeric id") << QStringLiteral(R"({"id":7})");
    QTest::newRow("numeric school") << QStringLiteral(R"({"id":"x","centro_trabajo_id":5})");
    QTest::newRow("numeric cycle name") << QStringLiteral(R"({"id":"x","ciclo_nombre":2025})");
    QTest::newRow("date that does not parse") << QStringLiteral(R"({"id":"x","t2_fin":"31/03/2026"})");
    QTest::newRow("date as number") << QStringLiteral(R"({"id":"x","t2_fin":20260331})");
    QTest::newRow("events as object") << QStringLiteral(R"({"id":"x","eventos_especiales":{}})");
    QTest::newRow("active as text") << QStringLiteral(R"({"id":"x","is_active":"true"})");
    QTest::newRow("wrong type under camel key") << QStringLiteral(R"({"id":"x","cicloNombre":5})");
    QTest::newRow("not an object") << QStringLiteral(R"(["x"])");
    // Wraps the reason in 40 levels of nested arrays. The text is still valid JSON, and it must be
    // rejected with RecordFormatError.
    QTest::newRow("event nested past reason")
        << QStringLiteral(R"({"id":"x","eventos_especiales":[{"tipo":"festivo","motivo":%1"Hoy"%2}]})")
               .arg(QString(QStringLiteral("[")).repeated(40), QString(QStringLiteral("]")).repeated(40));
}

void TestCalendarioEscolar::wrongTypesFail() {
    QFETCH(QString, json);
    // Every row parses as JSON, so the exception must come from fromJson itself.
    QVERIFY_THROWS_EXCEPTION(RecordFormatError, CalendarioEscolar::fromJson(Json::parse(json.toStdString())));
}

void TestCalendarioEscolar::trimesterRange() {
    const CalendarioEscolar c = CalendarioEscolar::fromJson(Json::parse(kSnake));
    QCOMPARE(c.getTrimesterRange(1).start, c.t1Inicio);
    QCOMPARE(c.getTrimesterRange(1).end, c.t1Fin);
    QCOMPARE(c.getTrimesterRange(3).start, c.t3Inicio);
    QCOMPARE(c.getTrimesterRange(3).end, c.t3Fin);
    // Zero, four and minus one each throw std::invalid_argument with the same message. Any other
    // exception type escapes the catch and fails the test.
    for (int bad : {0, 4, -1}) {
        try {
            c.getTrimesterRange(bad);
            QFAIL("no error");
        } catch (const std::invalid_argument& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Invalid trimester number"));
        }
    }
}

void TestCalendarioEscolar::copyWithKeepsIdentityAndTimes() {
    const CalendarioEscolar c = CalendarioEscolar::fromJson(Json::parse(kSnake));
    // Key order here differs from kSnake's event, and the written copy keeps this order.
    const EventoEspecial excepcion = {{"fecha", "2025-11-18"}, {"tipo", "excepcion"}, {"motivo", "Lluvia"}};
    const CalendarioEscolar copy = c.copyWith({excepcion});
    QCOMPARE(copy.id, c.id);
    QCOMPARE(copy.createdAt, c.createdAt);
    QCOMPARE(copy.updatedAt, c.updatedAt);
    QCOMPARE(copy.centroTrabajoId, c.centroTrabajoId);
    QCOMPARE(copy.isActive, c.isActive);
    QCOMPARE(dumped(copy.toJson()["eventos_especiales"]),
             QStringLiteral(R"([{"fecha":"2025-11-18","tipo":"excepcion","motivo":"Lluvia"}])"));
    // The original keeps its one event; copyWith does not change it.
    QCOMPARE(c.eventosEspeciales.size(), 1);
    // Equality holds although the events differ, so == does not compare the events.
    QVERIFY(copy == c);
}

// No widgets are used, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestCalendarioEscolar)
#include "tst_calendario_escolar.moc"
