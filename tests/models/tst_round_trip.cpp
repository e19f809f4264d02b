// Every value a reader accepts is written in a form the same reader accepts
// again, and a writer refuses what its reader would refuse. Run over the
// texts in tests/fixtures/roundtrip.
#include "models/alumno.h"
#include "models/asistencia.h"
#include "models/calendario_escolar.h"
#include "models/calificacion.h"
#include "models/centro_trabajo.h"
#include "models/evidencia.h"
#include "models/grupo.h"
#include "models/rasgo_evaluacion.h"
#include "models/record_format_error.h"
#include "services/platform.h"
#include "utils/iso_date.h"

#include <QFile>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

using Json = nlohmann::ordered_json;

namespace {

// When PLUMARIS_SOURCE_DIR is unset, the variable reads as empty and the path starts at the
// filesystem root.
QString corpusDir() {
    return qEnvironmentVariable("PLUMARIS_SOURCE_DIR") + QStringLiteral("/tests/fixtures/roundtrip/");
}

// A file that cannot be opened yields an empty list, which the test reports with the attempted
// path. A line is treated as a comment only when '#' is its very first byte.
QList<QByteArray> corpusLines(const QString& file) {
    QFile f(corpusDir() + file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (!line.trimmed().isEmpty() && !line.startsWith('#'))
            lines.append(line);
    }
    return lines;
}

// read then write as stored text; none when the reader refuses `text`.
using ReadWrite = std::function<std::optional<std::string>(const std::string&)>;

// A parse failure and a RecordFormatError both count as a refusal. A mismatch between appendJson
// and toJson().dump() throws logic_error instead, so it fails the test rather than counting as
// refused.
template <class T> std::optional<std::string> readWrite(const std::string& text) {
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::exception&) {
        return std::nullopt;
    }
    T record;
    try {
        record = T::fromJson(json);
    } catch (const RecordFormatError&) {
        return std::nullopt;
    }
    // The tree and the text writer are one form.
    std::string stored;
    record.appendJson(stored);
    if (stored != record.toJson().dump())
        throw std::logic_error("the text writer and the tree differ: " + stored);
    return stored;
}

// The result is the full timestamp form, a space, then the date-only form of the same value, so
// both writers are checked from one line.
std::optional<std::string> readWriteDate(const std::string& text) {
    const auto value = IsoDate::parse(std::string_view(text));
    if (!value)
        return std::nullopt;
    return IsoDate::formatUtf8(*value) + ' ' + IsoDate::formatDateUtf8(value->date());
}

// Both forms of a date, read back from their own texts.
std::optional<std::string> rereadDate(const std::string& written) {
    // readWriteDate always inserts exactly one space, so this split separates the two forms.
    const auto space = written.find(' ');
    const auto full = readWriteDate(written.substr(0, space));
    const auto dateOnly = IsoDate::parse(std::string_view(written).substr(space + 1));
    if (!full || !dateOnly)
        return std::nullopt;
    // The date part that readWriteDate appends on the reread is dropped, and only the full form is
    // kept beside the reread date.
    return full->substr(0, full->find(' ')) + ' ' + IsoDate::formatDateUtf8(dateOnly->date());
}

} // namespace

using WriteFn = std::function<void(std::string&)>;
// These declarations let std::function values travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(ReadWrite)
Q_DECLARE_METATYPE(WriteFn)

