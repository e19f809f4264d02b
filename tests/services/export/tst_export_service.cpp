// The export end to end: the files it writes, read back with openpyxl,
// python-docx and poppler; their names, the folder choice, the student
// order, the name formats and the sections each format writes.

#include "services/export_service.h"
#include "services/preferences_service.h"
#include "fixtures/preference_fixture.h"
#include "services/export/export_test_support.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace exporttest;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A small group: two students, Lenguajes with one trait and activity,
// a week of attendance.
ExportRequest grupo(const QString& folder) {
    ExportRequest r;
    r.carpeta = folder;
    r.alumnos = {alumno(QStringLiteral("a1"), QStringLiteral("Ruiz"), QStringLiteral("EVA")),
                 alumno(QStringLiteral("a2"), u("Pérez"), u("ANA maría"), u("LÓPEZ"))};
    r.rasgos = {rasgo(QStringLiteral("r1"), QStringLiteral("Lenguajes"), QStringLiteral("Examen"), 100)};
    r.evidencias = {evidencia(QStringLiteral("e1"), QStringLiteral("r1"), QStringLiteral("Parcial"))};
    r.calificaciones = {calificacion(QStringLiteral("e1"), QStringLiteral("a1"), 8.25),
                        calificacion(QStringLiteral("e1"), QStringLiteral("a2"), 9.95)};
    r.periodo = periodo(QDate(2024, 9, 2), QDate(2024, 9, 6));
    r.asistencias = {marca(QStringLiteral("a1"), QDate(2024, 9, 3), EstadoAsistencia::falta)};
    r.grupoNombre = QStringLiteral("2° B - 2024-2025");
    r.cicloEscolar = QStringLiteral("2024-2025");
    r.escuela = u("Benito Juárez");
    r.trimestre = 1;
    return r;
}

QString cellText(const QJsonObject& sheet, const QString& address) {
    const QJsonValue v = sheet.value(QStringLiteral("cells")).toObject().value(address).toObject().value(QStringLiteral("v"));
    return v.isDouble() ? QString::number(v.toDouble()) : v.toString();
}

QString cellFormat(const QJsonObject& sheet, const QString& address) {
    return sheet.value(QStringLiteral("cells")).toObject().value(address).toObject().value(QStringLiteral("fmt")).toString();
}

} // namespace

class TstExportService : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fileNamesNeverReplaceAFile();
    void forbiddenCharacters_data();
    void forbiddenCharacters();
    void folderFallbacks();
    void aFileWhereTheFolderShouldBe();

    void workbookReadBack();
    void studentOrderAndNameFormats();
    void studentsSectionOff();
    void concentrateNeedsTheEvaluation();
    void schoolIdentificationFromTheEnvFile();

    void pdfList();
    void pdfWithoutStudents();
    void docxList();

private:
    std::unique_ptr<PreferenceFixture> m_prefs;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstExportService::init() {
    m_prefs = std::make_unique<PreferenceFixture>();
    m_dir = std::make_unique<QTemporaryDir>();
    PreferencesService::saveMaestroProfile({QStringLiteral("Laura"), QStringLiteral("Canul"), QStringLiteral("femenino")});
    PreferencesService::saveEstadoMexico(QStringLiteral("Yucatán"));
    qputenv("PLUMARIS_ENV_FILE", m_dir->filePath(QStringLiteral("none.env")).toUtf8());
}

void TstExportService::cleanup() {
    m_prefs.reset();
    m_dir.reset();
}

