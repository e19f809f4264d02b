/*
 * Checks Percent::halvesUp, which gives part as a whole-number percentage of whole, with exact
 * halves rounded up, or no value when whole is zero or negative. Rows cover exact halves (23 of 40
 * is 57.5, giving 58), thirds, the 0.5 edge (1 of 200 gives 1, 1 of 201 gives 0), and a negative
 * part read as 0. A final row uses int's maximum for both counts, where part * 100 would not fit
 * in an int.
 */
#include "utils/percent.h"

#include <QTest>

#include <limits>

class TestPercent : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void halvesUp_data() {
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("whole");
        QTest::addColumn<int>("percent"); // -1: none
        QTest::newRow("23 of 40 is an exact half") << 23 << 40 << 58;
        QTest::newRow("1 of 8 is 12.5") << 1 << 8 << 13;
        QTest::newRow("7 of 8 is 87.5") << 7 << 8 << 88;
        QTest::newRow("1 of 3 rounds down") << 1 << 3 << 33;
        QTest::newRow("2 of 3 rounds up") << 2 << 3 << 67;
        QTest::newRow("all") << 5 << 5 << 100;
        QTest::newRow("none of many") << 0 << 7 << 0;
        QTest::newRow("24.5 is an exact half") << 49 << 200 << 25;
        QTest::newRow("1 of 200 is 0.5") << 1 << 200 << 1;
        QTest::newRow("1 of 201 is below 0.5") << 1 << 201 << 0;
        QTest::newRow("negative part counts as none") << -3 << 10 << 0;
        QTest::newRow("no whole") << 0 << 0 << -1;
        QTest::newRow("negative whole") << 1 << -4 << -1;
        QTest::newRow("large counts do not overflow")
            << std::numeric_limits<int>::max() << std::numeric_limits<int>::max() << 100;
    }
    void halvesUp() {
        QFETCH(int, part);
        QFETCH(int, whole);
        QFETCH(int, percent);
        const std::optional<int> got = Percent::halvesUp(part, whole);
        // value_or(-1) maps no value to -1, the marker the data rows use for none.
        QCOMPARE(got.value_or(-1), percent);
    }
};

QTEST_GUILESS_MAIN(TestPercent)
#include "tst_percent.moc"
