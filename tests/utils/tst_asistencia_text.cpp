/*
 * Checks the Spanish text lookups used for attendance: month abbreviations and names for 1 to 12,
 * weekday letters for 1 to 7 numbered as QDate::dayOfWeek does (Monday first), and the order in
 * which nextEstado moves through the attendance states. Numbers outside those ranges give empty
 * text.
 */
#include "utils/asistencia_text.h"

#include <QTest>

class TestAsistenciaText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void months_data() {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("abbrev");
        QTest::addColumn<QString>("name");
        QTest::newRow("january") << 1 << QStringLiteral("Ene") << QStringLiteral("Enero");
        QTest::newRow("march, not mar") << 3 << QStringLiteral("Mar") << QStringLiteral("Marzo");
        QTest::newRow("september, not sept") << 9 << QStringLiteral("Sep") << QStringLiteral("Septiembre");
        QTest::newRow("december") << 12 << QStringLiteral("Dic") << QStringLiteral("Diciembre");
        // Month 0 and month 13 fall outside 1 to 12 and give empty text for both lookups.
        QTest::newRow("zero") << 0 << QString() << QString();
        QTest::newRow("thirteen") << 13 << QString() << QString();
    }
    void months() {
        QFETCH(int, month);
        QFETCH(QString, abbrev);
        QFETCH(QString, name);
        QCOMPARE(AsistenciaText::monthAbbrev(month), abbrev);
        QCOMPARE(AsistenciaText::monthName(month), name);
    }

    void weekdayLetters() {
        const QStringList expected{QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("Mi"), QStringLiteral("J"),
                                   QStringLiteral("V"), QStringLiteral("S"), QStringLiteral("D")};
        // Tuesday and Wednesday both start with M, so Wednesday gets Mi to keep them apart.
        for (int day = 1; day <= 7; ++day)
            QCOMPARE(AsistenciaText::weekdayLetter(day), expected.at(day - 1));
        // 2025-03-12 is a Wednesday.
        QCOMPARE(AsistenciaText::weekdayLetter(QDate(2025, 3, 12).dayOfWeek()), QStringLiteral("Mi"));
        QVERIFY(AsistenciaText::weekdayLetter(0).isEmpty());
        QVERIFY(AsistenciaText::weekdayLetter(8).isEmpty());
    }

    void nextEstadoCyclesThroughTheFourStates() {
        using E = EstadoAsistencia;
        // Four steps from presente lead back to presente, so the cycle holds exactly these four
        // states.
        QCOMPARE(toString(AsistenciaText::nextEstado(E::presente)), toString(E::falta));
        QCOMPARE(toString(AsistenciaText::nextEstado(E::falta)), toString(E::retardo));
        QCOMPARE(toString(AsistenciaText::nextEstado(E::retardo)), toString(E::justificado));
        QCOMPARE(toString(AsistenciaText::nextEstado(E::justificado)), toString(E::presente));
    }
};

QTEST_MAIN(TestAsistenciaText)
#include "tst_asistencia_text.moc"
