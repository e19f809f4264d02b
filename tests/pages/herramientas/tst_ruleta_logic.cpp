/*
 * Unit-tests the wheel's pure maths. It covers which segment sits under the pointer for a base
 * angle, and the spin target built from whole turns plus a fraction. It also covers angle
 * normalisation into [0, 2π), name truncation for labels, Qt pie angles in sixteenths of a degree,
 * and the segment colour cycle. Nothing here needs widgets, so it runs without a GUI.
 */
#include "herramientas_test_support.h"
#include "pages/herramientas/ruleta_logic.h"

#include <QTest>

#include <cmath>

using namespace RuletaLogic;

class TestRuletaLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void winner_data() {
        QTest::addColumn<double>("baseAngle");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("winner"); // -1: none
        // Half of kTwoPi, so every angle below uses the same constant as the code under test.
        const double pi = kTwoPi / 2;
        QTest::newRow("at rest picks the first") << 0.0 << 5 << 0;
        // Turning the wheel moves the index backwards. With 4 segments, a quarter turn gives 3, a
        // half gives 2 and three quarters give 1, so the smallest positive angle already gives the
        // last segment.
        QTest::newRow("just above 0 picks the last") << 1e-9 << 5 << 4;
        QTest::newRow("three quarters with 4 picks 1") << 3 * pi / 2 << 4 << 1;
        QTest::newRow("a quarter with 4 picks 3") << pi / 2 << 4 << 3;
        QTest::newRow("half a turn with 4 picks 2") << pi << 4 << 2;
        QTest::newRow("just below a whole turn picks the first") << kTwoPi - 1e-9 << 7 << 0;
        QTest::newRow("more than a turn is the same") << kTwoPi + 3 * pi / 2 << 4 << 1;
        QTest::newRow("negative is the same as its turn") << -pi / 2 << 4 << 1;
        QTest::newRow("two participants") << 0.75 * pi << 2 << 1;
        // With zero participants the result is an empty optional, shown here as -1 through
        // value_or. No segment width is computed.
        QTest::newRow("nobody: none, no division by zero") << 1.0 << 0 << -1;
    }
    void winner() {
        QFETCH(double, baseAngle);
        QFETCH(int, n);
        QFETCH(int, winner);
        QCOMPARE(winnerIndex(baseAngle, n).value_or(-1), winner);
    }

    void spinTargets() {
        // The target is (turns + 5 + fraction) full turns. For example, 0 turns and 0 give 5 × 2π,
        // and 5 turns and 0.5 give 10.5 × 2π.
        QCOMPARE(spinTarget(0, 0.0), 5 * kTwoPi);
        QCOMPARE(spinTarget(5, 0.5), 10.5 * kTwoPi);
        tooltest::ScriptedRandom random;
        random.bounds = {3};
        random.uniforms = {0.25};
        // A scripted 3 and 0.25 give 3 + 5 + 0.25 = 8.25 turns.
        QCOMPARE(drawSpinTarget(random), 8.25 * kTwoPi);
        // The turns are drawn from 0..5.
        random.bounds = {6 + 2};
        // The expected 7 turns is 5 plus 2, the scripted 6 + 2 taken within the 0..5 range. The
        // fraction is 0 once the single scripted uniform has been used.
        QCOMPARE(drawSpinTarget(random), 7 * kTwoPi);
    }

    void normalize() {
        QCOMPARE(normalizeAngle(0.0), 0.0);
        QCOMPARE(normalizeAngle(kTwoPi), 0.0);
        QVERIFY(qAbs(normalizeAngle(-1.0) - (kTwoPi - 1.0)) < 1e-12);
        // Adding 2π to -1e-18 rounds to exactly 2π in double, so the result must still come out
        // below 2π.
        QVERIFY(normalizeAngle(-1e-18) < kTwoPi);
    }

    void truncation_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("18 stays whole")
            << QStringLiteral("Abcdefghijklmnopqr") << QStringLiteral("Abcdefghijklmnopqr");
        // Longer than 18 characters means cut to 16 plus one ellipsis, giving 17 characters shown.
        QTest::newRow("19 is cut to 16 and an ellipsis")
            << QStringLiteral("Abcdefghijklmnopqrs") << QStringLiteral("Abcdefghijklmnop…");
        // "Gómez Núñez Begoña" is 18 characters. Each accented letter counts as one, so the name
        // stays whole. Adding an "s" makes 19, which is cut to "Gómez Núñez Bego".
        QTest::newRow("an accented letter counts as one")
            << QStringLiteral("Gómez Núñez Begoña") << QStringLiteral("Gómez Núñez Begoña");
        QTest::newRow("accents past 18")
            << QStringLiteral("Gómez Núñez Begoñas") << QStringLiteral("Gómez Núñez Bego…");
        QTest::newRow("empty") << QString() << QString();
    }
    void truncation() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(truncateName(name), shown);
    }

    // Qt's pies: segment 0 starts at the top (90° counter-clockwise) and
    // every segment runs clockwise (negative span); neighbours meet.
    void pies() {
        // With 4 segments, segment 0 starts at 90·16 and spans -90·16, so segment 1 starts at 0.
        QCOMPARE(pieAngles(0, 4).start16, 90 * 16);
        QCOMPARE(pieAngles(0, 4).span16, -90 * 16);
        QCOMPARE(pieAngles(1, 4).start16, 0);
        // 5760 sixteenths do not divide evenly by 7, so the spans must still meet end to start and
        // sum to exactly -360·16.
        for (int n : {3, 7, 12}) {
            int total = 0;
            for (int i = 0; i < n; ++i) {
                const PieAngles a = pieAngles(i, n);
                const PieAngles next = pieAngles(i + 1, n);
                QCOMPARE(a.start16 + a.span16, next.start16);
                total += a.span16;
            }
            QCOMPARE(total, -360 * 16);
        }
    }

    void colors() {
        const QColor primary(0x123456);
        QCOMPARE(segmentColor(0, primary), primary);
        // Colours cycle every 12 segments, with slot 0 being the given primary, so segment 12
        // repeats segment 0.
        QCOMPARE(segmentColor(1, primary), QColor(0xD6A033));
        QCOMPARE(segmentColor(2, primary), QColor(0x2E6B47));
        QCOMPARE(segmentColor(12, primary), primary);
    }
};

// A non-GUI application is enough for these logic tests. The .moc include is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_GUILESS_MAIN(TestRuletaLogic)
#include "tst_ruleta_logic.moc"
