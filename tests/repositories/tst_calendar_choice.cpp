/*
 * Tests how LocalCalendarioRepository picks the best state or school calendar for a fixed day, and
 * how saving a calendar whose id is already stored replaces it. A FixedClock set in init() makes
 * today 2026-03-10 at 23:00. Each data row saves its calendars in order, then asks for the state
 * calendar when centro is empty or for that school's calendar otherwise, and compares the chosen
 * id, with an empty id meaning none.
 */
#include "fixtures/log_capture.h"
#include "fixtures/preference_fixture.h"
#include "repositories/local_calendario_repository.h"

#include <QtTest>

#include <memory>

namespace {

// Late in the day, so a calendar ending at midnight of 2026-03-10 still counts as current only
// when dates, not times, are compared.
const QDateTime kToday(QDate(2026, 3, 10), QTime(23, 0));

// Only the first-term start, third-term end, state, school and active flag vary; every middle date
// is 30 days after the start, and the created and updated moments are fixed.
CalendarioEscolar cal(const char* id, QDate t1Inicio, QDate t3Fin, std::optional<QString> estado,
                      std::optional<QString> centro = std::nullopt, bool activo = true) {
    const QDateTime created = QDate(2024, 1, 1).startOfDay();
    const QDateTime mid = t1Inicio.addDays(30).startOfDay();
    return CalendarioEscolar(QString::fromLatin1(id), QStringLiteral("ciclo"), t1Inicio.startOfDay(), mid, mid, mid,
                             mid, t3Fin.startOfDay(), created, created, std::move(centro), std::move(estado), {},
                             activo);
}

std::optional<QString> s(const char* text) { return QString::fromUtf8(text); }

const QDate kYearStart(2025, 8, 28), kYearEnd(2026, 7, 15);    // the year running today
const QDate kLastStart(2024, 8, 26), kLastEnd(2025, 7, 16);    // ended
const QDate kNextStart(2026, 8, 27), kNextEnd(2027, 7, 15);    // not begun

} // namespace

class TestCalendarChoice : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PreferenceFixture> m_store;
    std::unique_ptr<LogCapture> m_log;

private slots:
    void init() {
        m_log = std::make_unique<LogCapture>();
        m_store = std::make_unique<PreferenceFixture>();
        // Every lookup below judges current, ended or not begun against this clock.
        Platform::setClock(std::make_shared<FixedClock>(kToday));
    }
    void cleanup() {
        // Gives the clock back so later tests do not see the fixed day.
        Platform::setClock(nullptr);
        m_store.reset();
        m_log.reset();
    }

    void bestCalendar_data();
    void bestCalendar();
    void saveReplacesInPlace();
};

