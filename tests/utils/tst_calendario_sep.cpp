/*
 * Checks how CalendarioSEP sorts a date into a TipoDiaEscolar and the tooltip text it gives for
 * it. The input is a CalendarioEscolar whose term bounds are moments and whose events are JSON
 * objects. Helpers build a 2025-2026 year and its event objects. The rows cover the built-in year,
 * which events take priority, daylight-saving changes inside vacations, year bounds that fall at
 * times other than midnight, the time of day a date is asked with, and warnings for malformed
 * events. The Tijuana zone puts both clock changes inside the year.
 */
#include "tijuana_zone.h"
#include "fixtures/log_capture.h"
#include "models/calendario_escolar.h"
#include "services/platform.h"
#include "utils/calendario_sep.h"

#include <QtTest>

#include <memory>

using Json = nlohmann::ordered_json;

namespace {

QDate d(int y, int m, int day) { return QDate(y, m, day); }

// The 2025-2026 school year with the given events.
CalendarioEscolar calendario(QList<EventoEspecial> eventos, const QString& id = QStringLiteral("cal-1")) {
    // Terms as local start-of-day moments. The year runs from 28 Aug 2025 to 15 Jul 2026, with the
    // second term from 1 Dec and the third from 1 Apr.
    auto at = [](int y, int m, int day) { return QDate(y, m, day).startOfDay(); };
    const QDateTime created = at(2025, 8, 1);
    return CalendarioEscolar(id, QStringLiteral("2025-2026"), at(2025, 8, 28), at(2025, 11, 30), at(2025, 12, 1),
                             at(2026, 3, 31), at(2026, 4, 1), at(2026, 7, 15), created, created, std::nullopt,
                             QStringLiteral("Baja California"), std::move(eventos));
}

// One-day event; motivo is added only when one is given, so the rows can check the default texts.
EventoEspecial dia(const char* tipo, const char* fecha, const char* motivo = nullptr) {
    Json e = {{"fecha", fecha}, {"tipo", tipo}};
    if (motivo)
        e["motivo"] = motivo;
    return e;
}

// Vacation from inicio to fin, both days included: the rows expect the fin day to be vacation and
// the Monday after it to be a working day.
EventoEspecial vacaciones(const char* inicio, const char* fin) {
    return Json{{"tipo", "vacaciones"}, {"inicio", inicio}, {"fin", fin}, {"motivo", "Vacaciones"}};
}

} // namespace

// Lets TipoDiaEscolar be a data column and be read with QFETCH.
Q_DECLARE_METATYPE(TipoDiaEscolar)

// Runs with TZ=America/Tijuana: clocks go forward on 8 March 2026 and back
// on 2 November 2025.
class TestCalendarioSEP : public QObject {
    Q_OBJECT

private slots:
    void builtInCalendarBoundsTheYear_data();
    void builtInCalendarBoundsTheYear();
    void eventsAndTheirPriority_data();
    void eventsAndTheirPriority();
    void vacationAcrossDaylightSavingChange_data();
    void vacationAcrossDaylightSavingChange();
    void cycleBoundsCompareTheDaysMidnight_data();
    void cycleBoundsCompareTheDaysMidnight();
    void timeOfDayPlaysNoPart();
    void tooltipNamesEachType();
    void malformedEventIsSkippedAndWarnedOncePerCalendar();
};

