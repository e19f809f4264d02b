// The grade rules the trimester screen and the export share.

#include "utils/promedios.h"

#include <QTest>

#include <limits>

using namespace Promedios;
using Opt = std::optional<double>;
using OptList = QList<std::optional<double>>;

// These declarations let QTest columns and QFETCH carry std::optional<double> and lists of it.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(OptList)

namespace {
// NaN and infinity, used to check that non-finite grades are left out.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
} // namespace

class TestPromedios : public QObject {
    Q_OBJECT
private slots:
    // Only finite grades of zero or more enter the mean, so {8, -1} averages just the 8. A list
    // with no grade left gives no value.
    void mediaRasgo_data() {
        QTest::addColumn<QList<double>>("grades");
        QTest::addColumn<Opt>("mean");
        QTest::newRow("no grades") << QList<double>{} << Opt();
        QTest::newRow("plain mean") << QList<double>{10, 4} << Opt(7.0);
        QTest::newRow("a negative grade is left out") << QList<double>{8, -1} << Opt(8.0);
        QTest::newRow("only negative grades: no mean") << QList<double>{-1, -0.5} << Opt();
        QTest::newRow("zero counts") << QList<double>{0, 10} << Opt(5.0);
        QTest::newRow("nan and infinity are left out") << QList<double>{kNan, kInf, 6} << Opt(6.0);
    }
    void mediaRasgo() {
        QFETCH(QList<double>, grades);
        QFETCH(Opt, mean);
        QCOMPARE(Promedios::mediaRasgo(grades), mean);
    }

    // Field average from trait means, and the overall average from field
    // averages: each present value counts once, weights never enter.
    void mediaDePresentes_data() {
        QTest::addColumn<OptList>("values");
        QTest::addColumn<Opt>("mean");
        QTest::newRow("nothing") << OptList{} << Opt();
        QTest::newRow("all absent") << OptList{Opt(), Opt()} << Opt();
        // 80 % and 20 % traits with means 10 and 4: the weights are ignored.
        QTest::newRow("two traits, weights ignored") << OptList{10.0, 4.0} << Opt(7.0);
        // Three graded activities (10, 10, 10) make one trait mean of 10.
        QTest::newRow("activity counts do not weigh")
            << OptList{Promedios::mediaRasgo({10, 10, 10}), Promedios::mediaRasgo({4})} << Opt(7.0);
        // Absent entries are skipped, not counted as zero: (9 + 6) / 2 = 7.5.
        QTest::newRow("two fields of five") << OptList{Opt(), 9.0, Opt(), 6.0, Opt()} << Opt(7.5);
    }
    void mediaDePresentes() {
        QFETCH(OptList, values);
        QFETCH(Opt, mean);
        QCOMPARE(Promedios::mediaDePresentes(values), mean);
    }

    // A field's average is the plain mean of its trait means. {10,10,10} gives 10 and {4} gives 4,
    // so the result is 7.0, not the 8.5 of all four grades. Traits left with no valid grade drop
    // out.
    void promedioCampo_data() {
        QTest::addColumn<QList<QList<double>>>("traits");
        QTest::addColumn<Opt>("average");
        QTest::newRow("no traits") << QList<QList<double>>{} << Opt();
        QTest::newRow("traits without grades") << QList<QList<double>>{{}, {}} << Opt();
        QTest::newRow("three activities against one") << QList<QList<double>>{{10, 10, 10}, {4}} << Opt(7.0);
        QTest::newRow("a trait with only -1 is left out") << QList<QList<double>>{{9}, {-1}} << Opt(9.0);
        QTest::newRow("a trait without grades is left out") << QList<QList<double>>{{6, 8}, {}} << Opt(7.0);
    }
    void promedioCampo() {
        QFETCH(QList<QList<double>>, traits);
        QFETCH(Opt, average);
        QCOMPARE(Promedios::promedioCampo(traits), average);
    }