void TstExportService::fileNamesNeverReplaceAFile() {
    // A folder that does not exist yet is made, parents included.
    const QString folder = m_dir->filePath(QStringLiteral("nueva/carpeta"));
    ExportRequest r = grupo(folder);
    r.grupoNombre = u("2° \"B\" - 2024-2025");
    r.trimestre = 2;
    r.formato = QStringLiteral("pdf");
    for (int i = 0; i < 3; ++i) {
        auto task = ExportService::generarRegistroTrimestral(r);
        QCOMPARE(QCoro::waitFor(std::move(task)), std::optional<QString>(folder));
    }
    QCOMPARE(filesIn(folder), (QStringList{u("Registro_2° _B_ - 2024-2025_T2 (1).pdf"),
                                           u("Registro_2° _B_ - 2024-2025_T2 (2).pdf"),
                                           u("Registro_2° _B_ - 2024-2025_T2.pdf")}));
    // An existing file keeps its bytes; the new one takes the next name.
    QFile kept(folder + QStringLiteral("/Registro_G_T1.xlsx"));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.write("keep me");
    kept.close();
    r.grupoNombre = QStringLiteral("G");
    r.trimestre = 1;
    r.formato = QStringLiteral("excel");
    QCOMPARE(ExportService::exportar(r), std::optional<QString>(folder));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep me"));
    QVERIFY(QFile::exists(folder + QStringLiteral("/Registro_G_T1 (1).xlsx")));
    QCOMPARE(filesIn(folder).size(), 5); // no temporary file left
}

void TstExportService::forbiddenCharacters_data() {
    QTest::addColumn<QString>("grupo");
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QString>("file");
    for (const char c : QByteArray("\\/:*?\"<>|"))
        QTest::addRow("%c", c) << QStringLiteral("a") + QLatin1Char(c) + QStringLiteral("b") << QStringLiteral("word")
                               << QStringLiteral("Registro_a_b_T1.docx");
    QTest::newRow("any other format") << QStringLiteral("1° A") << QStringLiteral("csv")
                                      << u("Registro_1° A_T1.xlsx");
}

void TstExportService::forbiddenCharacters() {
    QFETCH(QString, grupo);
    QFETCH(QString, formato);
    QFETCH(QString, file);
    ExportRequest r = ::grupo(m_dir->path());
    r.grupoNombre = grupo;
    r.formato = formato;
    QCOMPARE(ExportService::exportar(r), std::optional<QString>(m_dir->path()));
    QCOMPARE(filesIn(m_dir->path()), QStringList{file});
}