void TestCalendarioSEP::builtInCalendarBoundsTheYear_data() {
    QTest::addColumn<QDate>("fecha");
    QTest::addColumn<TipoDiaEscolar>("tipo");
    QTest::newRow("day before T1") << d(2025, 8, 27) << TipoDiaEscolar::fueraDeCiclo;
    QTest::newRow("first day of T1 (Thu)") << d(2025, 8, 28) << TipoDiaEscolar::habil;
    QTest::newRow("Saturday") << d(2025, 8, 30) << TipoDiaEscolar::finDeSemana;
    QTest::newRow("Sunday") << d(2025, 8, 31) << TipoDiaEscolar::finDeSemana;
    QTest::newRow("Monday") << d(2025, 9, 1) << TipoDiaEscolar::habil;
    QTest::newRow("between T1 and T2 (Mon)") << d(2025, 12, 1) << TipoDiaEscolar::habil;
    QTest::newRow("last day of T3 (Wed)") << d(2026, 7, 15) << TipoDiaEscolar::habil;
    QTest::newRow("day after T3") << d(2026, 7, 16) << TipoDiaEscolar::fueraDeCiclo;
    // Falling outside the year outranks being a weekend.
    QTest::newRow("weekend after the year is outside it") << d(2026, 7, 18) << TipoDiaEscolar::fueraDeCiclo;
}

void TestCalendarioSEP::builtInCalendarBoundsTheYear() {
    QFETCH(QDate, fecha);
    QFETCH(TipoDiaEscolar, tipo);
    // The built-in calendar is built while the fixed clock reads 1 Oct 2025, and the rows expect
    // the 2025-2026 year. The clock is cleared right after, so only the construction runs under
    // it.
    Platform::setClock(std::make_shared<FixedClock>(QDateTime(QDate(2025, 10, 1), QTime(9, 0))));
    const CalendarioSEP util(CalendarioEscolar::fallback());
    Platform::setClock(nullptr);
    QCOMPARE(util.getTipoDia(fecha), tipo);
    // isHabil must agree with getTipoDia on every row.
    QCOMPARE(util.isHabil(fecha), tipo == TipoDiaEscolar::habil);
}

// The rows fix the order. Falling outside the year or on a weekend outranks any event; then come
// exception, holiday, council and vacation. Events with an unknown kind, or missing a date or an
// end, change nothing. An exception's tooltip is its motivo, with a default text when it has none.
void TestCalendarioSEP::eventsAndTheirPriority_data() {
    QTest::addColumn<QList<EventoEspecial>>("eventos");
    QTest::addColumn<QDate>("fecha");
    QTest::addColumn<TipoDiaEscolar>("tipo");
    QTest::addColumn<QString>("tooltip");

    // Monday 17 November 2025.
    const QDate lunes = d(2025, 11, 17);
    const QString festivo = QStringLiteral("Suspensión de labores (Festivo)");
    QTest::newRow("holiday") << QList{dia("festivo", "2025-11-17")} << lunes << TipoDiaEscolar::festivo << festivo;
    QTest::newRow("exception outranks holiday")
        << QList{dia("festivo", "2025-11-17"), dia("excepcion", "2025-11-17", "Junta de padres")} << lunes
        << TipoDiaEscolar::excepcion << QStringLiteral("Junta de padres");
    QTest::newRow("exception without reason") << QList{dia("excepcion", "2025-11-17")} << lunes
                                              << TipoDiaEscolar::excepcion << QStringLiteral("Excepción programada");
    // When the same day has two exceptions, the later one's reason is the one used.
    QTest::newRow("later exception of the day replaces the reason")
        << QList{dia("excepcion", "2025-11-17", "Junta"), dia("excepcion", "2025-11-17", "Lluvia")} << lunes
        << TipoDiaEscolar::excepcion << QStringLiteral("Lluvia");
    QTest::newRow("holiday outranks council and vacation")
        << QList{vacaciones("2025-11-10", "2025-11-21"), dia("cte", "2025-11-17"), dia("festivo", "2025-11-17")}
        << lunes << TipoDiaEscolar::festivo << festivo;
    QTest::newRow("council outranks vacation")
        << QList{vacaciones("2025-11-10", "2025-11-21"), dia("cte", "2025-11-17")} << lunes
        << TipoDiaEscolar::consejoTecnico << QStringLiteral("Consejo Técnico Escolar");
    QTest::newRow("council on a Saturday stays weekend")
        << QList{dia("cte", "2025-11-22")} << d(2025, 11, 22) << TipoDiaEscolar::finDeSemana
        << QStringLiteral("Fin de Semana");
    QTest::newRow("exception on a Sunday stays weekend")
        << QList{dia("excepcion", "2025-11-23", "x")} << d(2025, 11, 23) << TipoDiaEscolar::finDeSemana
        << QStringLiteral("Fin de Semana");
    QTest::newRow("holiday outside the year stays outside")
        << QList{dia("festivo", "2026-07-20")} << d(2026, 7, 20) << TipoDiaEscolar::fueraDeCiclo
        << QStringLiteral("Fuera de Ciclo Escolar");
    QTest::newRow("unknown kind is ignored") << QList{dia("puente", "2025-11-17")} << lunes << TipoDiaEscolar::habil
                                             << QStringLiteral("Día Hábil");
    QTest::newRow("no kind is ignored") << QList<EventoEspecial>{Json{{"fecha", "2025-11-17"}}} << lunes
                                        << TipoDiaEscolar::habil << QStringLiteral("Día Hábil");
    QTest::newRow("holiday without date is ignored")
        << QList<EventoEspecial>{Json{{"tipo", "festivo"}}} << lunes << TipoDiaEscolar::habil
        << QStringLiteral("Día Hábil");
    QTest::newRow("vacation without end adds nothing")
        << QList<EventoEspecial>{Json{{"tipo", "vacaciones"}, {"inicio", "2025-11-10"}}} << lunes
        << TipoDiaEscolar::habil << QStringLiteral("Día Hábil");
    QTest::newRow("vacation ending before it starts adds nothing")
        << QList{vacaciones("2025-11-21", "2025-11-10")} << lunes << TipoDiaEscolar::habil
        << QStringLiteral("Día Hábil");
    // Only the date part of a value that includes a time is used.
    QTest::newRow("dates written with a time count by their day")
        << QList{dia("festivo", "2025-11-17T00:00:00.000")} << lunes << TipoDiaEscolar::festivo << festivo;
}

