#include "herramientas_test_support.h"
#include "pages/herramientas/cara_cruz_logic.h"

#include <QTest>
#include <QtEndian>

#include <cmath>

using namespace CaraCruzLogic;

class TestCaraCruzLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void percentages_data() {
        QTest::addColumn<int>("heads");
        QTest::addColumn<int>("tails");
        QTest::addColumn<int>("headsPercent");
        QTest::addColumn<int>("tailsPercent");
        QTest::newRow("no tosses") << 0 << 0 << 0 << 0;
        QTest::newRow("1 of 8: both halves go up") << 1 << 7 << 13 << 88;
        QTest::newRow("23 of 40") << 23 << 17 << 58 << 43;
        QTest::newRow("thirds add up to 100") << 1 << 2 << 33 << 67;
        QTest::newRow("all heads") << 4 << 0 << 100 << 0;
    }
    void percentages() {
        QFETCH(int, heads);
        QFETCH(int, tails);
        QFETCH(int, headsPercent);
        QFETCH(int, tailsPercent);
        Tally tally;
        for (int i = 0; i < heads; ++i)
            tally.count(true);
        for (int i = 0; i < tails; ++i)
            tally.count(false);
        QCOMPARE(tally.total(), heads + tails);
        QCOMPARE(tally.headsPercent(), headsPercent);
        QCOMPARE(tally.tailsPercent(), tailsPercent);
    }

    void wavHeader() {
        const QByteArray wav = generateCoinSound();
        QCOMPARE(wav.size(), 22094);
        auto u32 = [&wav](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
        auto u16 = [&wav](int at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
        QCOMPARE(wav.mid(0, 4), QByteArray("RIFF"));
        QCOMPARE(u32(4), 22086u);
        QCOMPARE(wav.mid(8, 4), QByteArray("WAVE"));
        QCOMPARE(wav.mid(12, 4), QByteArray("fmt "));
        QCOMPARE(u32(16), 16u);
        QCOMPARE(u16(20), quint16(1));
        QCOMPARE(u16(22), quint16(1));
        QCOMPARE(u32(24), 22050u);
        QCOMPARE(u32(28), 44100u);
        QCOMPARE(u16(32), quint16(2));
        QCOMPARE(u16(34), quint16(16));
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        QCOMPARE(u32(40), 22050u);
    }

    // Samples checked against the formula worked out independently here;
    // the first is 0 (every sine starts at 0).
    void wavSamples_data() {
        QTest::addColumn<int>("i");
        QTest::newRow("first") << 0;
        QTest::newRow("inside the strike") << 37;
        QTest::newRow("last of the strike") << 199;
        QTest::newRow("after the strike") << 200;
        QTest::newRow("middle") << 5000;
        QTest::newRow("last") << 11024;
    }
    void wavSamples() {
        QFETCH(int, i);
        const QByteArray wav = generateCoinSound();
        const auto stored = qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i);
        const long double pi = 3.14159265358979323846L;
        const long double t = (long double)(i) / 22050;
        long double v = std::sin(2 * pi * 2200 * t) + 0.5L * std::sin(2 * pi * 3300 * t) +
                        0.3L * std::sin(2 * pi * 5500 * t);
        if (i < 200)
            v += std::sin(2 * pi * 800 * t) * (1 - i / 200.0L);
        v *= std::exp(-12 * t) * 12000;
        const long double clamped = std::max(-32767.0L, std::min(32767.0L, v));
        QCOMPARE(stored, qint16(std::trunc(clamped)));
        if (i == 0)
            QCOMPARE(stored, qint16(0));
    }

    void loudestSampleIsClamped() {
        // The ring and strike reach beyond 32767 near the start: the peak is
        // held at the bound, never wrapped to a negative value.
        int peak = 0;
        for (int i = 0; i < 400; ++i)
            peak = qMax(peak, int(qAbs(coinSample(i))));
        QVERIFY(peak <= 32767);
        QVERIFY(peak > 20000);
    }

    void drawsThroughTheSource() {
        tooltest::ScriptedRandom random;
        random.bounds = {1, 0};
        QCOMPARE(drawHeads(random), true);
        QCOMPARE(drawHeads(random), false);
    }

    void flipTransform() {
        const QPointF centre(110, 110);
        // No turn: the identity about the centre.
        QVERIFY(CaraCruzLogic::flipTransform(0, centre).isIdentity() ||
                CaraCruzLogic::flipTransform(0, centre).map(QPointF(10, 20)) == QPointF(10, 20));
        // Half a turn shows the coin upside down: a point above the centre
        // lands below it, at the same distance (the turn's depth cancels).
        const QPointF top = CaraCruzLogic::flipTransform(M_PI, centre).map(QPointF(110, 10));
        QVERIFY(qAbs(top.x() - 110) < 1e-6);
        QVERIFY(qAbs(top.y() - 210) < 1e-3);
        // A quarter turn flattens the coin onto its axis.
        const QPointF edge = CaraCruzLogic::flipTransform(M_PI / 2, centre).map(QPointF(110, 10));
        QVERIFY(qAbs(edge.y() - 110) < 1e-3);
        // In between, the perspective makes the near half larger than the far
        // one: the entry at row 3, column 2 is what gives it depth.
        const QTransform t = CaraCruzLogic::flipTransform(M_PI / 4, centre);
        const double up = 110 - t.map(QPointF(110, 10)).y();
        const double down = t.map(QPointF(110, 210)).y() - 110;
        QVERIFY(qAbs(up - down) > 1.0);
        QVERIFY(t.isAffine() == false);
        QCOMPARE(flipAngle(1.0), 8 * M_PI);
    }
};

QTEST_GUILESS_MAIN(TestCaraCruzLogic)
#include "tst_cara_cruz_logic.moc"