void TestCalendarChoice::bestCalendar_data() {
    QTest::addColumn<QList<CalendarioEscolar>>("stored");
    QTest::addColumn<QString>("centro"); // empty: ask for the state calendar
    QTest::addColumn<QString>("estado");
    QTest::addColumn<QString>("chosen"); // empty: none

    const QString puebla = QStringLiteral("Puebla");
    // State lookup: active calendars with no school; the requested state wins first, Federal next,
    // then the best of all state calendars.
    QTest::newRow("state: the current one over one that ended")
        << QList{cal("ended", kLastStart, kLastEnd, s("Puebla")), cal("current", kYearStart, kYearEnd, s("Puebla"))}
        << QString() << puebla << QStringLiteral("current");
    QTest::newRow("state: none for the state, Federal next")
        << QList{cal("oax", kYearStart, kYearEnd, s("Oaxaca")), cal("fed", kLastStart, kLastEnd, s("Federal"))}
        << QString() << puebla << QStringLiteral("fed");
    QTest::newRow("state: neither, best among all state calendars")
        << QList{cal("yuc", kLastStart, kLastEnd, s("Yucatán")), cal("oax", kYearStart, kYearEnd, s("Oaxaca")),
                 cal("escuela", kYearStart, kYearEnd, s("Puebla"), s("c1"))}
        << QString() << puebla << QStringLiteral("oax");
    // Lowercase "puebla" does not match "Puebla", so the Federal calendar is chosen.
    QTest::newRow("state: state name is exact text")
        << QList{cal("low", kYearStart, kYearEnd, s("puebla")), cal("fed", kLastStart, kLastEnd, s("Federal"))}
        << QString() << puebla << QStringLiteral("fed");
    QTest::newRow("state: school calendars never count")
        << QList{cal("escuela", kYearStart, kYearEnd, s("Puebla"), s("c1"))} << QString() << puebla << QString();
    QTest::newRow("state: inactive calendars never count")
        << QList{cal("off", kYearStart, kYearEnd, s("Puebla"), std::nullopt, false),
                 cal("ended", kLastStart, kLastEnd, s("Puebla"))}
        << QString() << puebla << QStringLiteral("ended");
    QTest::newRow("state: only inactive ones, none")
        << QList{cal("off", kYearStart, kYearEnd, s("Puebla"), std::nullopt, false)} << QString() << puebla
        << QString();
    // A calendar with no state name and no school counts among the state calendars and wins when
    // no other candidate exists.
    QTest::newRow("state: a state calendar without a state name") << QList{cal("nameless", kYearStart, kYearEnd, {})}
                                                                  << QString() << puebla << QStringLiteral("nameless");
    // School lookup prefers a current calendar; among current ones the latest start wins; with
    // none current the latest end wins.
    QTest::newRow("school: neither covers today, latest end")
        << QList{cal("next", kNextStart, kNextEnd, {}, s("c1")), cal("last", kLastStart, kLastEnd, {}, s("c1"))}
        << QStringLiteral("c1") << puebla << QStringLiteral("next");
    QTest::newRow("school: current beats one ending later")
        << QList{cal("next", kNextStart, kNextEnd, {}, s("c1")), cal("now", kYearStart, kYearEnd, {}, s("c1"))}
        << QStringLiteral("c1") << puebla << QStringLiteral("now");
    QTest::newRow("school: two current, latest start")
        << QList{cal("early", QDate(2025, 8, 1), kYearEnd, {}, s("c1")),
                 cal("late", QDate(2025, 9, 1), QDate(2026, 6, 1), {}, s("c1"))}
        << QStringLiteral("c1") << puebla << QStringLiteral("late");
    // Today is 03-10: ends-today and starts-today both cover it, starts-tomorrow does not, and
    // starts-today has the later start.
    QTest::newRow("school: both ends of a year count as inside, by date")
        << QList{cal("ends-today", kYearStart, QDate(2026, 3, 10), {}, s("c1")),
                 cal("starts-tomorrow", QDate(2026, 3, 11), kNextEnd, {}, s("c1")),
                 cal("starts-today", QDate(2026, 3, 10), QDate(2026, 3, 10), {}, s("c1"))}
        << QStringLiteral("c1") << puebla << QStringLiteral("starts-today");
    QTest::newRow("school: ties keep the first stored")
        << QList{cal("first", kYearStart, kYearEnd, {}, s("c1")), cal("second", kYearStart, kYearEnd, {}, s("c1"))}
        << QStringLiteral("c1") << puebla << QStringLiteral("first");
    QTest::newRow("school: tie on the latest end keeps the first stored")
        << QList{cal("first", kLastStart, kLastEnd, {}, s("c1")), cal("second", kLastStart, kLastEnd, {}, s("c1"))}
        << QStringLiteral("c1") << puebla << QStringLiteral("first");
    QTest::newRow("school: a single candidate, even one that ended")
        << QList{cal("last", kLastStart, kLastEnd, {}, s("c1")), cal("other", kYearStart, kYearEnd, {}, s("c2"))}
        << QStringLiteral("c1") << puebla << QStringLiteral("last");
    QTest::newRow("school: state calendars are not the school's")
        << QList{cal("state", kYearStart, kYearEnd, s("Puebla"))} << QStringLiteral("c1") << puebla << QString();
    QTest::newRow("school: inactive ones are skipped")
        << QList{cal("off", kYearStart, kYearEnd, {}, s("c1"), false)} << QStringLiteral("c1") << puebla << QString();
}

void TestCalendarChoice::bestCalendar() {
    QFETCH(QList<CalendarioEscolar>, stored);
    QFETCH(QString, centro);
    QFETCH(QString, estado);
    QFETCH(QString, chosen);
    LocalCalendarioRepository repo;
    for (const CalendarioEscolar& c : stored)
        repo.saveCalendario(c);
    // Every row uses distinct ids, so each save adds a calendar and none is replaced.
    QCOMPARE(repo.getAllCalendarios().size(), stored.size());
    const std::optional<CalendarioEscolar> best =
        centro.isEmpty() ? repo.getCalendarioEstatal(estado) : repo.getCalendarioEscuela(centro);
    QCOMPARE(best ? best->id : QString(), chosen);
}

void TestCalendarChoice::saveReplacesInPlace() {
    LocalCalendarioRepository repo;
    repo.saveCalendario(cal("a", kYearStart, kYearEnd, s("Puebla")));
    repo.saveCalendario(cal("b", kYearStart, kYearEnd, {}, s("c1")));
    repo.saveCalendario(cal("c", kYearStart, kYearEnd, s("Federal")));
    const EventoEspecial excepcion = {{"fecha", "2026-03-11"}, {"tipo", "excepcion"}, {"motivo", "Lluvia"}};
    // Saving id b again replaces the stored b in its place (index 1) instead of appending, so the
    // count stays at 3.
    repo.saveCalendario(cal("b", kYearStart, kYearEnd, {}, s("c1")).copyWith({excepcion}));
    const QList<CalendarioEscolar> all = repo.getAllCalendarios();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.at(1).id, QStringLiteral("b"));
    QCOMPARE(all.at(1).eventosEspeciales.size(), 1);
    QCOMPARE(all.at(1).eventosEspeciales.at(0), excepcion);
    // Read back, a stored calendar carries the moment of reading as updatedAt.
    QCOMPARE(all.at(1).updatedAt, kToday);
    // The school lookup returns the replaced version with its event.
    QCOMPARE(repo.getCalendarioEscuela(QStringLiteral("c1"))->eventosEspeciales.size(), 1);
}

QTEST_GUILESS_MAIN(TestCalendarChoice)
#include "tst_calendar_choice.moc"