void TestCalendarioSEP::eventsAndTheirPriority() {
    QFETCH(QList<EventoEspecial>, eventos);
    QFETCH(QDate, fecha);
    QFETCH(TipoDiaEscolar, tipo);
    QFETCH(QString, tooltip);
    const CalendarioSEP util(calendario(eventos));
    QCOMPARE(util.getTipoDia(fecha), tipo);
    QCOMPARE(util.obtenerTooltipInhabil(fecha), tooltip);
    // Only an exception has a reason, and it must equal the tooltip.
    if (tipo == TipoDiaEscolar::excepcion)
        QCOMPARE(util.getMotivoExcepcion(fecha), std::optional(tooltip));
}

// Midnight on 2 Mar plus 7 × 86400 s lands at 01:00 on 9 Mar, because 8 Mar has only 23 hours. The
// rows on both sides of each change check that days are matched by calendar date. The autumn
// vacation spans the 25-hour day of 2 Nov, and the winter one crosses the new year.
void TestCalendarioSEP::vacationAcrossDaylightSavingChange_data() {
    QTest::addColumn<QDate>("fecha");
    QTest::addColumn<TipoDiaEscolar>("tipo");
    QTest::newRow("Fri before") << d(2026, 2, 27) << TipoDiaEscolar::habil;
    QTest::newRow("Sun before") << d(2026, 3, 1) << TipoDiaEscolar::finDeSemana;
    QTest::newRow("Mon 2 (first day)") << d(2026, 3, 2) << TipoDiaEscolar::vacaciones;
    QTest::newRow("Fri 6") << d(2026, 3, 6) << TipoDiaEscolar::vacaciones;
    QTest::newRow("Sat 7") << d(2026, 3, 7) << TipoDiaEscolar::finDeSemana;
    QTest::newRow("Sun 8 (23 hours)") << d(2026, 3, 8) << TipoDiaEscolar::finDeSemana;
    QTest::newRow("Mon 9 (after the change)") << d(2026, 3, 9) << TipoDiaEscolar::vacaciones;
    QTest::newRow("Fri 13 (last day)") << d(2026, 3, 13) << TipoDiaEscolar::vacaciones;
    QTest::newRow("Mon 16 after") << d(2026, 3, 16) << TipoDiaEscolar::habil;
    // Clocks go back on 2 November 2025.
    QTest::newRow("autumn: Fri 31 Oct") << d(2025, 10, 31) << TipoDiaEscolar::vacaciones;
    QTest::newRow("autumn: Mon 3 Nov") << d(2025, 11, 3) << TipoDiaEscolar::vacaciones;
    QTest::newRow("autumn: Tue 4 Nov (last day)") << d(2025, 11, 4) << TipoDiaEscolar::vacaciones;
    QTest::newRow("autumn: Wed 5 Nov") << d(2025, 11, 5) << TipoDiaEscolar::habil;
    QTest::newRow("winter: Mon 22 Dec") << d(2025, 12, 22) << TipoDiaEscolar::vacaciones;
    QTest::newRow("winter: Tue 6 Jan") << d(2026, 1, 6) << TipoDiaEscolar::vacaciones;
    QTest::newRow("winter: Wed 7 Jan") << d(2026, 1, 7) << TipoDiaEscolar::habil;
}

