/*
 * Tests IsoDate, where parse turns ISO-style text into an optional QDateTime and format and
 * formatDate write one back out. Parsing must accept a date alone, times with or without seconds
 * and fractions, a space in place of T, and Z or numeric offsets, which become UTC; text without a
 * zone stays local time. Each parsed value must survive a format-then-parse round trip, bad text
 * must give no value, and a local time skipped by the clock change must move forward.
 */
#include "tijuana_zone.h"
#include "utils/iso_date.h"

#include <QtTest>

#include <optional>

// Runs with TZ=America/Tijuana (UTC-8, UTC-7 from 8 March 2026 02:00).
class TestIsoDate : public QObject {
    Q_OBJECT

private slots:
    void parsesEveryFormTheCloudSends_data();
    void parsesEveryFormTheCloudSends();
    void rejectsWhatIsNotADate_data();
    void rejectsWhatIsNotADate();
    void writesLocalAndUtcForms();
    void skippedLocalTimeMovesOnInsteadOfFailing();
};

void TestIsoDate::parsesEveryFormTheCloudSends_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    QTest::addColumn<bool>("utc");

    const QDate day(2026, 3, 8);
    // local builds times in the process's local zone and utc builds them in UTC. Expected values
    // are compared as moments, and the utc column also checks the time spec.
    auto local = [day](int h, int m, int s, int ms) { return QDateTime(day, QTime(h, m, s, ms)); };
    auto utc = [day](int h, int m, int s, int ms) { return QDateTime(day, QTime(h, m, s, ms), Qt::UTC); };

    QTest::newRow("date alone is local midnight") << QStringLiteral("2026-03-08") << day.startOfDay() << false;
    QTest::newRow("no fraction") << QStringLiteral("2026-03-08T10:15:30") << local(10, 15, 30, 0) << false;
    QTest::newRow("no seconds") << QStringLiteral("2026-03-08T10:15") << local(10, 15, 0, 0) << false;
    QTest::newRow("one digit") << QStringLiteral("2026-03-08T10:15:30.1") << local(10, 15, 30, 100) << false;
    QTest::newRow("milliseconds") << QStringLiteral("2026-03-08T10:15:30.123") << local(10, 15, 30, 123) << false;
    QTest::newRow("microseconds kept to the millisecond") << QStringLiteral("2026-03-08T10:15:30.123456") << local(10, 15, 30, 123)
                                                          << false;
    QTest::newRow("space instead of T") << QStringLiteral("2026-03-08 10:15:30.5") << local(10, 15, 30, 500) << false;
    QTest::newRow("Z") << QStringLiteral("2026-03-08T10:15:30.123Z") << utc(10, 15, 30, 123) << true;
    QTest::newRow("+00:00") << QStringLiteral("2026-03-08T10:15:30+00:00") << utc(10, 15, 30, 0) << true;
    QTest::newRow("+00") << QStringLiteral("2026-03-08T10:15:30.123456+00") << utc(10, 15, 30, 123) << true;
    // An offset is folded into UTC: 10:15:30 at -06:00 is 16:15:30 UTC, and 10:15:30 at +05:30 is
    // 04:45:30 UTC.
    QTest::newRow("-06:00 becomes UTC") << QStringLiteral("2026-03-08T10:15:30-06:00") << utc(16, 15, 30, 0) << true;
    QTest::newRow("+0530 becomes UTC") << QStringLiteral("2026-03-08T10:15:30+0530") << utc(4, 45, 30, 0) << true;
}

void TestIsoDate::parsesEveryFormTheCloudSends() {
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QFETCH(bool, utc);
    const std::optional<QDateTime> parsed = IsoDate::parse(text);
    QVERIFY(parsed.has_value());
    QCOMPARE(*parsed, expected);
    QCOMPARE(parsed->timeSpec(), utc ? Qt::UTC : Qt::LocalTime);
    // Read back from its own written form it is the same moment.
    QCOMPARE(IsoDate::parse(IsoDate::format(*parsed)), parsed);
}

void TestIsoDate::rejectsWhatIsNotADate_data() {
    QTest::addColumn<QString>("text");
    // Each case fails for one reason: wrong digit counts, month 13, 29 February in a non-leap
    // year, hour 25, minute 60, a separator or sign with nothing after it, a Z on a date alone,
    // trailing text, another date order, or a leading blank. The empty case is tagged "empty" so
    // the row still has a readable name.
    for (const char* bad : {"", "hoy", "2026-3-8", "2026-13-01", "2025-02-29", "2026-03-08T", "2026-03-08T25:00:00",
                            "2026-03-08T10:60", "2026-03-08T10:15:30.", "2026-03-08Z", "2026-03-08T10:15:30+",
                            "2026-03-08T10:15:30+00:", "2026-03-08T10:15:30 extra", "08/03/2026", " 2026-03-08"})
        QTest::newRow(*bad ? bad : "empty") << QString::fromLatin1(bad);
}

void TestIsoDate::rejectsWhatIsNotADate() {
    QFETCH(QString, text);
    QVERIFY(!IsoDate::parse(text).has_value());
}

void TestIsoDate::writesLocalAndUtcForms() {
    // The local form has no zone suffix and always three millisecond digits, so 7 ms is written
    // .007.
    const QDateTime local(QDate(2025, 3, 5), QTime(10, 30, 0, 7));
    QCOMPARE(IsoDate::format(local), QStringLiteral("2025-03-05T10:30:00.007"));
    QCOMPARE(IsoDate::formatDate(local), QStringLiteral("2025-03-05"));

    const QDateTime utc(QDate(2025, 3, 5), QTime(23, 30), Qt::UTC);
    QCOMPARE(IsoDate::format(utc), QStringLiteral("2025-03-05T23:30:00.000Z"));
    // The date of the written form, not of the local clock (15:30 in Tijuana).
    QCOMPARE(IsoDate::formatDate(utc), QStringLiteral("2025-03-05"));

    // An offset time is written in UTC: 23:30 at -06:00 becomes 05:30 on the next day, followed by
    // Z.
    const QDateTime offset(QDate(2025, 3, 5), QTime(23, 30), Qt::OffsetFromUTC, -6 * 3600);
    QCOMPARE(IsoDate::format(offset), QStringLiteral("2025-03-06T05:30:00.000Z"));
}

void TestIsoDate::skippedLocalTimeMovesOnInsteadOfFailing() {
    // 02:30 on 8 March 2026 does not exist in Tijuana.
    const std::optional<QDateTime> parsed = IsoDate::parse(QStringLiteral("2026-03-08T02:30:00"));
    QVERIFY(parsed.has_value());
    QVERIFY(parsed->isValid());
    // The missing hour is skipped, so 02:30 comes out one hour later, at 03:30.
    QCOMPARE(parsed->time(), QTime(3, 30));
}

QTEST_GUILESS_MAIN(TestIsoDate)
#include "tst_iso_date.moc"
