/*
 * Checks computeWindowSize against display sizes. Each side is 85 % of the display, capped at 1100
 * x 900 and raised to at least 800 x 600, with fractions kept. For example, 1024 x 768 gives 870.4
 * x 652.8, while 800 x 600 gives 680 x 510, which is raised to 800 x 600. An unreadable or zero
 * display gives 1100 x 850.
 */
#include "main/window_size.h"

#include <QTest>

class TestWindowSize : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fromTheDisplay_data();
    void fromTheDisplay();
};

void TestWindowSize::fromTheDisplay_data() {
    QTest::addColumn<std::optional<QSizeF>>("display");
    QTest::addColumn<QSizeF>("expected");
    QTest::newRow("1920x1080: both capped") << std::optional<QSizeF>(QSizeF(1920, 1080)) << QSizeF(1100, 900);
    QTest::newRow("1280x800: 85 %") << std::optional<QSizeF>(QSizeF(1280, 800)) << QSizeF(1088, 680);
    QTest::newRow("1024x768: fractions kept")
        << std::optional<QSizeF>(QSizeF(1024, 768)) << QSizeF(870.4, 652.8);
    QTest::newRow("800x600: raised to the minimum")
        << std::optional<QSizeF>(QSizeF(800, 600)) << QSizeF(800, 600);
    QTest::newRow("3840x2160: capped") << std::optional<QSizeF>(QSizeF(3840, 2160)) << QSizeF(1100, 900);
    QTest::newRow("portrait 1080x1920") << std::optional<QSizeF>(QSizeF(1080, 1920)) << QSizeF(918, 900);
    QTest::newRow("unreadable") << std::optional<QSizeF>() << QSizeF(1100, 850);
    QTest::newRow("zero size") << std::optional<QSizeF>(QSizeF(0, 0)) << QSizeF(1100, 850);
}

void TestWindowSize::fromTheDisplay() {
    QFETCH(std::optional<QSizeF>, display);
    QFETCH(QSizeF, expected);
    const QSizeF size = computeWindowSize(display);
    // Each side is compared fuzzily because results such as 870.4 are not exact in floating point;
    // no expected side is zero.
    QVERIFY2(qFuzzyCompare(size.width(), expected.width()) && qFuzzyCompare(size.height(), expected.height()),
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
}

QTEST_MAIN(TestWindowSize)
#include "tst_window_size.moc"