void TstExportService::folderFallbacks() {
    // An empty folder means the downloads folder.
    const QString home = m_dir->filePath(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/.config"));
    QFile dirs(home + QStringLiteral("/.config/user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/Descargas\"\n");
    dirs.close();
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    ExportRequest r = grupo(QString());
    r.formato = QStringLiteral("word");
    const auto folder = ExportService::exportar(r);
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    QCOMPARE(folder, std::optional<QString>(home + QStringLiteral("/Descargas")));
    QCOMPARE(filesIn(*folder), QStringList{u("Registro_2° B - 2024-2025_T1.docx")});
}

void TstExportService::aFileWhereTheFolderShouldBe() {
    const QString file = m_dir->filePath(QStringLiteral("archivo"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    for (const QString& folder : QStringList{file, file + QStringLiteral("/debajo")}) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error al exportar: ")));
        QVERIFY(!ExportService::exportar(grupo(folder)));
    }
    QCOMPARE(filesIn(m_dir->path()), QStringList{QStringLiteral("archivo")});
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

void TstExportService::workbookReadBack() {
    ExportRequest r = grupo(m_dir->path());
    r.nivelDetalle = QStringLiteral("detallado");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(ExportService::schoolIdentificationKey));
    QVERIFY(ExportService::exportar(r));
    const QJsonObject book = readBack(QStringLiteral("read_xlsx.py"), m_dir->filePath(u("Registro_2° B - 2024-2025_T1.xlsx")));
    QCOMPARE(sheetNamesJson(book), (QStringList{QStringLiteral("ALUMNOS"), QStringLiteral("ASISTENCIAS"),
                                                QStringLiteral("LENGUAJES"), QStringLiteral("POR CAMPOS"),
                                                QStringLiteral("CONCENTRADO T1")}));
    for (const QJsonValue& v : book.value(QStringLiteral("sheets")).toArray()) {
        const QJsonObject sheet = v.toObject();
        QCOMPARE(sheet.value(QStringLiteral("orientation")).toString(), QStringLiteral("landscape"));
        // Values, never formulas.
        for (const QJsonValue& c : sheet.value(QStringLiteral("cells")).toObject())
            QVERIFY(!c.toObject().value(QStringLiteral("v")).toString().startsWith(QLatin1Char('=')));
    }
    const QJsonObject lenguajes = sheetJson(book, QStringLiteral("LENGUAJES"));
    // Students from row 11: Pérez first. Detallado: C the grade, D PROMEDIO, E CALF., F final.
    QCOMPARE(cellText(lenguajes, QStringLiteral("B11")), u("PÉREZ LÓPEZ ANA MARÍA"));
    QCOMPARE(cellText(lenguajes, QStringLiteral("C11")), QStringLiteral("9.95"));
    QCOMPARE(cellText(lenguajes, QStringLiteral("D11")), QStringLiteral("9.9"));
    QCOMPARE(cellText(lenguajes, QStringLiteral("D12")), QStringLiteral("8.3"));
    QCOMPARE(cellFormat(lenguajes, QStringLiteral("D12")), QStringLiteral("General"));
    QCOMPARE(cellText(lenguajes, QStringLiteral("C3")), QStringLiteral("  LAURA CANUL"));
    QCOMPARE(lenguajes.value(QStringLiteral("tab")).toString(), QStringLiteral("FF9BC2E6"));
    // Pixels come back in characters (the stored width holds the 5 px
    // padding: 7 px a character) and in points.
    QCOMPARE(qRound(lenguajes.value(QStringLiteral("widths")).toObject().value(QStringLiteral("B")).toDouble() * 7), 280);
    QCOMPARE(lenguajes.value(QStringLiteral("heights")).toObject().value(QStringLiteral("2")).toDouble(), 16.5);
    QVERIFY(lenguajes.value(QStringLiteral("merges")).toArray().contains(QStringLiteral("A9:A10")));

    const QJsonObject asis = sheetJson(book, QStringLiteral("ASISTENCIAS"));
    QCOMPARE(cellText(asis, QStringLiteral("A3")), QStringLiteral("MES: SEPTIEMBRE ( 5 DIAS )"));
    QCOMPARE(cellText(asis, QStringLiteral("D6")), QStringLiteral("/"));
    QCOMPARE(cellText(asis, QStringLiteral("H6")), QStringLiteral("4"));
    QCOMPARE(asis.value(QStringLiteral("cells")).toObject().value(QStringLiteral("C4")).toObject().value(QStringLiteral("rot")).toInt(), 90);

    const QJsonObject conc = sheetJson(book, QStringLiteral("CONCENTRADO T1"));
    QCOMPARE(cellText(conc, QStringLiteral("A2")), u("SERVICIOS EDUCATIVOS DE YUCATÁN."));
    // Unset identification: the heading keeps its quotes and spaces.
    QCOMPARE(cellText(conc, QStringLiteral("A4")), u("ESCUELA TELESECUNDARIA \"BENITO JUÁREZ\"   "));
    QCOMPARE(cellText(conc, QStringLiteral("C10")), QStringLiteral("9.9"));
    QCOMPARE(cellFormat(conc, QStringLiteral("C10")), QStringLiteral("0.0"));
    QCOMPARE(cellText(conc, QStringLiteral("B18")), u("PÉREZ LÓPEZ ANA MARÍA"));
    QCOMPARE(cellText(conc, QStringLiteral("F18")), QStringLiteral("100.0%"));
    QCOMPARE(conc.value(QStringLiteral("tab")).toString(), QStringLiteral("FFFFFF00"));
}

void TstExportService::studentOrderAndNameFormats() {
    ExportRequest r = grupo(m_dir->path());
    r.alumnos = {alumno(QStringLiteral("1"), u("ávila"), QStringLiteral("JUAN")),
                 alumno(QStringLiteral("2"), QStringLiteral("Zamora"), QStringLiteral("luz")),
                 alumno(QStringLiteral("3"), u("Ábrego"), u("ANA  MARÍA")),
                 alumno(QStringLiteral("4"), QStringLiteral("Ruiz"), QStringLiteral("eva"))};
    r.formatoAlumnos = QStringLiteral("tipoOracion");
    r.formatoAsistencia = QStringLiteral("mayusculas");
    r.seccionEvaluacion = false;
    QVERIFY(ExportService::exportar(r));
    const QJsonObject book = readBack(QStringLiteral("read_xlsx.py"), m_dir->filePath(u("Registro_2° B - 2024-2025_T1.xlsx")));
    const QJsonObject alumnos = sheetJson(book, QStringLiteral("ALUMNOS"));
    QStringList names;
    for (int row = 6; row <= 9; ++row)
        names.append(cellText(alumnos, QStringLiteral("C") + QString::number(row)));
    QCOMPARE(names, (QStringList{QStringLiteral("Ruiz Eva"), QStringLiteral("Zamora Luz"), u("Ábrego Ana  María"),
                                 u("Ávila Juan")}));
    QCOMPARE(cellText(alumnos, QStringLiteral("A9")), QStringLiteral("4"));
    const QJsonObject asis = sheetJson(book, QStringLiteral("ASISTENCIAS"));
    QCOMPARE(cellText(asis, QStringLiteral("B5")), QStringLiteral("RUIZ EVA"));
    QCOMPARE(cellText(asis, QStringLiteral("B8")), u("ÁVILA JUAN"));
}

void TstExportService::studentsSectionOff() {
    ExportRequest r = grupo(m_dir->path());
    r.seccionAlumnos = false;
    r.seccionEvaluacion = false;
    QVERIFY(ExportService::exportar(r));
    const QJsonObject book = readBack(QStringLiteral("read_xlsx.py"), m_dir->filePath(u("Registro_2° B - 2024-2025_T1.xlsx")));
    QCOMPARE(sheetNamesJson(book), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("ASISTENCIAS")}));
    QVERIFY(sheetJson(book, QStringLiteral("Sheet1")).value(QStringLiteral("cells")).toObject().isEmpty());
}

void TstExportService::concentrateNeedsTheEvaluation() {
    ExportRequest r = grupo(m_dir->path());
    r.seccionEvaluacion = false;
    r.seccionConcentrado = true;
    r.periodo.reset(); // no period: no attendance sheet either
    QVERIFY(ExportService::exportar(r));
    const QJsonObject book = readBack(QStringLiteral("read_xlsx.py"), m_dir->filePath(u("Registro_2° B - 2024-2025_T1.xlsx")));
    QCOMPARE(sheetNamesJson(book), QStringList{QStringLiteral("ALUMNOS")});
}

void TstExportService::schoolIdentificationFromTheEnvFile() {
    const QString env = m_dir->filePath(QStringLiteral("app.env"));
    QFile f(env);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("SUPABASE_URL=http://x\n" + ExportService::schoolIdentificationKey.toUtf8() +
            "=\"C.C.T. 23DTV0001X ZONA 01 SECTOR 02\"\n");
    f.close();
    qputenv("PLUMARIS_ENV_FILE", env.toUtf8());
    QCOMPARE(ExportService::schoolIdentification(), QStringLiteral("C.C.T. 23DTV0001X ZONA 01 SECTOR 02"));
    const QString folder = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(ExportService::exportar(grupo(folder)));
    const QJsonObject book = readBack(QStringLiteral("read_xlsx.py"), folder + u("/Registro_2° B - 2024-2025_T1.xlsx"));
    QCOMPARE(cellText(sheetJson(book, QStringLiteral("CONCENTRADO T1")), QStringLiteral("A4")),
             u("ESCUELA TELESECUNDARIA \"BENITO JUÁREZ\"   C.C.T. 23DTV0001X ZONA 01 SECTOR 02"));
}

void TstExportService::pdfList() {
    ExportRequest r = grupo(m_dir->path());
    r.formato = QStringLiteral("pdf");
    r.formatoAlumnos = QStringLiteral("tipoOracion");
    r.alumnos[0].matricula = QStringLiteral("MAT-0042");
    r.alumnos[0].curp = QStringLiteral("CURPQUENOSEVE");
    r.alumnos[0].edad = 13;
    for (int i = 0; i < 60; ++i)
        r.alumnos.append(alumno(QStringLiteral("x") + QString::number(i), QStringLiteral("Zz%1").arg(i, 2, 10, QLatin1Char('0')),
                                QStringLiteral("Alumno")));
    QVERIFY(ExportService::exportar(r));
    const QString pdf = m_dir->filePath(u("Registro_2° B - 2024-2025_T1.pdf"));
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const QString& t : {QStringLiteral("ALUMNOS"), QStringLiteral("MATRICULA"), QStringLiteral("OBSERVACIONES"),
                             QStringLiteral("MAT-0042"), u("Pérez López Ana María"), QStringLiteral("Zz59 Alumno")})
        QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" in:\n") + text.left(1500)));
    QVERIFY(!text.contains(QStringLiteral("CURPQUENOSEVE")));
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12][.\\d]* x 595[.\\d]* pts"))), qPrintable(info));
    // Sixty-two rows flow onto further pages.
    QVERIFY(!info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
    // The Helvetica stand-in, Nimbus Sans (fonts-urw-base35), embedded.
    const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
    QVERIFY2(fonts.contains(QStringLiteral("NimbusSans-Bold")) || fonts.contains(QStringLiteral("Helvetica-Bold")),
             qPrintable(fonts));
    QVERIFY2(fonts.contains(QStringLiteral("NimbusSans-Regular")) || fonts.contains(QStringLiteral("Helvetica")),
             qPrintable(fonts));
}