void TestCalendarioSEP::vacationAcrossDaylightSavingChange() {
    QFETCH(QDate, fecha);
    QFETCH(TipoDiaEscolar, tipo);
    // Without the Tijuana zone this day would be 24 hours, and the rows would pass without testing
    // any clock change.
    QVERIFY(d(2026, 3, 8).startOfDay().secsTo(d(2026, 3, 9).startOfDay()) == 23 * 3600); // the zone is in effect
    const CalendarioSEP util(calendario({vacaciones("2026-03-02", "2026-03-13"),
                                         vacaciones("2025-10-30", "2025-11-04"),
                                         vacaciones("2025-12-22", "2026-01-06")}));
    QCOMPARE(util.getTipoDia(fecha), tipo);
    // The QDate and the QDateTime forms must give the same answer.
    QCOMPARE(util.getTipoDia(fecha.startOfDay()), tipo);
}

// In July and August Tijuana is at UTC-7. So 00:00 UTC on 25 Aug is 17:00 on 24 Aug local, before
// that day's midnight, and the start day counts. 00:00 UTC on 15 Jul is 17:00 on 14 Jul, so 15
// Jul's midnight falls after the end and that day is outside, while 14 Jul stays inside. A start
// at 10:00 leaves its own day out, because that day's midnight comes before it.
void TestCalendarioSEP::cycleBoundsCompareTheDaysMidnight_data() {
    QTest::addColumn<QDateTime>("t1Inicio");
    QTest::addColumn<QDateTime>("t3Fin");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<TipoDiaEscolar>("tipo");
    const QDateTime start = d(2025, 8, 25).startOfDay(); // a Monday
    const QDateTime end = d(2026, 7, 15).startOfDay();   // a Wednesday
    const QDateTime startAtTen(d(2025, 8, 25), QTime(10, 0));
    const QDateTime endAtTen(d(2026, 7, 15), QTime(10, 0));
    // Midnight in UTC is the evening before in Tijuana.
    const QDateTime endUtc(d(2026, 7, 15), QTime(0, 0), Qt::UTC);
    const QDateTime startUtc(d(2025, 8, 25), QTime(0, 0), Qt::UTC);
    QTest::newRow("start at midnight") << start << end << d(2025, 8, 25) << TipoDiaEscolar::habil;
    QTest::newRow("start at 10:00") << startAtTen << end << d(2025, 8, 25) << TipoDiaEscolar::fueraDeCiclo;
    QTest::newRow("day after a start at 10:00") << startAtTen << end << d(2025, 8, 26) << TipoDiaEscolar::habil;
    QTest::newRow("start at UTC midnight") << startUtc << end << d(2025, 8, 25) << TipoDiaEscolar::habil;
    QTest::newRow("end at midnight") << start << end << d(2026, 7, 15) << TipoDiaEscolar::habil;
    QTest::newRow("end at 10:00") << start << endAtTen << d(2026, 7, 15) << TipoDiaEscolar::habil;
    QTest::newRow("day after the end") << start << endAtTen << d(2026, 7, 16) << TipoDiaEscolar::fueraDeCiclo;
    QTest::newRow("end at UTC midnight") << start << endUtc << d(2026, 7, 15) << TipoDiaEscolar::fueraDeCiclo;
    QTest::newRow("day before an end at UTC midnight") << start << endUtc << d(2026, 7, 14) << TipoDiaEscolar::habil;
}

