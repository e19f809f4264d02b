// The settings screen's rules: the state list, the ranges as the dates
// dialog shows them, the school the dates are for and the calendar saved.

#include "pages/ajustes/ajustes_logic.h"

#include <QTest>

using namespace AjustesLogic;

namespace {

// Builds a school named "Escuela " followed by the id, with every optional field empty; only the
// id and the deleted flag vary, so the tests can tell schools apart by id alone.
CentroTrabajo centro(const QString& id, bool deleted = false) {
    return CentroTrabajo(id, QStringLiteral("Escuela ") + id, std::nullopt, std::nullopt, std::nullopt,
                         std::nullopt, deleted);
}

// Builds the same 2025-2026 calendar each time, differing only in id, school and state; its two
// special days are one of each kind, a holiday and an exception, so a copy that dropped either
// kind would change the count.
CalendarioEscolar calendario(const QString& id, std::optional<QString> centroId,
                             std::optional<QString> estado) {
    // Each date becomes the start of that day in local time, the same form the tests compare
    // against with startOfDay().
    auto d = [](int y, int m, int day) { return QDate(y, m, day).startOfDay(); };
    EventoEspecial festivo = EventoEspecial::object();
    festivo["fecha"] = "2025-11-17";
    festivo["tipo"] = "festivo";
    EventoEspecial excepcion = EventoEspecial::object();
    excepcion["fecha"] = "2025-10-03";
    excepcion["tipo"] = "excepcion";
    // The first six dates are the three trimester bounds in order (rangosDe reads them back as 25
    // Aug-28 Nov, 1 Dec-27 Mar, 6 Apr-10 Jul); the two 1 Aug 2025 values follow them.
    return CalendarioEscolar(id, QStringLiteral("2025-2026"), d(2025, 8, 25), d(2025, 11, 28), d(2025, 12, 1),
                             d(2026, 3, 27), d(2026, 4, 6), d(2026, 7, 10), d(2025, 8, 1), d(2025, 8, 1),
                             std::move(centroId), std::move(estado), {festivo, excepcion});
}

} // namespace

class TestAjustesLogic : public QObject {
    Q_OBJECT

private slots:
    // The lookup is exact: an accented name matches only with its accent, and anything not in the
    // list, the empty string included, gives -1 rather than a fallback index.
    void estadoIndex_data() {
        QTest::addColumn<QString>("estado");
        QTest::addColumn<int>("index");
        QTest::newRow("first") << QStringLiteral("Aguascalientes") << 0;
        QTest::newRow("the default") << QStringLiteral("Quintana Roo") << 22;
        QTest::newRow("with accents") << QStringLiteral("Michoacán") << 15;
        QTest::newRow("last") << QStringLiteral("Zacatecas") << 31;
        QTest::newRow("a stored value outside the list") << QStringLiteral("Federal") << -1;
        QTest::newRow("without its accent") << QStringLiteral("Yucatan") << -1;
        QTest::newRow("empty") << QString() << -1;
    }

    void estadoIndex() {
        QFETCH(QString, estado);
        QFETCH(int, index);
        // The list holds 32 names, so the 31 of the "last" row is its final index.
        QCOMPARE(estados().size(), 32);
        QCOMPARE(AjustesLogic::estadoIndex(estado), index);
    }