    // The band is chosen from the unrounded value, while the text is rounded to one decimal. So
    // 7.96 reads 8.0 but stays orange, and 5.96 reads 6.0 but stays red. The bounds are 8 for
    // green and 6 for orange, and no value gives a dash with no band.
    void bandas_data() {
        QTest::addColumn<Opt>("value");
        QTest::addColumn<int>("band");
        QTest::addColumn<QString>("text");
        QTest::newRow("no grade") << Opt() << int(BandaCalificacion::sinCalificacion) << QStringLiteral("—");
        QTest::newRow("ten") << Opt(10.0) << int(BandaCalificacion::verde) << QStringLiteral("10.0");
        QTest::newRow("eight") << Opt(8.0) << int(BandaCalificacion::verde) << QStringLiteral("8.0");
        QTest::newRow("7.96 shows 8.0 in orange") << Opt(7.96) << int(BandaCalificacion::naranja)
                                                 << QStringLiteral("8.0");
        QTest::newRow("six") << Opt(6.0) << int(BandaCalificacion::naranja) << QStringLiteral("6.0");
        QTest::newRow("5.99") << Opt(5.99) << int(BandaCalificacion::roja) << QStringLiteral("6.0");
        QTest::newRow("5.96 shows 6.0 in red") << Opt(5.96) << int(BandaCalificacion::roja) << QStringLiteral("6.0");
        QTest::newRow("zero") << Opt(0.0) << int(BandaCalificacion::roja) << QStringLiteral("0.0");
        // The text keeps the same tie and zero rules as the one-decimal format tests: -0.25 ties
        // up to -0.2, and -0.04 shows as 0.0 without a sign.
        QTest::newRow("negative tie to the larger") << Opt(-0.25) << int(BandaCalificacion::roja)
                                                   << QStringLiteral("-0.2");
        QTest::newRow("rounds to zero from below") << Opt(-0.04) << int(BandaCalificacion::roja)
                                                  << QStringLiteral("0.0");
        QTest::newRow("8.25 rounds up") << Opt(8.25) << int(BandaCalificacion::verde) << QStringLiteral("8.3");
    }
    void bandas() {
        QFETCH(Opt, value);
        QFETCH(int, band);
        QFETCH(QString, text);
        QCOMPARE(int(bandaCalificacion(value)), band);
        QCOMPARE(textoCalificacion(value), text);
    }

    // Levels use the raw average with bounds at 9, 8 and 6. So 8.95 and 7.99 fall in the lower
    // level, even though the labels write their ranges to one decimal.
    void niveles_data() {
        QTest::addColumn<double>("average");
        QTest::addColumn<QString>("label");
        QTest::newRow("ten") << 10.0 << QStringLiteral("Excelente (9.0 - 10)");
        QTest::newRow("nine") << 9.0 << QStringLiteral("Excelente (9.0 - 10)");
        QTest::newRow("8.95 stays below nine") << 8.95 << QStringLiteral("Sobresaliente (8.0 - 8.9)");
        QTest::newRow("eight") << 8.0 << QStringLiteral("Sobresaliente (8.0 - 8.9)");
        QTest::newRow("7.99") << 7.99 << QStringLiteral("Básico (6.0 - 7.9)");
        QTest::newRow("six") << 6.0 << QStringLiteral("Básico (6.0 - 7.9)");
        QTest::newRow("5.99") << 5.99 << QStringLiteral("Requiere Apoyo (< 6.0)");
        QTest::newRow("zero") << 0.0 << QStringLiteral("Requiere Apoyo (< 6.0)");
    }
    void niveles() {
        QFETCH(double, average);
        QFETCH(QString, label);
        QCOMPARE(etiquetaNivel(nivelDesempeno(average)), label);
    }

    void distribucionDejaFueraAQuienNoTienePromedio() {
        // Of six students, one has no average and is not counted. 9.5 is excelente, 8.95
        // sobresaliente and 6.0 basico, while 5.99 and 2.0 are requiereApoyo, five in total.
        const DistribucionDesempeno d = distribuir({9.5, 8.95, Opt(), 6.0, 5.99, 2.0});
        QCOMPARE(d.de(NivelDesempeno::excelente), 1);
        QCOMPARE(d.de(NivelDesempeno::sobresaliente), 1);
        QCOMPARE(d.de(NivelDesempeno::basico), 1);
        QCOMPARE(d.de(NivelDesempeno::requiereApoyo), 2);
        // nivelesDesempeno lists exactly the four levels counted above.
        QCOMPARE(nivelesDesempeno().size(), 4);
    }

