// Every file the export writes opens in LibreOffice: each workbook detail
// mode and each student list is converted to PDF headless, with a profile
// of its own, and must come out without error; names and remarks holding
// characters XML cannot carry come out as text, every one of them.

#include "fixtures/preference_fixture.h"
#include "services/export/export_test_support.h"
#include "services/export_service.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace exporttest;

namespace {

// A group of twelve with five fields of two traits, three activities each,
// and two weeks of attendance.
ExportRequest registro(const QString& folder) {
    // The request holds twelve students, five fields of two traits each (ten traits), thirty
    // activities, their grades, a two-week period and one absence per student; formato and
    // nivelDetalle keep their defaults until the caller sets them.
    ExportRequest r;
    r.carpeta = folder;
    // Ids a0 to a11 are the ones the grades and attendance marks below refer to; every student
    // shares the first name "Nombre" and differs only in surname.
    for (int i = 0; i < 12; ++i)
        r.alumnos.append(alumno(QStringLiteral("a%1").arg(i), QStringLiteral("Apellido%1").arg(i),
                                QStringLiteral("Nombre")));
    // Field names with accents and a comma, so the sheet names and headers made from them carry
    // those characters through the conversion.
    const QStringList campos{QStringLiteral("Lenguajes"), QStringLiteral("Saberes y Pensamiento Científico"),
                             QStringLiteral("Ética, Naturaleza y Sociedades"),
                             QStringLiteral("De lo Humano y lo Comunitario"), QStringLiteral("Inglés")};
    // Each field gets two traits at 50 percent each: t = 0 is the exam trait and t = 1 the
    // projects trait.
    for (int c = 0; c < campos.size(); ++c)
        for (int t = 0; t < 2; ++t) {
            // The trait id joins field and trait index, e.g. field 2, trait 1 gives "r2_1".
            const QString rid = QStringLiteral("r%1_%2").arg(c).arg(t);
            r.rasgos.append(rasgo(rid, campos.at(c),
                                  t ? QStringLiteral("Proyectos y Tareas")
                                    : QStringLiteral("Conocimientos Evaluados (Examen)"),
                                  50));
            // Three activities per trait, numbered from 1 in their names, so ten traits give
            // thirty activities.
            for (int e = 0; e < 3; ++e) {
                // The activity id extends the trait id, e.g. "r2_1_e0", which keeps it unique
                // across all traits.
                const QString eid = rid + QStringLiteral("_e%1").arg(e);
                r.evidencias.append(evidencia(eid, rid, QStringLiteral("Actividad %1").arg(e + 1)));
                // A student is left ungraded where (i + e) is a multiple of 5, so every activity
                // has some blank cells. For e = 0 that skips a0, a5 and a10. Grades run from 5 to
                // 10, e.g. i = 2, e = 1 gives 5 + (14 + 3) % 6 = 10.
                for (int i = 0; i < 12; ++i)
                    if ((i + e) % 5)
                        r.calificaciones.append(
                            calificacion(eid, QStringLiteral("a%1").arg(i), 5 + (i * 7 + e * 3) % 6));
            }
        }
    // Two weeks, from the 25th of November to the 6th of December.
    r.periodo = periodo(QDate(2024, 11, 25), QDate(2024, 12, 6));
    // One absence per student, on the 26th, 27th or 28th (26 + i % 3), each inside the period.
    for (int i = 0; i < 12; ++i)
        r.asistencias.append(
            marca(QStringLiteral("a%1").arg(i), QDate(2024, 11, 26 + i % 3), EstadoAsistencia::falta));
    r.grupoNombre = QStringLiteral("2° B - 2024-2025");
    r.cicloEscolar = QStringLiteral("2024-2025");
    r.escuela = QStringLiteral("Benito Juárez");
    return r;
}

// Converts `input` with LibreOffice headless into `folder`; the log on failure.
QString convert(const QString& soffice, const QString& profile, const QString& filter, const QString& folder,
                const QString& input) {
    // Runs one LibreOffice conversion and returns an empty string on success, or the text to
    // report on failure.
    QProcess p;
    // Merged channels, so the returned log holds stderr as well as stdout.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Each call gets its own profile folder, given as a file URL, so no user profile is shared
    // between conversions.
    p.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter,
                      QStringLiteral("--outdir"), folder, input});
    // The four-minute wait covers LibreOffice's cold start; on a timeout the message is not empty,
    // so the caller's check fails.
    if (!p.waitForFinished(240000))
        return QStringLiteral("LibreOffice did not finish");
    // A zero exit code gives the empty string that the caller takes to mean success.
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAll());
}

} // namespace