    // The text is the day without a leading zero, a capitalised three-letter Spanish month and the
    // year, start and end joined by " - "; 1 Dec 2025 to 5 Jan 2026 gives "1 Dic 2025 - 5 Ene
    // 2026". Together the rows cover all twelve month abbreviations.
    void textoRango_data() {
        QTest::addColumn<QDate>("inicio");
        QTest::addColumn<QDate>("fin");
        QTest::addColumn<QString>("texto");
        QTest::newRow("a first trimester, across two months")
            << QDate(2025, 8, 28) << QDate(2025, 11, 30) << QStringLiteral("28 Ago 2025 - 30 Nov 2025");
        QTest::newRow("no leading zero, across the year")
            << QDate(2025, 12, 1) << QDate(2026, 1, 5) << QStringLiteral("1 Dic 2025 - 5 Ene 2026");
        QTest::newRow("every other abbreviation")
            << QDate(2026, 2, 9) << QDate(2026, 3, 10) << QStringLiteral("9 Feb 2026 - 10 Mar 2026");
        QTest::newRow("spring") << QDate(2026, 4, 1) << QDate(2026, 5, 31)
                                << QStringLiteral("1 Abr 2026 - 31 May 2026");
        QTest::newRow("summer") << QDate(2026, 6, 2) << QDate(2026, 7, 15)
                                << QStringLiteral("2 Jun 2026 - 15 Jul 2026");
        QTest::newRow("autumn") << QDate(2026, 9, 7) << QDate(2026, 10, 30)
                                << QStringLiteral("7 Sep 2026 - 30 Oct 2026");
    }

    void textoRango() {
        QFETCH(QDate, inicio);
        QFETCH(QDate, fin);
        QFETCH(QString, texto);
        // The braces build the RangoFechas from the two dates, start first.
        QCOMPARE(AjustesLogic::textoRango({inicio, fin}), texto);
    }

    // The calendar stores start-of-day date-times; the comparisons show rangosDe returns the three
    // trimesters as plain dates with the time dropped.
    void rangosDeUnCalendario() {
        const auto rangos =
            rangosDe(calendario(QStringLiteral("x"), std::nullopt, QStringLiteral("Yucatán")));
        QCOMPARE(rangos[0], (RangoFechas{QDate(2025, 8, 25), QDate(2025, 11, 28)}));
        QCOMPARE(rangos[1], (RangoFechas{QDate(2025, 12, 1), QDate(2026, 3, 27)}));
        QCOMPARE(rangos[2], (RangoFechas{QDate(2026, 4, 6), QDate(2026, 7, 10)}));
    }

    // The expected order: the loaded school if it is listed and not deleted, else the calendar's
    // school if listed, else the first school not deleted, else none. An empty string in a column
    // means no id.
    void escuelaDestino_data() {
        QTest::addColumn<QList<CentroTrabajo>>("centros");
        QTest::addColumn<QString>("cargada");
        QTest::addColumn<QString>("delCalendario");
        QTest::addColumn<QString>("destino");
        const QList<CentroTrabajo> dos{centro(QStringLiteral("a")), centro(QStringLiteral("b"))};
        QTest::newRow("the school the store loaded for") << dos << "b"
                                                         << ""
                                                         << "b";
        QTest::newRow("the loaded school before the calendar's") << dos << "b"
                                                                 << "a"
                                                                 << "b";
        QTest::newRow("a loaded school no longer listed: the calendar's") << dos << "z"
                                                                          << "b"
                                                                          << "b";
        QTest::newRow("nothing known: the first school") << dos << ""
                                                         << ""
                                                         << "a";
        QTest::newRow("a state calendar of an unlisted school: the first") << dos << ""
                                                                           << "z"
                                                                           << "a";
        QTest::newRow("deleted schools are skipped")
            << QList<CentroTrabajo>{centro(QStringLiteral("a"), true), centro(QStringLiteral("b"))} << "a"
            << ""
            << "b";
        QTest::newRow("no school that is not deleted")
            << QList<CentroTrabajo>{centro(QStringLiteral("a"), true)} << ""
            << ""
            << "";
        QTest::newRow("no school at all") << QList<CentroTrabajo>{} << "a"
                                          << "a"
                                          << "";
    }

    void escuelaDestino() {
        QFETCH(QList<CentroTrabajo>, centros);
        QFETCH(QString, cargada);
        QFETCH(QString, delCalendario);
        QFETCH(QString, destino);
        // QTest columns carry plain strings, so empty ones become std::nullopt here before
        // reaching escuelaDestino.
        const CalendarioEscolar base = calendario(
            QStringLiteral("cal"),
            delCalendario.isEmpty() ? std::nullopt : std::optional<QString>(delCalendario), std::nullopt);
        const auto escuela = AjustesLogic::escuelaDestino(
            centros, cargada.isEmpty() ? std::nullopt : std::optional<QString>(cargada), base);
        // No school found compares as the empty string, matching the rows that expect none.
        QCOMPARE(escuela ? escuela->id : QString(), destino);
    }

