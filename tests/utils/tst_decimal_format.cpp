/*
 * Checks DecimalFormat::oneDecimal, which prints a double with exactly one decimal, against a
 * table of values and the text each must give. It also checks that DecimalFormat::roundToTenth
 * agrees with that text over a sweep of values. The table pins these rules: exact ties go toward
 * the larger value, rounding works on the stored binary value rather than the written literal, a
 * zero result has no minus sign, NaN prints as "0.0", and large magnitudes are printed in full.
 */
#include "utils/decimal_format.h"

#include <QTest>

#include <limits>

class TestDecimalFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Exact binary ties such as 0.25 and -0.25 both go up. 0.15 and -0.05 are not ties once
    // stored, so each goes to the side its stored value is nearer. The average of 7 and 8.5 is
    // exactly 7.75, a tie, so it gives 7.8.
    void oneDecimal_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 8.0 << QStringLiteral("8.0");
        QTest::newRow("exact half up") << 0.25 << QStringLiteral("0.3");
        QTest::newRow("negative exact half to the larger") << -0.25 << QStringLiteral("-0.2");
        QTest::newRow("0.15 is stored below the half") << 0.15 << QStringLiteral("0.1");
        QTest::newRow("0.35 is stored above the half") << 0.35 << QStringLiteral("0.3");
        QTest::newRow("rounds to zero from below") << -0.04 << QStringLiteral("0.0");
        QTest::newRow("-0.05 is stored below the half") << -0.05 << QStringLiteral("-0.1");
        QTest::newRow("average of 7 and 8.5") << (7.0 + 8.5) / 2 << QStringLiteral("7.8");
        QTest::newRow("just under a tenth") << 0.3 << QStringLiteral("0.3");
        QTest::newRow("ten") << 9.96 << QStringLiteral("10.0");
        QTest::newRow("a third") << 20.0 / 3.0 << QStringLiteral("6.7");
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("0.0");
        // A stray mark from outside: shown as it is, no overflow on the way.
        QTest::newRow("1e20") << 1e20 << QStringLiteral("100000000000000000000.0");
        QTest::newRow("-1e18") << -1e18 << QStringLiteral("-1000000000000000000.0");
        // Two rows at a large magnitude: the first expects a quarter there to still tie up to .3,
        // and the second expects a value held exactly at .5 to keep that tenth.
        QTest::newRow("tie below the limit") << 562949953421311.25 << QStringLiteral("562949953421311.3");
        QTest::newRow("tenth past the limit") << 562949953421312.5 << QStringLiteral("562949953421312.5");
    }
    void oneDecimal() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(DecimalFormat::oneDecimal(value), text);
    }

    void roundToTenthMatchesTheText() {
        // i / 40 steps by 0.025 from -5 to 5, which hits exact ties (0.25, 0.75) and small
        // negatives. roundToTenth may return -0.0 for those negatives, so "-0.0" is rewritten
        // before comparing with the unsigned zero that oneDecimal gives.
        for (int i = -200; i <= 200; ++i) {
            const double value = i / 40.0;
            QCOMPARE(QString::number(DecimalFormat::roundToTenth(value), 'f', 1).replace(QStringLiteral("-0.0"),
                                                                                         QStringLiteral("0.0")),
                     DecimalFormat::oneDecimal(value));
        }
    }
};

QTEST_MAIN(TestDecimalFormat)
#include "tst_decimal_format.moc"