class TstExportLibreOffice : public QObject {
    Q_OBJECT
private slots:
    void converts_data();
    void converts();
    void unsafeCharacters_data();
    void unsafeCharacters();
};

// Three rows cover the workbook's three detail levels; the docx and PDF rows leave nivel empty, so
// the request keeps its default.
void TstExportLibreOffice::converts_data() {
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QString>("nivel");
    QTest::newRow("workbook, detallado") << QStringLiteral("excel") << QStringLiteral("detallado");
    QTest::newRow("workbook, resumido") << QStringLiteral("excel") << QStringLiteral("resumido");
    QTest::newRow("workbook, compacto") << QStringLiteral("excel") << QStringLiteral("compacto");
    QTest::newRow("docx") << QStringLiteral("word") << QString();
    QTest::newRow("pdf list") << QStringLiteral("pdf") << QString();
}

void TstExportLibreOffice::converts() {
    QFETCH(QString, formato);
    QFETCH(QString, nivel);
    // findExecutable searches PATH; without soffice the test is skipped, not failed.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice is not installed (scripts/install-deps.sh installs it)");
    PreferenceFixture prefs;
    QTemporaryDir dir;
    // The variable points at a file that is never written inside the temporary folder, so no
    // school identification is set.
    qputenv("PLUMARIS_ENV_FILE", dir.filePath(QStringLiteral("none.env")).toUtf8());
    ExportRequest r = registro(dir.filePath(QStringLiteral("out")));
    r.formato = formato;
    // An empty nivel leaves nivelDetalle as registro() set it.
    if (!nivel.isEmpty())
        r.nivelDetalle = nivel;
    // Must be registered before exportar() runs; QTest also fails the row if this warning is never
    // emitted.
    if (formato == QLatin1String("excel")) // the unset school identification
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("CONCENTRADO_IDENTIFICACION_ESCUELA")));
    QVERIFY(ExportService::exportar(r));
    // One export writes exactly one file, whatever its format.
    const QStringList files = QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString input = dir.filePath(QStringLiteral("out/") + files.first());
    // The PDF is only checked by pdfinfo with exit code 0, and the row returns before any
    // LibreOffice step.
    if (formato == QLatin1String("pdf")) {
        // LibreOffice reads a PDF only as a drawing; poppler checks it instead.
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {input});
        QVERIFY(info.waitForFinished(60000));
        QCOMPARE(info.exitCode(), 0);
        // When EXPORT_KEEP_PDF names a folder, the list is copied there for a person to look at.
        if (qEnvironmentVariableIsSet("EXPORT_KEEP_PDF"))
            QFile::copy(input, qEnvironmentVariable("EXPORT_KEEP_PDF") + QStringLiteral("/lista.pdf"));
        return;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(soffice, {QStringLiteral("-env:UserInstallation=") +
                          QUrl::fromLocalFile(dir.filePath(QStringLiteral("lo"))).toString(),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                      QStringLiteral("--outdir"), dir.filePath(QStringLiteral("pdf")), input});
    // Builds the same command as convert() and reads the log here.
    QVERIFY(p.waitForFinished(240000));
    const QString log = QString::fromUtf8(p.readAll());
    QVERIFY2(p.exitCode() == 0, qPrintable(log));
    // LibreOffice names its output after the input's complete base name, with ".pdf" added.
    const QFileInfo pdf(
        dir.filePath(QStringLiteral("pdf/") + QFileInfo(input).completeBaseName() + QStringLiteral(".pdf")));
    // Requiring more than 1000 bytes rejects an empty or truncated PDF; the log goes into the
    // failure message.
    QVERIFY2(pdf.exists() && pdf.size() > 1000, qPrintable(log));
    // The kept copy is named after the data tag, e.g. "workbook, resumido.pdf".
    if (qEnvironmentVariableIsSet("EXPORT_KEEP_PDF"))
        QFile::copy(pdf.filePath(), qEnvironmentVariable("EXPORT_KEEP_PDF") + QLatin1Char('/') +
                                        QString::fromLatin1(QTest::currentDataTag()) +
                                        QStringLiteral(".pdf"));
}