    // What the grade dialog accepts; none means the red message.
    void leerCalificacion_data() {
        // Accepted text is one plain decimal number from 0 to 10 inclusive, with optional blanks
        // around it, a point and an exponent. A comma, hex, nan, infinity, an out-of-range or
        // overflowing value, or two numbers give no value.
        QTest::addColumn<QString>("text");
        QTest::addColumn<Opt>("value");
        QTest::newRow("ten") << QStringLiteral("10") << Opt(10.0);
        QTest::newRow("zero") << QStringLiteral("0") << Opt(0.0);
        QTest::newRow("decimal point") << QStringLiteral("8.5") << Opt(8.5);
        QTest::newRow("minus zero is zero") << QStringLiteral("-0") << Opt(0.0);
        QTest::newRow("blanks around") << QStringLiteral(" 8.5 ") << Opt(8.5);
        QTest::newRow("leading point") << QStringLiteral(".5") << Opt(0.5);
        QTest::newRow("trailing point") << QStringLiteral("8.") << Opt(8.0);
        QTest::newRow("exponent") << QStringLiteral("1e1") << Opt(10.0);
        QTest::newRow("tiny grade's edit text") << QStringLiteral("1e-05") << Opt(1e-05);
        QTest::newRow("just over ten") << QStringLiteral("10.01") << Opt();
        QTest::newRow("negative") << QStringLiteral("-0.5") << Opt();
        QTest::newRow("letters") << QStringLiteral("abc") << Opt();
        QTest::newRow("decimal comma") << QStringLiteral("8,5") << Opt();
        QTest::newRow("digit group comma") << QStringLiteral("1,234") << Opt();
        QTest::newRow("empty") << QString() << Opt();
        QTest::newRow("blanks only") << QStringLiteral("   ") << Opt();
        QTest::newRow("nan") << QStringLiteral("nan") << Opt();
        QTest::newRow("NaN") << QStringLiteral("NaN") << Opt();
        QTest::newRow("inf") << QStringLiteral("inf") << Opt();
        QTest::newRow("Infinity") << QStringLiteral("Infinity") << Opt();
        QTest::newRow("hexadecimal") << QStringLiteral("0x8") << Opt();
        QTest::newRow("huge exponent") << QStringLiteral("1e400") << Opt();
        QTest::newRow("two numbers") << QStringLiteral("8 5") << Opt();
    }
    void leerCalificacion() {
        QFETCH(QString, text);
        QFETCH(Opt, value);
        const Opt read = Promedios::leerCalificacion(text);
        QCOMPARE(read, value);
        // "-0" is accepted, so a read value must also carry no minus sign. This is checked on the
        // sign bit because -0.0 == 0.0.
        if (read)
            QVERIFY(!std::signbit(*read));
    }

    // The grade dialog's prefill; it must read back as the same value.
    void textoParaEditar_data() {
        // Whole values keep a .0, other values keep enough digits to read back exactly (a third
        // needs 17), and tiny values use an exponent.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 8.0 << QStringLiteral("8.0");
        QTest::newRow("ten") << 10.0 << QStringLiteral("10.0");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0.0");
        QTest::newRow("two decimals kept") << 8.25 << QStringLiteral("8.25");
        QTest::newRow("one decimal") << 8.5 << QStringLiteral("8.5");
        QTest::newRow("a third") << 10.0 / 3.0 << QStringLiteral("3.3333333333333335");
        QTest::newRow("tiny") << 1e-05 << QStringLiteral("1e-05");
    }
    void textoParaEditar() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Promedios::textoParaEditar(value), text);
        // Feeding the prefill back through leerCalificacion must give the same double, so opening
        // and confirming the dialog without edits keeps the grade unchanged.
        QCOMPARE(Promedios::leerCalificacion(text), Opt(value));
    }

    // Percentages show one decimal and a % sign; 87.25 is an exact tie and rounds up to 87.3.
    void textoPorcentaje_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0.0%");
        QTest::newRow("hundred") << 100.0 << QStringLiteral("100.0%");
        QTest::newRow("two thirds") << 200.0 / 3.0 << QStringLiteral("66.7%");
        QTest::newRow("tie up") << 87.25 << QStringLiteral("87.3%");
    }
    void textoPorcentaje() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Promedios::textoPorcentaje(value), text);
    }
};

// Runs without an application object, since all checks are on values and text.
QTEST_APPLESS_MAIN(TestPromedios)
#include "tst_promedios.moc"