void TstExportService::pdfWithoutStudents() {
    ExportRequest r = grupo(m_dir->path());
    r.formato = QStringLiteral("pdf");
    r.seccionAlumnos = false;
    QVERIFY(ExportService::exportar(r));
    const QString pdf = m_dir->filePath(u("Registro_2° B - 2024-2025_T1.pdf"));
    QVERIFY(run(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
    QCOMPARE(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).trimmed(), QString());

    // An empty list still has its title and header row.
    r.seccionAlumnos = true;
    r.alumnos.clear();
    QVERIFY(ExportService::exportar(r));
    const QString text = run(QStringLiteral("pdftotext"), {m_dir->filePath(u("Registro_2° B - 2024-2025_T1 (1).pdf")),
                                                           QStringLiteral("-")});
    QVERIFY(text.contains(QStringLiteral("ALUMNOS")) && text.contains(QStringLiteral("GENERO")));
}

void TstExportService::docxList() {
    ExportRequest r = grupo(m_dir->path());
    r.formato = QStringLiteral("word");
    r.alumnos[1].curp = QStringLiteral("CURP");
    r.alumnos[1].observaciones = QStringLiteral("a < b & \"c\"");
    QVERIFY(ExportService::exportar(r));
    QJsonObject doc = readBack(QStringLiteral("read_docx.py"), m_dir->filePath(u("Registro_2° B - 2024-2025_T1.docx")));
    QVERIFY(doc.value(QStringLiteral("landscape")).toBool());
    QVERIFY(doc.value(QStringLiteral("width")).toDouble() > doc.value(QStringLiteral("height")).toDouble());
    const QJsonObject heading = doc.value(QStringLiteral("paragraphs")).toArray().at(0).toObject();
    QCOMPARE(heading.value(QStringLiteral("text")).toString(), QStringLiteral("ALUMNOS"));
    QCOMPARE(heading.value(QStringLiteral("style")).toString(), QStringLiteral("Heading 1"));
    const QJsonArray table = doc.value(QStringLiteral("tables")).toArray().at(0).toArray();
    QCOMPARE(table.size(), 3);
    QCOMPARE(table.at(0).toArray().at(6).toString(), QStringLiteral("OBSERVACIONES"));
    const QJsonArray perez = table.at(1).toArray();
    QCOMPARE(perez.at(0).toString(), QStringLiteral("1"));
    QCOMPARE(perez.at(2).toString(), u("PÉREZ LÓPEZ ANA MARÍA"));
    QCOMPARE(perez.at(3).toString(), QString());
    QCOMPARE(perez.at(4).toString(), QStringLiteral("Femenino"));
    QCOMPARE(perez.at(6).toString(), QStringLiteral("a < b & \"c\""));

    r.seccionAlumnos = false;
    QVERIFY(ExportService::exportar(r));
    doc = readBack(QStringLiteral("read_docx.py"), m_dir->filePath(u("Registro_2° B - 2024-2025_T1 (1).docx")));
    QVERIFY(doc.value(QStringLiteral("tables")).toArray().isEmpty());
    QVERIFY(doc.value(QStringLiteral("landscape")).toBool());
}

QTEST_MAIN(TstExportService)
#include "tst_export_service.moc"
