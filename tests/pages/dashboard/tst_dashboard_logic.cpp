// The dashboard's rules without a screen: trimester cards for a pinned
// "today", the week of the strip, percentages and day counts.

#include "pages/dashboard/dashboard_logic.h"
#include "utils/asistencia_text.h"
#include "utils/percent.h"

#include <QTest>
#include <QTime>

namespace Logic = DashboardLogic;

namespace {

// Trimester bounds are QDateTime values. midnight gives the start of a day, so only the date
// matters unless a row sets a time.
QDateTime midnight(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// The built-in calendar's trimesters of the 2025-2026 school year.
QList<DateTimeRange> cicloBase() {
    // Three back-to-back ranges with no gap: 30 Nov ends the first and 1 Dec starts the second.
    return {{midnight(2025, 8, 28), midnight(2025, 11, 30)},
            {midnight(2025, 12, 1), midnight(2026, 3, 31)},
            {midnight(2026, 4, 1), midnight(2026, 7, 15)}};
}

// The same year with a week between the first and second trimesters, and
// the last days stored with a time of day.
QList<DateTimeRange> cicloConHueco() {
    // Leaves 29 Nov to 7 Dec outside every trimester. The first range ends at 18:00 and the third
    // at 23:59, which checks that comparisons go by the date.
    return {{midnight(2025, 8, 28), QDateTime(QDate(2025, 11, 28), QTime(18, 0))},
            {midnight(2025, 12, 8), midnight(2026, 3, 31)},
            {midnight(2026, 4, 1), QDateTime(QDate(2026, 7, 15), QTime(23, 59))}};
}

// A student of group g1; only the id takes part in the day counts.
Alumno alumno(const QString& id) {
    return Alumno(id, QStringLiteral("g1"), QStringLiteral("Paterno ") + id, std::nullopt, QStringLiteral("N"),
                  QStringLiteral("Femenino"));
}

// A mark at midnight of the given day.
Asistencia marca(const QString& id, const QString& grupo, const QString& alumnoId, const QDate& day,
                 EstadoAsistencia estado) {
    return Asistencia(id, grupo, alumnoId, QDateTime(day, QTime(0, 0)), estado);
}

} // namespace

class TestDashboardLogic : public QObject {
    Q_OBJECT

private slots:
    void trimesterCards_data() {
        QTest::addColumn<QList<DateTimeRange>>("ranges");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<int>("active");

        const QString enCurso = QStringLiteral("En curso");
        const QString fin = QStringLiteral("Finalizado");
        const QString prox = QStringLiteral("Próximo");
        QTest::newRow("first day of the first trimester")
            << cicloBase() << QDate(2025, 8, 28) << QStringList{enCurso, prox, prox} << 1;
        QTest::newRow("last day of the first trimester")
            << cicloBase() << QDate(2025, 11, 30) << QStringList{enCurso, prox, prox} << 1;
        QTest::newRow("the day after it") << cicloBase() << QDate(2025, 12, 1) << QStringList{fin, enCurso, prox} << 2;
        QTest::newRow("last day of the year")
            << cicloBase() << QDate(2026, 7, 15) << QStringList{fin, fin, enCurso} << 3;
        // 3 Dec falls in the gap: the first trimester has ended, the second has not begun and none
        // is En curso. activeTrimester then gives 3, as it does before and after the year.
        QTest::newRow("a day between two trimesters")
            << cicloConHueco() << QDate(2025, 12, 3) << QStringList{fin, prox, prox} << 3;
        // The end is stored as 28 Nov 18:00, yet the whole of 28 Nov still counts as the first
        // trimester.
        QTest::newRow("last day stored with a time of day")
            << cicloConHueco() << QDate(2025, 11, 28) << QStringList{enCurso, prox, prox} << 1;
        QTest::newRow("before the year") << cicloBase() << QDate(2025, 8, 27) << QStringList{prox, prox, prox} << 3;
        QTest::newRow("after the year") << cicloBase() << QDate(2026, 7, 16) << QStringList{fin, fin, fin} << 3;
    }

    void trimesterCards() {
        QFETCH(QList<DateTimeRange>, ranges);
        QFETCH(QDate, today);
        QFETCH(QStringList, statuses);
        QFETCH(int, active);

        // Checks each of the three trimesters. isCurrent must be true exactly when the status is
        // En curso.
        for (int n = 1; n <= 3; ++n) {
            const auto info = Logic::getTriInfo(ranges, n, today);
            QVERIFY(info);
            QCOMPARE(info->status, statuses.at(n - 1));
            QCOMPARE(info->isCurrent, statuses.at(n - 1) == QStringLiteral("En curso"));
        }
        QCOMPARE(Logic::activeTrimester(ranges, today), active);
    }

