// The traits matrix's rules as tables.

#include "pages/rasgos/rasgos_logic.h"

#include <QTest>

using namespace RasgosLogic;

class TestRasgosLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Cases cover no traits (sum 0, suggests 100), exactly 100, one either side (99 suggests 1,
    // 101 suggests 0), 110, and 4000000000 kept whole in a qint64. Only exactly 100 is complete.
    void sums_data() {
        QTest::addColumn<QList<int>>("weights");
        QTest::addColumn<qint64>("suma");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<qint64>("suggested");
        QTest::addColumn<QString>("pill");
        QTest::newRow("none") << QList<int>{} << qint64(0) << false << qint64(100) << "Σ 0 / 100 %";
        QTest::newRow("50 and 50") << QList<int>{50, 50} << qint64(100) << true << qint64(0) << "Σ 100 / 100 %";
        QTest::newRow("99") << QList<int>{49, 50} << qint64(99) << false << qint64(1) << "Σ 99 / 100 %";
        QTest::newRow("101") << QList<int>{51, 50} << qint64(101) << false << qint64(0) << "Σ 101 / 100 %";
        QTest::newRow("60 and 50") << QList<int>{60, 50} << qint64(110) << false << qint64(0) << "Σ 110 / 100 %";
        QTest::newRow("two of two thousand million")
            << QList<int>{2000000000, 2000000000} << qint64(4000000000) << false << qint64(0)
            << "Σ 4000000000 / 100 %";
    }
    void sums() {
        QFETCH(QList<int>, weights);
        QFETCH(qint64, suma);
        QFETCH(bool, complete);
        QFETCH(qint64, suggested);
        QFETCH(QString, pill);
        QList<RasgoEvaluacion> rasgos;
        // Ids come from the list's current size, "0", "1" and so on, so each trait is distinct.
        for (int w : weights)
            rasgos.append(RasgoEvaluacion(QString::number(rasgos.size()), QStringLiteral("g"), QStringLiteral("Inglés"),
                                          QStringLiteral("r"), w));
        QCOMPARE(RasgosLogic::suma(rasgos), suma);
        QCOMPARE(completo(suma), complete);
        QCOMPARE(sugeridos(suma), suggested);
        QCOMPARE(sumaTexto(suma), pill);
        // The pill's border and text colours take one fixed pair of values when the field is
        // complete and another pair otherwise.
        QCOMPARE(pillColors(suma).border, complete ? 0xFF4CAF50u : 0xFFF44336u);
        QCOMPARE(pillColors(suma).text, complete ? 0xFF388E3Cu : 0xFFD32F2Fu);
    }

    // The table matches 100 minus the other traits' sum (suma - own), floored at 0. For 60 of 110
    // that is 100 - 50 = 50, and for alone at 30 it is 100 - 0 = 100. For huge it is 100 -
    // 2000000000, which is negative, so 0.
    void available_data() {
        QTest::addColumn<qint64>("own");
        QTest::addColumn<qint64>("suma");
        QTest::addColumn<qint64>("available");
        QTest::newRow("60 of 110") << qint64(60) << qint64(110) << qint64(50);
        QTest::newRow("50 of 100") << qint64(50) << qint64(100) << qint64(50);
        QTest::newRow("49 of 99") << qint64(49) << qint64(99) << qint64(50);
        QTest::newRow("51 of 101") << qint64(51) << qint64(101) << qint64(50);
        QTest::newRow("alone at 30") << qint64(30) << qint64(30) << qint64(100);
        QTest::newRow("huge") << qint64(2000000000) << qint64(4000000000) << qint64(0);
    }
    void available() {
        QFETCH(qint64, own);
        QFETCH(qint64, suma);
        QFETCH(qint64, available);
        QCOMPARE(disponibles(own, suma), available);
    }

    // True only when the two weights add to exactly 100: 40 + 60 is, and 30 + 60 is not.
    // 2000000000 twice gives 4000000000, not 100.
    void completionNotice() {
        QVERIFY(completaElCampo(40, 60));
        QVERIFY(!completaElCampo(30, 60));
        QVERIFY(!completaElCampo(2000000000, 2000000000));
    }

    // An empty text gives "Requerido". Any other bad text gives the lower-bound message, including
    // words, fractions, all blanks and numbers past the int range. A value of -1 in the table
    // stands for porcentaje() giving nullopt. Surrounding blanks are accepted, there is no upper
    // bound, and 2147483647 is the largest accepted.
    void weightCheck_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("value");
        const QString bajo = QStringLiteral("Debe ser mayor o igual a 0");
        QTest::newRow("empty") << "" << "Requerido" << -1;
        QTest::newRow("zero") << "0" << "" << 0;
        QTest::newRow("150, no upper bound") << "150" << "" << 150;
        QTest::newRow("negative") << "-5" << bajo << -1;
        QTest::newRow("not a number") << "diez" << bajo << -1;
        QTest::newRow("a fraction") << "12.5" << bajo << -1;
        QTest::newRow("blanks only") << "   " << bajo << -1;
        QTest::newRow("blanks around are allowed") << " 40 " << "" << 40;
        QTest::newRow("largest 32-bit") << "2147483647" << "" << 2147483647;
        QTest::newRow("beyond 32 bits") << "2147483648" << bajo << -1;
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << bajo << -1;
    }
    void weightCheck() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(int, value);
        QCOMPARE(checkPorcentaje(text), message);
        QCOMPARE(porcentaje(text), value < 0 ? std::nullopt : std::optional<int>(value));
    }

    // checkNombre treats a null or all-blank name as missing but accepts one with blanks around
    // it.
    void nameCheck() {
        QCOMPARE(checkNombre(QString()), QStringLiteral("Requerido"));
        QCOMPARE(checkNombre(QStringLiteral("   ")), QStringLiteral("Requerido"));
        QCOMPARE(checkNombre(QStringLiteral(" Examen ")), QString());
    }

    // rasgosDelCampo keeps only active traits of the given group and field. Of the four, another
    // group's, the deleted one and another field's are dropped, leaving id "1".
    void onlyTheGroupsActiveTraits() {
        RasgoEvaluacion deleted(QStringLiteral("3"), QStringLiteral("g"), QStringLiteral("Inglés"), QStringLiteral("x"), 10,
                                QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
        const QList<RasgoEvaluacion> all{
            RasgoEvaluacion(QStringLiteral("1"), QStringLiteral("g"), QStringLiteral("Inglés"), QStringLiteral("a"), 50),
            RasgoEvaluacion(QStringLiteral("2"), QStringLiteral("otro"), QStringLiteral("Inglés"), QStringLiteral("b"), 50),
            deleted,
            RasgoEvaluacion(QStringLiteral("4"), QStringLiteral("g"), QStringLiteral("Lenguajes"), QStringLiteral("c"), 50)};
        const QList<RasgoEvaluacion> mine = rasgosDelCampo(all, QStringLiteral("g"), QStringLiteral("Inglés"));
        QCOMPARE(mine.size(), 1);
        QCOMPARE(mine.first().id, QStringLiteral("1"));
    }

    // The removal question quotes the name and shows the weight followed by %.
    void removeText() {
        const RasgoEvaluacion r(QStringLiteral("1"), QStringLiteral("g"), QStringLiteral("Inglés"), QStringLiteral("Oral"), 20);
        QCOMPARE(textoRemover(r), QStringLiteral("¿Deseas remover \"Oral\" (20%)? Esta acción no sumará estos puntos de "
                                                 "inmediato hasta que agregues uno nuevo."));
    }
};

QTEST_MAIN(TestRasgosLogic)
#include "tst_rasgos_logic.moc"