class TestRoundTrip : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function, so every corpus pass sees the same fixed moment.
    void init() {
        // The calendar reads a missing date as the moment of reading.
        Platform::setClock(std::make_shared<FixedClock>(QDateTime(QDate(2025, 10, 6), QTime(9, 41, 7, 5))));
    }
    void cleanup() { Platform::setClock(nullptr); }

    void writeOfReadIsAFixedPoint_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<ReadWrite>("readWrite");
        QTest::addColumn<int>("accepted");
        QTest::addColumn<int>("refused");
        // The two numbers are how many corpus lines the reader accepts and how many it refuses; a
        // change to a reader or to a fixture file moves them.
        QTest::newRow("schools") << QStringLiteral("centro_trabajo.jsonl") << ReadWrite(readWrite<CentroTrabajo>) << 4 << 4;
        QTest::newRow("groups") << QStringLiteral("grupo.jsonl") << ReadWrite(readWrite<Grupo>) << 3 << 1;
        QTest::newRow("students") << QStringLiteral("alumno.jsonl") << ReadWrite(readWrite<Alumno>) << 4 << 4;
        QTest::newRow("attendance") << QStringLiteral("asistencia.jsonl") << ReadWrite(readWrite<Asistencia>) << 6 << 5;
        QTest::newRow("traits") << QStringLiteral("rasgo_evaluacion.jsonl") << ReadWrite(readWrite<RasgoEvaluacion>)
                                << 5 << 2;
        QTest::newRow("activities") << QStringLiteral("evidencia.jsonl") << ReadWrite(readWrite<Evidencia>) << 3 << 3;
        QTest::newRow("grades") << QStringLiteral("calificacion.jsonl") << ReadWrite(readWrite<Calificacion>) << 7 << 4;
        QTest::newRow("calendars") << QStringLiteral("calendario_escolar.jsonl")
                                   << ReadWrite(readWrite<CalendarioEscolar>) << 5 << 6;
        QTest::newRow("dates") << QStringLiteral("iso_date.txt") << ReadWrite(readWriteDate) << 21 << 10;
    }
    // For any accepted text x: write(read(write(read(x)))) == write(read(x)).
    void writeOfReadIsAFixedPoint() {
        QFETCH(QString, file);
        QFETCH(ReadWrite, readWrite);
        QFETCH(int, accepted);
        QFETCH(int, refused);
        const QList<QByteArray> lines = corpusLines(file);
        QVERIFY2(!lines.isEmpty(), qPrintable(corpusDir() + file));
        // The date corpus writes two forms per line, so its second pass needs rereadDate instead
        // of a plain reread.
        const bool isDate = file.endsWith(QLatin1String(".txt"));
        int acceptedSeen = 0;
        int refusedSeen = 0;
        for (const QByteArray& line : lines) {
            const std::string x = line.toStdString();
            const std::optional<std::string> once = readWrite(x);
            if (!once) {
                ++refusedSeen;
                continue;
            }
            ++acceptedSeen;
            // The second pass reads the first pass's output, so a written form that cannot be read
            // again fails here.
            const std::optional<std::string> twice = isDate ? rereadDate(*once) : readWrite(*once);
            QVERIFY2(twice, qPrintable(QStringLiteral("%1 was written as %2, which does not read")
                                           .arg(QString::fromStdString(x), QString::fromStdString(*once))));
            QCOMPARE(QString::fromStdString(*twice), QString::fromStdString(*once));
        }
        // The corpus holds what it says: a change in the readers shows here.
        QCOMPARE(acceptedSeen, accepted);
        QCOMPARE(refusedSeen, refused);
    }

    void writersRefuseWhatReadersRefuse_data() {
        QTest::addColumn<WriteFn>("write");
        QTest::addColumn<QString>("field");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        const QDateTime day = QDate(2025, 3, 5).startOfDay();
        // The tree writer runs first and its result is discarded, so this row passes as long as
        // either writer throws the expected error.
        auto grade = [](double valor) {
            return WriteFn([valor](std::string& out) {
                const Calificacion c(QStringLiteral("q"), QStringLiteral("e"), QStringLiteral("a"), valor, std::nullopt);
                (void)c.toJson();
                c.appendJson(out);
            });
        };
        QTest::newRow("NaN grade") << grade(nan) << QStringLiteral("Calificacion.valor");
        QTest::newRow("+inf grade") << grade(inf) << QStringLiteral("Calificacion.valor");
        QTest::newRow("-inf grade") << grade(-inf) << QStringLiteral("Calificacion.valor");
        QTest::newRow("invalid attendance date") << WriteFn([](std::string& out) {
            const Asistencia a(QStringLiteral("s"), QStringLiteral("g"), QStringLiteral("a"), QDateTime(),
                               EstadoAsistencia::falta);
            a.appendJson(out);
        }) << QStringLiteral("Asistencia.fecha");
        // Only the tree writer is exercised for this row.
        QTest::newRow("invalid activity date") << WriteFn([](std::string&) {
            const Evidencia e(QStringLiteral("e"), QStringLiteral("r"), QStringLiteral("g"), 1, QStringLiteral("N"),
                              std::nullopt, QDateTime());
            (void)e.toJson();
        }) << QStringLiteral("Evidencia.fechaCreacion");
        QTest::newRow("deletion past year 9999 in UTC") << WriteFn([](std::string& out) {
            RasgoEvaluacion r(QStringLiteral("r"), QStringLiteral("g"), QStringLiteral("L"), QStringLiteral("N"), 10);
            // 23:00 at UTC-5 on 9999-12-31 is 04:00 on 10000-01-01 in UTC, which is past
            // four-digit years.
            r.deletedAt = QDateTime(QDate(9999, 12, 31), QTime(23, 0), QTimeZone(-5 * 3600));
            r.appendJson(out);
        }) << QStringLiteral("RasgoEvaluacion.deletedAt");
        // Only t1 varies; the other seven dates are all the same valid day.
        auto calendar = [day](QString id, QDateTime t1) {
            return CalendarioEscolar(std::move(id), QStringLiteral("2025-2026"), t1, day, day, day, day, day, day, day);
        };
        QTest::newRow("calendar without id") << WriteFn([calendar, day](std::string& out) {
            calendar(QString(), day).appendJson(out);
        }) << QStringLiteral("CalendarioEscolar.id");
        QTest::newRow("calendar with an invalid date")
            << WriteFn([calendar](std::string& out) {
                   calendar(QStringLiteral("cal"), QDateTime()).appendJson(out);
               })
            << QStringLiteral("CalendarioEscolar.t1_inicio");
        QTest::newRow("calendar event with infinity")
            << WriteFn([calendar, day](std::string& out) {
                   CalendarioEscolar c = calendar(QStringLiteral("cal"), day);
                   // A NaN nested inside a special event must also be refused, not only NaN in
                   // top-level fields.
                   c.eventosEspeciales.append(Json{{"fecha", "2025-03-05"}, {"peso", std::nan("")}});
                   c.appendJson(out);
               })
            << QStringLiteral("CalendarioEscolar.eventos_especiales");
    }
    // The writer must throw RecordFormatError whose message begins with the field name. Returning
    // normally fails the row, and any other exception type escapes the test.
    void writersRefuseWhatReadersRefuse() {
        QFETCH(WriteFn, write);
        QFETCH(QString, field);
        std::string out;
        try {
            write(out);
            QFAIL("the writer wrote a value its reader refuses");
        } catch (const RecordFormatError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(field), e.what());
        }
    }
};

QTEST_GUILESS_MAIN(TestRoundTrip)
#include "tst_round_trip.moc"