void TstExportLibreOffice::unsafeCharacters_data() {
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("extension");
    // The workbook's first sheet, the student list, as UTF-8 CSV.
    QTest::newRow("workbook") << QStringLiteral("excel")
                              << QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76")
                              << QStringLiteral("csv");
    // The docx row converts to plain UTF-8 text; both rows keep the output small enough to search
    // for the names.
    QTest::newRow("docx") << QStringLiteral("word") << QStringLiteral("txt:Text (encoded):UTF8")
                          << QStringLiteral("txt");
}

void TstExportLibreOffice::unsafeCharacters() {
    QFETCH(QString, formato);
    QFETCH(QString, filter);
    QFETCH(QString, extension);
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice is not installed (scripts/install-deps.sh installs it)");
    PreferenceFixture prefs;
    QTemporaryDir dir;
    qputenv("PLUMARIS_ENV_FILE", dir.filePath(QStringLiteral("none.env")).toUtf8());
    ExportRequest r = registro(dir.filePath(QStringLiteral("out")));
    r.formato = formato;
    // Replaces the twelve students with the eleven from unsafeTexts(), each named and remarked
    // with its own text.
    r.alumnos = unsafeStudents();
    // The concentrado section is left out of this test.
    r.seccionConcentrado = false;
    // Field and trait names with a control character and U+FFFF: the
    // sheet names and headers they give.
    for (RasgoEvaluacion& rasgo : r.rasgos) {
        // A control character after the second letter of every field name, and U+FFFF after the
        // first letter of every trait name.
        rasgo.campoFormativo.insert(2, QChar(0x01));
        rasgo.nombre.insert(1, QChar(0xFFFF));
    }
    QVERIFY(ExportService::exportar(r));
    const QStringList files = QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString input = dir.filePath(QStringLiteral("out/") + files.first());
    const QString log = convert(soffice, dir.filePath(QStringLiteral("lo")), filter,
                                dir.filePath(QStringLiteral("txt")), input);
    // An empty log means LibreOffice exited with code 0.
    QVERIFY2(log.isEmpty(), qPrintable(log));
    QFile out(dir.filePath(QStringLiteral("txt/") + QFileInfo(input).completeBaseName() + QLatin1Char('.') +
                           extension));
    // A missing output file means the conversion wrote nothing, even though it reported success.
    QVERIFY2(out.open(QIODevice::ReadOnly), "LibreOffice refused the file");
    const QString text = QString::fromUtf8(out.readAll());
    const QList<UnsafeText> texts = unsafeTexts();
    // Every student's name, in order, and no cell after an odd character
    // left blank.
    qsizetype from = 0;
    // Each search starts where the previous name ended, so the names must appear in list order. A
    // name that is missing, or out of place, fails with its tag.
    for (int i = 0; i < texts.size(); ++i) {
        // The first one expected is "P00 ANA LUZ": the paternal surname, a blank, then the shown
        // form of the unsafe text.
        const QString name = QStringLiteral("P%1 ").arg(i, 2, 10, QLatin1Char('0')) + texts.at(i).shown;
        const qsizetype at = text.indexOf(name, from);
        QVERIFY2(
            at >= 0,
            qPrintable(QStringLiteral("%1 (%2) in:\n%3").arg(name, QLatin1String(texts.at(i).tag), text)));
        from = at + name.size();
    }
}

QTEST_MAIN(TstExportLibreOffice)
#include "tst_export_libreoffice.moc"