// The day's local midnight is compared with the moments that bound the year.
void TestCalendarioSEP::cycleBoundsCompareTheDaysMidnight() {
    QFETCH(QDateTime, t1Inicio);
    QFETCH(QDateTime, t3Fin);
    QFETCH(QDate, day);
    QFETCH(TipoDiaEscolar, tipo);
    CalendarioEscolar c = calendario({});
    c.t1Inicio = t1Inicio;
    c.t3Fin = t3Fin;
    const CalendarioSEP sep(c);
    QCOMPARE(sep.getTipoDia(day), tipo);
    // A time late in the day gives the same answer, since only the day's midnight is compared.
    QCOMPARE(sep.getTipoDia(QDateTime(day, QTime(23, 59))), tipo);
}

void TestCalendarioSEP::timeOfDayPlaysNoPart() {
    const CalendarioSEP util(calendario({vacaciones("2026-03-02", "2026-03-13"), dia("festivo", "2025-11-17")}));
    // The last minute of the holiday is still a holiday, and the next midnight is an ordinary
    // working day.
    QCOMPARE(util.getTipoDia(QDateTime(d(2025, 11, 17), QTime(23, 59))), TipoDiaEscolar::festivo);
    QCOMPARE(util.getTipoDia(QDateTime(d(2025, 11, 18), QTime(0, 0))), TipoDiaEscolar::habil);
    // The last second of the final vacation day, and the first and last days of the year at their
    // edge times.
    QCOMPARE(util.getTipoDia(QDateTime(d(2026, 3, 13), QTime(23, 59, 59))), TipoDiaEscolar::vacaciones);
    QCOMPARE(util.getTipoDia(QDateTime(d(2026, 7, 15), QTime(23, 59))), TipoDiaEscolar::habil);
    QCOMPARE(util.getTipoDia(QDateTime(d(2025, 8, 28), QTime(0, 0))), TipoDiaEscolar::habil);
}

void TestCalendarioSEP::tooltipNamesEachType() {
    const CalendarioSEP util(calendario({vacaciones("2025-12-22", "2026-01-06"), dia("cte", "2025-11-28"),
                                         dia("festivo", "2025-11-17"), dia("excepcion", "2025-11-18", "Lluvia")}));
    // One date of each type, each with its own tooltip text.
    QCOMPARE(util.obtenerTooltipInhabil(d(2025, 11, 19)), QStringLiteral("Día Hábil"));
    QCOMPARE(util.obtenerTooltipInhabil(d(2025, 11, 22)), QStringLiteral("Fin de Semana"));
    QCOMPARE(util.obtenerTooltipInhabil(d(2025, 12, 23)), QStringLiteral("Vacaciones"));
    QCOMPARE(util.obtenerTooltipInhabil(d(2025, 11, 28)), QStringLiteral("Consejo Técnico Escolar"));
    QCOMPARE(util.obtenerTooltipInhabil(d(2025, 11, 17)), QStringLiteral("Suspensión de labores (Festivo)"));
    QCOMPARE(util.obtenerTooltipInhabil(d(2025, 8, 1)), QStringLiteral("Fuera de Ciclo Escolar"));
    QCOMPARE(util.obtenerTooltipInhabil(d(2025, 11, 18)), QStringLiteral("Lluvia"));
    QCOMPARE(util.getMotivoExcepcion(d(2025, 11, 18)), std::optional<QString>(QStringLiteral("Lluvia")));
    // A holiday has no exception reason.
    QCOMPARE(util.getMotivoExcepcion(d(2025, 11, 17)), std::nullopt);
}