    void trimesterCardTexts() {
        const auto first = Logic::getTriInfo(cicloBase(), 1, QDate(2025, 9, 1));
        QVERIFY(first);
        QCOMPARE(first->title, QStringLiteral("1er Trimestre"));
        // The dates come from the range bounds as day plus Spanish month abbreviation, e.g. 28 Aug
        // becomes "28 Ago".
        QCOMPARE(first->dates, QStringLiteral("28 Ago - 30 Nov"));
        QCOMPARE(first->color, QColor::fromRgba(0xFF4A90E2));
        const auto second = Logic::getTriInfo(cicloBase(), 2, QDate(2025, 9, 1));
        QCOMPARE(second->title, QStringLiteral("2do Trimestre"));
        QCOMPARE(second->dates, QStringLiteral("1 Dic - 31 Mar"));
        QCOMPARE(second->color, QColor::fromRgba(0xFFF5A623));
        const auto third = Logic::getTriInfo(cicloBase(), 3, QDate(2025, 9, 1));
        QCOMPARE(third->title, QStringLiteral("3er Trimestre"));
        QCOMPARE(third->dates, QStringLiteral("1 Abr - 15 Jul"));
        QCOMPARE(third->color, QColor::fromRgba(0xFF7ED321));

        // Nothing to show while the ranges are not loaded.
        QVERIFY(!Logic::getTriInfo({}, 1, QDate(2025, 9, 1)));
        // With no ranges loaded, activeTrimester gives 0, unlike the 3 it gives for a day outside
        // a loaded year.
        QCOMPARE(Logic::activeTrimester({}, QDate(2025, 9, 1)), 0);
    }

    // The tests run in a zone that changes its clocks (see CMakeLists), so
    // a walk in hours would land on the wrong day around the changes.
    void week_data() {
        QTest::addColumn<QDate>("base");
        QTest::addColumn<QDate>("monday");
        QTest::addColumn<QDate>("friday");

        QTest::newRow("monday") << QDate(2025, 3, 10) << QDate(2025, 3, 10) << QDate(2025, 3, 14);
        QTest::newRow("wednesday") << QDate(2025, 3, 12) << QDate(2025, 3, 10) << QDate(2025, 3, 14);
        QTest::newRow("friday") << QDate(2025, 3, 14) << QDate(2025, 3, 10) << QDate(2025, 3, 14);
        QTest::newRow("saturday shows the week just ended")
            << QDate(2025, 3, 15) << QDate(2025, 3, 10) << QDate(2025, 3, 14);
        QTest::newRow("sunday shows the week just ended")
            << QDate(2025, 3, 16) << QDate(2025, 3, 10) << QDate(2025, 3, 14);
        // 9 March 2025 is a Sunday, so it maps back to the week of 3 to 7 March.
        QTest::newRow("sunday of a clock change") << QDate(2025, 3, 9) << QDate(2025, 3, 3) << QDate(2025, 3, 7);
        QTest::newRow("week after the clocks go back")
            << QDate(2025, 11, 4) << QDate(2025, 11, 3) << QDate(2025, 11, 7);
        QTest::newRow("month end on a friday") << QDate(2025, 1, 31) << QDate(2025, 1, 27) << QDate(2025, 1, 31);
        QTest::newRow("week across a month end") << QDate(2025, 5, 1) << QDate(2025, 4, 28) << QDate(2025, 5, 2);
        QTest::newRow("week across a year end") << QDate(2026, 1, 1) << QDate(2025, 12, 29) << QDate(2026, 1, 2);
        // Sunday 4 January 2026 maps back across the year end to Monday 29 December.
        QTest::newRow("first sunday of a year") << QDate(2026, 1, 4) << QDate(2025, 12, 29) << QDate(2026, 1, 2);
        // Tuesday 29 February 2028 gives 28 February to 3 March, so the week crosses the leap day.
        QTest::newRow("leap day") << QDate(2028, 2, 29) << QDate(2028, 2, 28) << QDate(2028, 3, 3);
    }

    void week() {
        QFETCH(QDate, base);
        QFETCH(QDate, monday);
        QFETCH(QDate, friday);

        // weekDays(base) must give five dates, each exactly one calendar day after the previous
        // one by daysTo. A date skipped or repeated around a clock change fails the loop.
        const QList<QDate> days = Logic::weekDays(base);
        QCOMPARE(days.size(), 5);
        QCOMPARE(days.first(), monday);
        QCOMPARE(days.last(), friday);
        for (int i = 1; i < days.size(); ++i)
            QCOMPARE(days.at(i - 1).daysTo(days.at(i)), 1);
        // weekMonday must agree with the first day of weekDays.
        QCOMPARE(Logic::weekMonday(base), monday);
    }

    void percentage_data() {
        QTest::addColumn<int>("present");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QColor>("color");

        const QColor green = QColor::fromRgba(0xFF388E3C);
        const QColor orange = QColor::fromRgba(0xFFF57C00);
        const QColor red = QColor::fromRgba(0xFFD32F2F);
        QTest::newRow("everyone present") << 10 << 10 << 100 << green;
        QTest::newRow("9 of 10") << 9 << 10 << 90 << green;
        QTest::newRow("7 of 10") << 7 << 10 << 70 << orange;
        QTest::newRow("2 of 3 (66.7)") << 2 << 3 << 67 << red;
        // halvesUp rounds a .5 up: 57.5 gives 58 and 12.5 gives 13.
        QTest::newRow("23 of 40 (57.5, a half rounds up)") << 23 << 40 << 58 << red;
        QTest::newRow("1 of 8 (12.5)") << 1 << 8 << 13 << red;
        // The colour follows the rounded value: 89.5 rounds to 90 and takes green, and 69.5 rounds
        // to 70 and takes orange.
        QTest::newRow("179 of 200 (89.5) reaches green") << 179 << 200 << 90 << green;
        QTest::newRow("139 of 200 (69.5) reaches orange") << 139 << 200 << 70 << orange;
        QTest::newRow("1 of 3 (33.3)") << 1 << 3 << 33 << red;
        QTest::newRow("nobody present") << 0 << 5 << 0 << red;
    }