    // The id is kept only when the base calendar already belongs to school "a", the one passed
    // below; a state calendar, another school's, or one with neither gets an empty id.
    void calendarioEscuela_data() {
        QTest::addColumn<QString>("baseCentro");
        QTest::addColumn<QString>("baseEstado");
        QTest::addColumn<bool>("keepsId");
        QTest::newRow("the school's own calendar keeps its id") << "a"
                                                                << "" << true;
        QTest::newRow("a state calendar becomes a new one") << ""
                                                            << "Yucatán" << false;
        QTest::newRow("another school's calendar becomes a new one") << "b"
                                                                     << "" << false;
        QTest::newRow("the built-in calendar") << ""
                                               << "" << false;
    }

    void calendarioEscuela() {
        QFETCH(QString, baseCentro);
        QFETCH(QString, baseEstado);
        QFETCH(bool, keepsId);
        const CalendarioEscolar base = calendario(
            QStringLiteral("cal-1"), baseCentro.isEmpty() ? std::nullopt : std::optional(baseCentro),
            baseEstado.isEmpty() ? std::nullopt : std::optional(baseEstado));
        // These ranges differ from the base's trimesters, so each compared bound proves it came
        // from the ranges and not from the base.
        const std::array<RangoFechas, 3> rangos{RangoFechas{QDate(2025, 9, 1), QDate(2025, 11, 21)},
                                                RangoFechas{QDate(2025, 11, 24), QDate(2026, 3, 13)},
                                                RangoFechas{QDate(2026, 3, 16), QDate(2026, 7, 15)}};
        const QDateTime now(QDate(2025, 10, 15), QTime(9, 30));
        // The time is passed in rather than read from the clock, so createdAt and updatedAt can be
        // compared exactly.
        const CalendarioEscolar c = AjustesLogic::calendarioEscuela(base, QStringLiteral("a"), rangos, now);
        QCOMPARE(c.id, keepsId ? QStringLiteral("cal-1") : QString());
        QCOMPARE(c.centroTrabajoId, std::optional<QString>(QStringLiteral("a")));
        // The result is tied to the school alone: the state is cleared even when the base was a
        // state calendar.
        QVERIFY(!c.estadoMexico);
        QCOMPARE(c.cicloNombre, base.cicloNombre);
        // Special days as they are: holidays and the suspensions alike.
        QCOMPARE(c.eventosEspeciales.size(), 2);
        QVERIFY(c.eventosEspeciales == base.eventosEspeciales);
        // Each range date becomes the start of that day, so 1 Sep 2025 gives 1 Sep 2025 00:00.
        QCOMPARE(c.t1Inicio, QDate(2025, 9, 1).startOfDay());
        QCOMPARE(c.t1Fin, QDate(2025, 11, 21).startOfDay());
        QCOMPARE(c.t2Inicio, QDate(2025, 11, 24).startOfDay());
        QCOMPARE(c.t3Fin, QDate(2026, 7, 15).startOfDay());
        // The new calendar comes out active.
        QVERIFY(c.isActive);
        QCOMPARE(c.createdAt, now);
        QCOMPARE(c.updatedAt, now);
    }

    // A default choice has only the video-cache flag set; any() is true as soon as one of the
    // three flags is set and false when all are clear.
    void storageChoice() {
        const StorageChoice defaults;
        QVERIFY(defaults.videoCache && !defaults.preferences && !defaults.localRecord);
        QVERIFY(defaults.any());
        QVERIFY(!(StorageChoice{false, false, false}.any()));
        QVERIFY((StorageChoice{false, false, true}.any()));
    }
};

// A core application without widgets is enough here, since the rules are free functions.
QTEST_GUILESS_MAIN(TestAjustesLogic)
#include "tst_ajustes_logic.moc"
