// The two date forms with Spanish month names.

#include "utils/asistencia_text.h"
#include "utils/fecha_texto.h"

#include <QTest>

class TestFechaTexto : public QObject {
    Q_OBJECT
private slots:
    // diaMesAnio gives the day without padding, the abbreviated Spanish month and the year.
    // numerica pads day and month to two digits in day/month/year order. An invalid QDate gives an
    // empty string from both.
    void formas_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("numeric");
        QTest::newRow("single-digit day and month") << QDate(2025, 3, 5) << QStringLiteral("5 Mar, 2025")
                                                    << QStringLiteral("05/03/2025");
        QTest::newRow("January") << QDate(2026, 1, 31) << QStringLiteral("31 Ene, 2026")
                                 << QStringLiteral("31/01/2026");
        QTest::newRow("August") << QDate(2024, 8, 26) << QStringLiteral("26 Ago, 2024")
                                << QStringLiteral("26/08/2024");
        QTest::newRow("December") << QDate(2029, 12, 1) << QStringLiteral("1 Dic, 2029")
                                  << QStringLiteral("01/12/2029");
        QTest::newRow("invalid") << QDate() << QString() << QString();
    }
    void formas() {
        QFETCH(QDate, date);
        QFETCH(QString, row);
        QFETCH(QString, numeric);
        QCOMPARE(FechaTexto::diaMesAnio(date), row);
        QCOMPARE(FechaTexto::numerica(date), numeric);
    }

    // monthAbbrev takes a 1-based month; 0 and 13, one step past each end, must give an empty
    // string.
    void meses() {
        const QStringList esperados{QStringLiteral("Ene"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                    QStringLiteral("Abr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                    QStringLiteral("Jul"), QStringLiteral("Ago"), QStringLiteral("Sep"),
                                    QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dic")};
        // esperados.at(m - 1) shifts the 1-based month to the list's 0-based index.
        for (int m = 1; m <= 12; ++m)
            QCOMPARE(AsistenciaText::monthAbbrev(m), esperados.at(m - 1));
        QCOMPARE(AsistenciaText::monthAbbrev(0), QString());
        QCOMPARE(AsistenciaText::monthAbbrev(13), QString());
    }
};

// QTEST_APPLESS_MAIN runs the slots without creating an application object, since only pure text
// formatting is checked.
QTEST_APPLESS_MAIN(TestFechaTexto)
#include "tst_fecha_texto.moc"