    void percentage() {
        QFETCH(int, present);
        QFETCH(int, records);
        QFETCH(int, expected);
        QFETCH(QColor, color);

        const auto percent = Percent::halvesUp(present, records);
        QVERIFY(percent);
        QCOMPARE(*percent, expected);
        QCOMPARE(Logic::percentColor(*percent), color);
    }

    void noMarksNoPercentage() {
        // No records gives no value rather than 0, which is what lets a day without marks show no
        // percentage.
        QVERIFY(!Percent::halvesUp(0, 0));
    }

    // Late counts under "Retardos" and not as present; excused counts as
    // present; a later mark of the same student and day wins; marks of
    // other groups, days and students are left out.
    void dayCounts() {
        const QDate day(2025, 3, 12);
        const QList<Alumno> alumnos{alumno(QStringLiteral("a")), alumno(QStringLiteral("b")),
                                    alumno(QStringLiteral("c")), alumno(QStringLiteral("d")),
                                    alumno(QStringLiteral("e"))};
        const QString g = QStringLiteral("g1");
        const QList<Asistencia> marks{
            marca(QStringLiteral("1"), g, QStringLiteral("a"), day, EstadoAsistencia::presente),
            marca(QStringLiteral("2"), g, QStringLiteral("b"), day, EstadoAsistencia::justificado),
            marca(QStringLiteral("3"), g, QStringLiteral("c"), day, EstadoAsistencia::presente),
            marca(QStringLiteral("4"), g, QStringLiteral("c"), day, EstadoAsistencia::retardo),
            marca(QStringLiteral("5"), g, QStringLiteral("d"), day, EstadoAsistencia::falta),
            marca(QStringLiteral("6"), QStringLiteral("g2"), QStringLiteral("e"), day, EstadoAsistencia::falta),
            marca(QStringLiteral("7"), g, QStringLiteral("e"), day.addDays(1), EstadoAsistencia::falta),
            marca(QStringLiteral("8"), g, QStringLiteral("x"), day, EstadoAsistencia::falta),
        };
        // marksOfDay keeps one mark per student of group g1 on that day, keyed by student id: a,
        // b, c and d. All of e's marks are in g2 or on the next day, and x is not among the
        // alumnos.
        const auto ofDay = Logic::marksOfDay(marks, g, alumnos, day);
        QCOMPARE(ofDay.size(), 4);
        // c has two marks on the day, and the one listed later, id 4 (retardo), is kept.
        QCOMPARE(ofDay.value(QStringLiteral("c")).id, QStringLiteral("4"));

        // a presente and b justificado give 2 asistentes, c retardo gives 1 retardo, d falta gives
        // 1 ausente, and e, unmarked, gives 1 sin registro.
        const Logic::DayCounts counts = Logic::countDay(alumnos, ofDay);
        QCOMPARE(counts.asistentes, 2);
        QCOMPARE(counts.ausentes, 1);
        QCOMPARE(counts.retardos, 1);
        QCOMPARE(counts.sinRegistro, 1);
        // records() counts only marked students, 4 here, so 2 of 4 gives 50.
        QCOMPARE(Percent::halvesUp(counts.asistentes, counts.records()), std::optional<int>(50));
    }

    void summaryTitle() {
        QCOMPARE(Logic::daySummaryTitle(QDate(2025, 3, 12), QDate(2025, 3, 12)), QStringLiteral("Asistencia Hoy"));
        QCOMPARE(Logic::daySummaryTitle(QDate(2025, 3, 7), QDate(2025, 3, 12)), QStringLiteral("Asistencia 7/3"));
        // 12 March 2024 shares day and month with today but is a different date, so it is titled
        // 12/3, not Hoy.
        QCOMPARE(Logic::daySummaryTitle(QDate(2024, 3, 12), QDate(2025, 3, 12)), QStringLiteral("Asistencia 12/3"));
    }

    void estadoCycle() {
        EstadoAsistencia e = EstadoAsistencia::presente;
        QStringList letters;
        for (int i = 0; i < 5; ++i) {
            letters << letra(e);
            e = AsistenciaText::nextEstado(e);
        }
        // nextEstado cycles through four states, P, F, R, J, and the fifth step is back at P.
        QCOMPARE(letters, (QStringList{QStringLiteral("P"), QStringLiteral("F"), QStringLiteral("R"),
                                       QStringLiteral("J"), QStringLiteral("P")}));
    }
};

// No widgets are built here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestDashboardLogic)
#include "tst_dashboard_logic.moc"
