// The monthly grid's rules as tables.

#include "pages/asistencia_mensual/asistencia_mensual_logic.h"

#include <QTest>

using namespace AsistenciaMensualLogic;
using E = EstadoAsistencia;

namespace {

// Builds a student in group g1 unless told otherwise. The id is reused for each text field the
// constructor takes and the optional field is left empty, so rows and marks can be matched by id
// alone.
Alumno alumno(const QString& id, const QString& grupoId = QStringLiteral("g1")) {
    return Alumno(id, grupoId, id, std::nullopt, id, QStringLiteral("Masculino"));
}

// Builds a stored mark at midnight of the given day, in group g1 by default. The save test expects
// generated records to carry the same 00:00 time.
Asistencia marca(const QString& id, const QString& alumnoId, const QDate& day, E estado,
                 const QString& grupoId = QStringLiteral("g1")) {
    return Asistencia(id, grupoId, alumnoId, QDateTime(day, QTime(0, 0)), estado);
}

// Each call makes a fresh id source whose closure owns a shared count, handing out new-1, new-2
// and so on. Copies of the returned function advance that same count.
std::function<QString()> counter() {
    auto n = std::make_shared<int>(0);
    return [n] { return QStringLiteral("new-%1").arg(++*n); };
}

} // namespace

class TestAsistenciaMensualLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row starts mid-month or on a month's last day but expects the 1st of the target month,
    // so addMonths drops the day. For example, 2024-01-31 plus one gives 2024-02-01, a 29-day
    // month. The rows cross both year ends and both kinds of February.
    void monthArithmetic_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("days");
        QTest::newRow("back from January") << QDate(2025, 1, 20) << -1 << QDate(2024, 12, 1) << 31;
        QTest::newRow("forward from December") << QDate(2024, 12, 31) << 1 << QDate(2025, 1, 1) << 31;
        QTest::newRow("into a leap February") << QDate(2024, 1, 31) << 1 << QDate(2024, 2, 1) << 29;
        QTest::newRow("into a common February") << QDate(2025, 3, 30) << -1 << QDate(2025, 2, 1) << 28;
        QTest::newRow("thirty days") << QDate(2025, 3, 15) << 1 << QDate(2025, 4, 1) << 30;
    }
    void monthArithmetic() {
        QFETCH(QDate, from);
        QFETCH(int, delta);
        QFETCH(QDate, to);
        QFETCH(int, days);
        QCOMPARE(addMonths(from, delta), to);
        QCOMPARE(daysInMonth(to), days);
    }

    // The month shown is March 2025 in every row. The expected offsets fit (day − 1) × 44 − 22,
    // floored at zero and capped at maxExtent. The 15th gives 14 × 44 − 22 = 594, the 1st's −22
    // becomes 0, and caps of 500 and 0 override the computed value.
    void offsetHoy_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("maxExtent");
        QTest::addColumn<int>("offset");
        QTest::newRow("the 1st") << QDate(2025, 3, 1) << 2000 << 0;
        QTest::newRow("the 2nd shows half of the 1st") << QDate(2025, 3, 2) << 2000 << 22;
        QTest::newRow("the 15th") << QDate(2025, 3, 15) << 2000 << 594;
        QTest::newRow("the 15th, clamped") << QDate(2025, 3, 15) << 500 << 500;
        QTest::newRow("nothing scrolls") << QDate(2025, 3, 31) << 0 << 0;
    }
    void offsetHoy() {
        QFETCH(QDate, today);
        QFETCH(int, maxExtent);
        QFETCH(int, offset);
        QCOMPARE(AsistenciaMensualLogic::offsetHoy(QDate(2025, 3, 1), today, maxExtent), std::optional<int>(offset));
    }
    // Today falling in another month, or in the same month of another year, yields nullopt rather
    // than a clamped offset.
    void offsetHoyOutsideTheCurrentMonth() {
        QCOMPARE(AsistenciaMensualLogic::offsetHoy(QDate(2025, 2, 1), QDate(2025, 3, 15), 2000), std::nullopt);
        QCOMPARE(AsistenciaMensualLogic::offsetHoy(QDate(2024, 3, 1), QDate(2025, 3, 15), 2000), std::nullopt);
    }

    // The slider fraction maps to an offset through maxExtent, and a zero extent gives nullopt in
    // both directions. An offset past the extent clamps to 1.0, as 1200 of 1000 shows. The follow
    // rule ignores a gap of 0.004 but reacts to 0.0051 or 0.01, in either direction.
    void sliderAndScroll() {
        QCOMPARE(offsetForSlider(0.5, 1000), std::optional<int>(500));
        QCOMPARE(offsetForSlider(1.0, 1000), std::optional<int>(1000));
        QCOMPARE(offsetForSlider(0.5, 0), std::nullopt);
        QCOMPARE(sliderForOffset(250, 1000), std::optional<double>(0.25));
        QCOMPARE(sliderForOffset(1200, 1000), std::optional<double>(1.0));
        QCOMPARE(sliderForOffset(10, 0), std::nullopt);
        QVERIFY(!sliderShouldFollow(0.5, 0.504));
        QVERIFY(sliderShouldFollow(0.5, 0.5051));
        QVERIFY(sliderShouldFollow(0.5, 0.49));
    }

    // Coordinates are within one cell. The rows place the box's left edge at x = 7 and its top at
    // y = 9, both counted as hits. x = 6.9 and y = 39 fall outside, and so does the cell's own
    // corner.
    void onlyTheBoxTakesTaps_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("hits");
        QTest::newRow("centre") << 22.0 << 24.0 << true;
        QTest::newRow("box top-left corner") << 7.0 << 9.0 << true;
        QTest::newRow("just left of the box") << 6.9 << 24.0 << false;
        QTest::newRow("just below the box") << 22.0 << 39.0 << false;
        QTest::newRow("cell corner") << 1.0 << 1.0 << false;
    }
    void onlyTheBoxTakesTaps() {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, hits);
        QCOMPARE(hitsBox(x, y), hits);
    }

    // Only m1 and m5 match group g1 and March 2025: m2 is in February, m3 belongs to g2, and m4 is
    // a year earlier. The result is keyed by student id, then by day of the month.
    void marksOnlyOfTheGroupAndMonth() {
        const QList<Asistencia> list{
            marca(QStringLiteral("m1"), QStringLiteral("a"), QDate(2025, 3, 3), E::falta),
            marca(QStringLiteral("m2"), QStringLiteral("a"), QDate(2025, 2, 3), E::retardo),
            marca(QStringLiteral("m3"), QStringLiteral("a"), QDate(2025, 3, 4), E::retardo, QStringLiteral("g2")),
            marca(QStringLiteral("m4"), QStringLiteral("a"), QDate(2024, 3, 5), E::justificado),
            marca(QStringLiteral("m5"), QStringLiteral("a"), QDate(2025, 3, 3), E::justificado)};
        const Marcas m = marcasDelMes(list, QStringLiteral("g1"), 2025, 3);
        QCOMPARE(m.value(QStringLiteral("a")).keys(), QList<int>{3});
        // Of two marks of one day the later in the list wins.
        QCOMPARE(m.value(QStringLiteral("a")).value(3).id, QStringLiteral("m5"));
    }

    // A day with neither a pending change nor a stored mark reads as presente, and a stored mark
    // reads as its own state. Each tap moves the shown state one step along presente, falta,
    // retardo, justificado and back.
    void tapsCycleAndStayPending() {
        Marcas marcas;
        marcas[QStringLiteral("a")].insert(5, marca(QStringLiteral("m1"), QStringLiteral("a"), QDate(2025, 3, 5), E::retardo));
        Pendientes p;
        QCOMPARE(toString(estadoCelda(p, marcas, QStringLiteral("a"), 4)), toString(E::presente));
        QCOMPARE(toString(estadoCelda(p, marcas, QStringLiteral("a"), 5)), toString(E::retardo));
        const QList<E> expected{E::falta, E::retardo, E::justificado, E::presente};
        for (E estado : expected) {
            rotarEstado(p, marcas, QStringLiteral("a"), 4);
            QCOMPARE(toString(estadoCelda(p, marcas, QStringLiteral("a"), 4)), toString(estado));
        }
        // Cycling back to presente leaves the pending entry in place instead of erasing it.
        QVERIFY(p.get(QStringLiteral("a"), 4).has_value());
        // The rotation starts from the stored retardo, so one tap gives justificado. The pending
        // count is one per student and day touched.
        rotarEstado(p, marcas, QStringLiteral("a"), 5);
        QCOMPARE(toString(estadoCelda(p, marcas, QStringLiteral("a"), 5)), toString(E::justificado));
        QCOMPARE(p.count(), 2);
    }

    void recordsOfASave() {
        const QList<Alumno> filas{alumno(QStringLiteral("a")), alumno(QStringLiteral("b")), alumno(QStringLiteral("c"))};
        Marcas marcas;
        marcas[QStringLiteral("b")].insert(4, marca(QStringLiteral("stored-b4"), QStringLiteral("b"), QDate(2025, 3, 4), E::falta));
        Pendientes p;
        p.set(QStringLiteral("c"), 4, E::falta);
        p.set(QStringLiteral("a"), 5, E::retardo);
        p.set(QStringLiteral("c"), 3, E::justificado);
        p.set(QStringLiteral("b"), 4, E::presente);
        p.set(QStringLiteral("a"), 4, E::falta);
        p.set(QStringLiteral("b"), 5, E::falta);
        // intruso is not among filas, so its change yields no record: seven pending changes give
        // six records.
        p.set(QStringLiteral("intruso"), 5, E::falta); // another group's student held by the store
        const QList<Asistencia> records =
            buildRecords(p, marcas, filas, QStringLiteral("g1"), 2025, 3, counter());
        QCOMPARE(records.size(), 6);
        QStringList order;
        for (const Asistencia& r : records) {
            order.append(r.alumnoId + QString::number(r.fecha.date().day()));
            QCOMPARE(r.grupoId, QStringLiteral("g1"));
            QCOMPARE(r.fecha.time(), QTime(0, 0));
            QCOMPARE(r.fecha.date().month(), 3);
        }
        // Students in the order of their first edit, days likewise.
        QCOMPARE(order, QStringList({QStringLiteral("c4"), QStringLiteral("c3"), QStringLiteral("a5"),
                                     QStringLiteral("a4"), QStringLiteral("b4"), QStringLiteral("b5")}));
        // b4 had a stored mark, so its record reuses the stored id but takes the pending presente
        // over the stored falta. c4, first in the list, draws new-1 from the counter.
        QCOMPARE(records.at(4).id, QStringLiteral("stored-b4"));
        QCOMPARE(toString(records.at(4).estado), toString(E::presente));
        QCOMPARE(records.at(0).id, QStringLiteral("new-1"));
    }

    void rowsAreTheGroupsStudents() {
        const QList<Alumno> held{alumno(QStringLiteral("a")), alumno(QStringLiteral("x"), QStringLiteral("g2")),
                                 alumno(QStringLiteral("b"))};
        // The filter keeps the input order, so b follows a once x of g2 is dropped.
        const QList<Alumno> filas = filasDelGrupo(held, QStringLiteral("g1"));
        QCOMPARE(filas.size(), 2);
        QCOMPARE(filas.at(1).id, QStringLiteral("b"));
    }

    // Pins the exact colour values per state and per kind of non-school day, so any palette change
    // must be made here too.
    void looks() {
        QCOMPARE(colorEstado(E::presente), 0xFF43A047u);
        QCOMPARE(colorEstado(E::retardo), 0xFFFFA000u);
        QCOMPARE(estiloInhabil(TipoDiaEscolar::vacaciones).background, 0xFFFFF3E0u);
        QCOMPARE(estiloInhabil(TipoDiaEscolar::excepcion).background, 0xFFF5F5F5u);
        QCOMPARE(estiloInhabil(TipoDiaEscolar::fueraDeCiclo).iconColor, 0xFFBDBDBDu);
    }
};

// QTEST_MAIN supplies main. The moc include below is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_MAIN(TestAsistenciaMensualLogic)
#include "tst_asistencia_mensual_logic.moc"