void TestCalendarioSEP::malformedEventIsSkippedAndWarnedOncePerCalendar() {
    LogCapture log;
    // Six entries are malformed: a number as the date, a number as the kind, a date that does not
    // parse, a month 13, an object as motivo, and an array. Two good events, on 17 and 21 Nov,
    // surround them.
    const QList<EventoEspecial> eventos{
        dia("festivo", "2025-11-17"),
        Json{{"tipo", "festivo"}, {"fecha", 20251118}},                            // a number for a date
        Json{{"tipo", 3}, {"fecha", "2025-11-19"}},                                 // a number for the kind
        dia("cte", "mañana"),                                                       // a date that does not parse
        Json{{"tipo", "vacaciones"}, {"inicio", "2025-12-22"}, {"fin", "2026-13-06"}}, // a month 13
        Json{{"tipo", "excepcion"}, {"fecha", "2025-11-20"}, {"motivo", Json::object()}},
        Json::array(), // not an object at all
        dia("excepcion", "2025-11-21", "Lluvia"),
    };
    const CalendarioSEP first(calendario(eventos, QStringLiteral("cal-a")));
    // The good events still count; the bad ones change nothing.
    QCOMPARE(first.getTipoDia(d(2025, 11, 17)), TipoDiaEscolar::festivo);
    QCOMPARE(first.getTipoDia(d(2025, 11, 18)), TipoDiaEscolar::habil);
    QCOMPARE(first.getTipoDia(d(2025, 11, 19)), TipoDiaEscolar::habil);
    QCOMPARE(first.getTipoDia(d(2025, 12, 23)), TipoDiaEscolar::habil);
    // The exception whose motivo is an object is skipped whole; it does not fall back to the
    // default reason.
    QCOMPARE(first.getTipoDia(d(2025, 11, 20)), TipoDiaEscolar::habil);
    QCOMPARE(first.getTipoDia(d(2025, 11, 21)), TipoDiaEscolar::excepcion);

    const QString fragment = QStringLiteral("(id: cal-a): se omite un evento especial mal formado");
    // One warning for each of the six malformed entries, tagged with the calendar's id.
    QCOMPARE(log.count(QStringLiteral("WARNING"), fragment), 6);
    // The warning quotes the text that could not be read.
    QVERIFY(log.text().contains(QStringLiteral("mañana")));

    // A screen redrawing builds the classifier again: no new lines.
    const CalendarioSEP again(calendario(eventos, QStringLiteral("cal-a")));
    QCOMPARE(again.getTipoDia(d(2025, 11, 21)), TipoDiaEscolar::excepcion);
    // A second classifier for the same calendar id adds no warnings, so the record of what was
    // already reported outlives a single instance.
    QCOMPARE(log.count(QStringLiteral("WARNING"), fragment), 6);

    // Another calendar with the same bad row is reported on its own.
    const CalendarioSEP other(calendario({eventos.at(1)}, QStringLiteral("cal-b")));
    // The same bad entry under another id is warned about again, once.
    QCOMPARE(log.count(QStringLiteral("WARNING"), QStringLiteral("(id: cal-b)")), 1);
}

QTEST_GUILESS_MAIN(TestCalendarioSEP)
#include "tst_calendario_sep.moc"
