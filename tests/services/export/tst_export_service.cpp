// The export end to end: the files it writes, read back with openpyxl,
// python-docx and poppler; their names, the folder choice, the student
// order, the name formats and the sections each format writes.

#include "fixtures/preference_fixture.h"
#include "services/export/export_test_support.h"
#include "services/export/full_folder.h"
#include "services/export_service.h"
#include "services/preferences_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace exporttest;

namespace {

// Builds a QString from the UTF-8 bytes of an accented literal such as "Pérez".
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Hidden files are listed too, so a dot-named work file left behind shows up in comparisons. The
// list is sorted by name.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A small group: two students, Lenguajes with one trait and activity,
// a week of attendance.
ExportRequest grupo(const QString& folder) {
    // Two students: Ruiz Eva, with no maternal surname, and Pérez López Ana María. Each has one
    // grade (8.25 and 9.95) in a trait worth 100 percent. The period is the week of the 2nd to the
    // 6th of September, with one absence for Ruiz. trimestre 1 gives the "_T1" in file names.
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

// Numbers become text through QString::number (9.95 stays "9.95") and text cells come back as they
// are. A missing cell or missing "v" key gives "".
QString cellText(const QJsonObject& sheet, const QString& address) {
    const QJsonValue v =
        sheet.value(QStringLiteral("cells")).toObject().value(address).toObject().value(QStringLiteral("v"));
    return v.isDouble() ? QString::number(v.toDouble()) : v.toString();
}

// The cell's number format as read_xlsx.py reports it under "fmt"; "" if the cell is absent.
QString cellFormat(const QJsonObject& sheet, const QString& address) {
    return sheet.value(QStringLiteral("cells"))
        .toObject()
        .value(address)
        .toObject()
        .value(QStringLiteral("fmt"))
        .toString();
}

// `which` is the key of the colour in the cell's object, "bc" or "fc" in the calls below.
QString cellColour(const QJsonObject& sheet, const QString& address, const char* which) {
    return sheet.value(QStringLiteral("cells"))
        .toObject()
        .value(address)
        .toObject()
        .value(QLatin1String(which))
        .toString();
}

// Last written `seconds` ago (the link itself for a symbolic link).
void age(const QString& path, qint64 seconds) {
    // Sets both access and modification time to `seconds` before now. AT_SYMLINK_NOFOLLOW changes
    // a link's own times and leaves its target alone.
    const timespec when{::time(nullptr) - seconds, 0};
    const timespec times[2] = {when, when};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

// Lists directories, hidden entries and System entries (which covers broken symbolic links) as
// well, so anything left in the folder shows.
QStringList everythingIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// One page of a PDF at 72 dots an inch, one dot a point, without
// smoothing: a one-point line is a line of black dots.
QImage pageImage(const QString& pdf, int page, const QString& prefix) {
    // Renders only page n, with anti-aliasing off for text and vectors. -singlefile writes
    // prefix.pgm with no page suffix, so each call overwrites the previous image.
    const QString n = QString::number(page);
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-f"), n, QStringLiteral("-l"), n, QStringLiteral("-r"), QStringLiteral("72"),
         QStringLiteral("-gray"), QStringLiteral("-aa"), QStringLiteral("no"), QStringLiteral("-aaVector"),
         QStringLiteral("no"), QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".pgm"));
}

// Dots outside the image count as light. Dark means a gray level below 100 out of 255.
bool dark(const QImage& img, int x, int y) {
    return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qGray(img.pixel(x, y)) < 100;
}

// A line drawn across x0..x1 within two dots of y.
bool horizontalLine(const QImage& img, int y, int x0, int x1) {
    // Tries the five rows from y - 2 to y + 2. A row counts as the line if 98 percent of its dots
    // are dark: for 40..802 that is 763 dots, so 747 are needed.
    for (int dy = -2; dy <= 2; ++dy) {
        int hits = 0;
        for (int x = x0; x <= x1; ++x)
            hits += dark(img, x, y + dy);
        if (hits >= (x1 - x0 + 1) * 98 / 100)
            return true;
    }
    return false;
}

// A line drawn down y0..y1 within two dots of x.
bool verticalLine(const QImage& img, int x, int y0, int y1) {
    // A row of the span counts if any dot within two of x is dark, and 98 percent of the rows must
    // count: for 40..555 that is 505 of 516.
    int hits = 0;
    for (int y = y0; y <= y1; ++y) {
        bool any = false;
        for (int dx = -2; dx <= 2 && !any; ++dx)
            any = dark(img, x + dx, y);
        hits += any;
    }
    return hits >= (y1 - y0 + 1) * 98 / 100;
}

// Reads the number after "Pages:" in pdfinfo's output; 0 if that line is missing, for instance
// when pdfinfo could not open the file.
int pageCount(const QString& pdf) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// A group big enough that each of its files takes several pages of disk:
// 150 students with remarks of scrambled letters, which do not compress
// to nothing.
ExportRequest grupoGrande(const QString& folder) {
    // Starts from grupo() and replaces its students with 150 new ones, surnames Apellido000 to
    // Apellido149.
    ExportRequest r = grupo(folder);
    r.alumnos.clear();
    // A fixed seed gives the same remarks on every run, so the file sizes do not change between
    // runs.
    quint32 seed = 12345;
    for (int i = 0; i < 150; ++i) {
        Alumno a =
            alumno(QStringLiteral("g%1").arg(i), QStringLiteral("Apellido%1").arg(i, 3, 10, QLatin1Char('0')),
                   QStringLiteral("Nombre"));
        QString remark;
        for (int k = 0; k < 120; ++k) {
            // The update wraps modulo 2^32 in quint32; the letter comes from the bits above the
            // low 16, reduced modulo 26 to a..z.
            seed = seed * 1103515245u + 12345u;
            remark += QChar(u'a' + (seed >> 16) % 26);
        }
        a.observaciones = remark;
        r.alumnos.append(a);
    }
    // The evaluation section is off, so the file's size comes from the student list and
    // attendance.
    r.seccionEvaluacion = false;
    return r;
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
    void equalSurnamesKeepTheirOrder();
    void studentsSectionOff();
    void concentrateNeedsTheEvaluation();
    void schoolIdentificationFromTheEnvFile();

    void pdfList();
    void pdfWithoutStudents();
    void pdfRowTallerThanAPage();
    void docxList();
    void docxLineBreaks_data();
    void docxLineBreaks();

    void unsafeCharactersInTheWorkbook();
    void unsafeCharactersInTheDocx();
    void fullFolder_data();
    void fullFolder();
    void staleWorkFilesGo();

private:
    // Rebuilt in init() for every test function and released in cleanup(), so each test starts
    // from fresh preferences and an empty temporary folder.
    std::unique_ptr<PreferenceFixture> m_prefs;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstExportService::init() {
    // The teacher profile and state saved next show up in the workbooks: "  LAURA CANUL" in the
    // field sheet, and YUCATÁN in the concentrado heading.
    m_prefs = std::make_unique<PreferenceFixture>();
    m_dir = std::make_unique<QTemporaryDir>();
    PreferencesService::saveMaestroProfile(
        {QStringLiteral("Laura"), QStringLiteral("Canul"), QStringLiteral("femenino")});
    PreferencesService::saveEstadoMexico(QStringLiteral("Yucatán"));
    // Points at a file that is never written, so the school identification is unset unless a test
    // writes its own env file.
    qputenv("PLUMARIS_ENV_FILE", m_dir->filePath(QStringLiteral("none.env")).toUtf8());
}

void TstExportService::cleanup() {
    // Preferences are dropped before the folder that holds the test's files.
    m_prefs.reset();
    m_dir.reset();
}

void TstExportService::fileNamesNeverReplaceAFile() {
    // A folder that does not exist yet is made, parents included.
    const QString folder = m_dir->filePath(QStringLiteral("nueva/carpeta"));
    ExportRequest r = grupo(folder);
    // The double quotes in the group name turn into underscores in the file name: 2° "B" gives "2°
    // _B_".
    r.grupoNombre = u("2° \"B\" - 2024-2025");
    r.trimestre = 2;
    r.formato = QStringLiteral("pdf");
    // Three exports under one name: the first takes the plain name, and the others take " (1)" and
    // " (2)".
    for (int i = 0; i < 3; ++i) {
        // generarRegistroTrimestral returns a coroutine task; QCoro::waitFor runs it to completion
        // and yields the folder it wrote into.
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
    // The file "Registro_G_T1.xlsx" already exists, so this export must choose " (1)" and leave
    // the existing file's bytes alone.
    QCOMPARE(ExportService::exportar(r), std::optional<QString>(folder));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep me"));
    QVERIFY(QFile::exists(folder + QStringLiteral("/Registro_G_T1 (1).xlsx")));
    // Three PDFs, the kept file and the new workbook make five. Hidden work files would be counted
    // too.
    QCOMPARE(filesIn(folder).size(), 5); // no temporary file left
}

// Each of the nine characters in the list becomes one row. Placed between a and b, it becomes an
// underscore in the docx name, e.g. a?b gives "Registro_a_b_T1.docx".
void TstExportService::forbiddenCharacters_data() {
    QTest::addColumn<QString>("grupo");
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QString>("file");
    for (const char c : QByteArray("\\/:*?\"<>|"))
        QTest::addRow("%c", c) << QStringLiteral("a") + QLatin1Char(c) + QStringLiteral("b")
                               << QStringLiteral("word") << QStringLiteral("Registro_a_b_T1.docx");
    // A format that is not recognized still writes the workbook, and a degree sign and a space
    // stay in the name.
    QTest::newRow("any other format")
        << QStringLiteral("1° A") << QStringLiteral("csv") << u("Registro_1° A_T1.xlsx");
}

void TstExportService::forbiddenCharacters() {
    QFETCH(QString, grupo);
    QFETCH(QString, formato);
    QFETCH(QString, file);
    // The global qualifier reaches the builder, since the local variable named grupo hides it.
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
    // A fake XDG home whose user-dirs file makes the download folder $HOME/Descargas; that folder
    // is never created here.
    QFile dirs(home + QStringLiteral("/.config/user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/Descargas\"\n");
    dirs.close();
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Qt reads the downloads location from HOME and XDG_CONFIG_HOME, so both are pointed at the
    // fake home.
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    ExportRequest r = grupo(QString());
    r.formato = QStringLiteral("word");
    const auto folder = ExportService::exportar(r);
    // Both are restored before any check, so a failing comparison cannot leave the process with
    // the fake home.
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    // The export made the download folder itself and wrote the docx there.
    QCOMPARE(folder, std::optional<QString>(home + QStringLiteral("/Descargas")));
    QCOMPARE(filesIn(*folder), QStringList{u("Registro_2° B - 2024-2025_T1.docx")});
}

// A plain file where the folder should be, and a path below that file: both exports must fail with
// the warning and create nothing.
void TstExportService::aFileWhereTheFolderShouldBe() {
    const QString file = m_dir->filePath(QStringLiteral("archivo"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    for (const QString& folder : QStringList{file, file + QStringLiteral("/debajo")}) {
        // One warning is expected per attempt, so the expectation is registered inside the loop.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error al exportar: ")));
        QVERIFY(!ExportService::exportar(grupo(folder)));
    }
    // The temporary folder holds only the file made here, with no new file or directory beside it.
    QCOMPARE(filesIn(m_dir->path()), QStringList{QStringLiteral("archivo")});
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

void TstExportService::workbookReadBack() {
    ExportRequest r = grupo(m_dir->path());
    r.nivelDetalle = QStringLiteral("detallado");
    // The key string serves as the pattern for the warning about the unset identification, which
    // QTest also requires to appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(ExportService::schoolIdentificationKey));
    QVERIFY(ExportService::exportar(r));
    // The name is Registro_, the group name, _T and the term number, with ".xlsx" for the default
    // format.
    const QJsonObject book =
        readBack(QStringLiteral("read_xlsx.py"), m_dir->filePath(u("Registro_2° B - 2024-2025_T1.xlsx")));
    // Sheet order: student list, attendance, one sheet per field named in capitals, POR CAMPOS,
    // then the concentrado for term 1.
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
    // To one decimal, 9.95 comes out as 9.9 and 8.25 as 8.3.
    QCOMPARE(cellText(lenguajes, QStringLiteral("D11")), QStringLiteral("9.9"));
    QCOMPARE(cellText(lenguajes, QStringLiteral("D12")), QStringLiteral("8.3"));
    // With the General format the rounded value is stored as shown, not hidden behind a number
    // format.
    QCOMPARE(cellFormat(lenguajes, QStringLiteral("D12")), QStringLiteral("General"));
    // The teacher's name appears in capitals, after two spaces.
    QCOMPARE(cellText(lenguajes, QStringLiteral("C3")), QStringLiteral("  LAURA CANUL"));
    QCOMPARE(lenguajes.value(QStringLiteral("tab")).toString(), QStringLiteral("FF9BC2E6"));
    // Pixels come back in characters (the stored width holds the 5 px
    // padding: 7 px a character) and in points.
    QCOMPARE(
        qRound(lenguajes.value(QStringLiteral("widths")).toObject().value(QStringLiteral("B")).toDouble() *
               7),
        280);
    // Row heights come back in points.
    QCOMPARE(lenguajes.value(QStringLiteral("heights")).toObject().value(QStringLiteral("2")).toDouble(),
             16.5);
    // A9:A10 is one merged cell spanning both header rows.
    QVERIFY(lenguajes.value(QStringLiteral("merges")).toArray().contains(QStringLiteral("A9:A10")));

    const QJsonObject asis = sheetJson(book, QStringLiteral("ASISTENCIAS"));
    // The period's five school days, counted for the month.
    QCOMPARE(cellText(asis, QStringLiteral("A3")), QStringLiteral("MES: SEPTIEMBRE ( 5 DIAS )"));
    // Students start at row 5 on this sheet, so Ruiz is row 6. The one absence shows as "/" and H
    // holds 4.
    QCOMPARE(cellText(asis, QStringLiteral("D6")), QStringLiteral("/"));
    QCOMPARE(cellText(asis, QStringLiteral("H6")), QStringLiteral("4"));
    // "rot" is the text rotation of the header cell, in degrees.
    QCOMPARE(asis.value(QStringLiteral("cells"))
                 .toObject()
                 .value(QStringLiteral("C4"))
                 .toObject()
                 .value(QStringLiteral("rot"))
                 .toInt(),
             90);

    const QJsonObject conc = sheetJson(book, QStringLiteral("CONCENTRADO T1"));
    // The saved state, in capitals, ends the heading.
    QCOMPARE(cellText(conc, QStringLiteral("A2")), u("SERVICIOS EDUCATIVOS DE YUCATÁN."));
    // Unset identification: the heading keeps its quotes and spaces.
    QCOMPARE(cellText(conc, QStringLiteral("A4")), u("ESCUELA TELESECUNDARIA \"BENITO JUÁREZ\"   "));
    // Unlike the field sheet, the concentrado stores 9.9 under a "0.0" number format.
    QCOMPARE(cellText(conc, QStringLiteral("C10")), QStringLiteral("9.9"));
    QCOMPARE(cellFormat(conc, QStringLiteral("C10")), QStringLiteral("0.0"));
    QCOMPARE(cellText(conc, QStringLiteral("B18")), u("PÉREZ LÓPEZ ANA MARÍA"));
    // Pérez on row 18 with "100.0%" in column F.
    QCOMPARE(cellText(conc, QStringLiteral("F18")), QStringLiteral("100.0%"));
    QCOMPARE(conc.value(QStringLiteral("tab")).toString(), QStringLiteral("FFFFFF00"));

    // Black borders and fonts are black, not the writer's automatic colour.
    QCOMPARE(cellColour(lenguajes, QStringLiteral("D11"), "bc"), QStringLiteral("FF000000"));
    QCOMPARE(cellColour(conc, QStringLiteral("F8"), "fc"), QStringLiteral("FF000000")); // SABERES Y ...
    QCOMPARE(cellColour(sheetJson(book, QStringLiteral("POR CAMPOS")), QStringLiteral("C9"), "fc"),
             QStringLiteral("FF000000"));
}

void TstExportService::studentOrderAndNameFormats() {
    ExportRequest r = grupo(m_dir->path());
    // Mixed case, accented initials and a double space, to test both the sort and the two name
    // formats.
    r.alumnos = {alumno(QStringLiteral("1"), u("ávila"), QStringLiteral("JUAN")),
                 alumno(QStringLiteral("2"), QStringLiteral("Zamora"), QStringLiteral("luz")),
                 alumno(QStringLiteral("3"), u("Ábrego"), u("ANA  MARÍA")),
                 alumno(QStringLiteral("4"), QStringLiteral("Ruiz"), QStringLiteral("eva"))};
    // tipoOracion on the student list capitalises each word and keeps the double space ("Ana
    // María"); mayusculas writes the attendance names in capitals.
    r.formatoAlumnos = QStringLiteral("tipoOracion");
    r.formatoAsistencia = QStringLiteral("mayusculas");
    r.seccionEvaluacion = false;
    QVERIFY(ExportService::exportar(r));
    const QJsonObject book =
        readBack(QStringLiteral("read_xlsx.py"), m_dir->filePath(u("Registro_2° B - 2024-2025_T1.xlsx")));
    const QJsonObject alumnos = sheetJson(book, QStringLiteral("ALUMNOS"));
    QStringList names;
    for (int row = 6; row <= 9; ++row)
        names.append(cellText(alumnos, QStringLiteral("C") + QString::number(row)));
    // The expected order puts Ábrego and Ávila after Zamora, with the lower-case ávila sorted
    // together with Ábrego.
    QCOMPARE(names, (QStringList{QStringLiteral("Ruiz Eva"), QStringLiteral("Zamora Luz"),
                                 u("Ábrego Ana  María"), u("Ávila Juan")}));
    // Column A numbers the rows: the fourth student, on row 9, is 4.
    QCOMPARE(cellText(alumnos, QStringLiteral("A9")), QStringLiteral("4"));
    const QJsonObject asis = sheetJson(book, QStringLiteral("ASISTENCIAS"));
    // The attendance sheet lists from row 5, so the same four students sit on rows 5 to 8.
    QCOMPARE(cellText(asis, QStringLiteral("B5")), QStringLiteral("RUIZ EVA"));
    QCOMPARE(cellText(asis, QStringLiteral("B8")), u("ÁVILA JUAN"));
}

void TstExportService::equalSurnamesKeepTheirOrder() {
    // Each student keeps its own optional fields through the sort.
    QList<Alumno> alumnos;
    // Surnames that repeat (three Ruiz, two Baez) check that ties keep their input order.
    const QStringList paternos{QStringLiteral("Ruiz"), QStringLiteral("Baez"), QStringLiteral("Ruiz"),
                               QStringLiteral("Ana"),  QStringLiteral("Ruiz"), QStringLiteral("Baez")};
    for (int i = 0; i < paternos.size(); ++i) {
        // Maternal surnames only for odd i (M1, M3, M5), remarks where i % 3 is not 0 (O1, O2, O4,
        // O5), and a CURP for every student.
        Alumno a = alumno(QString::number(i), paternos.at(i), QStringLiteral("N"),
                          i % 2 ? std::optional<QString>(QStringLiteral("M%1").arg(i)) : std::nullopt);
        if (i % 3)
            a.observaciones = QStringLiteral("O%1").arg(i);
        a.curp = QStringLiteral("C%1").arg(i);
        alumnos.append(a);
    }
    QStringList ids;
    for (const Alumno& a : ExportService::ordenarAlumnos(alumnos)) {
        // The id is the index into paternos, so each field can be checked against the values built
        // for that student.
        const int i = a.id.toInt();
        QCOMPARE(a.apellidoPaterno, paternos.at(i));
        QCOMPARE(a.apellidoMaterno.value_or(QString()), i % 2 ? QStringLiteral("M%1").arg(i) : QString());
        QCOMPARE(a.observaciones.value_or(QString()), i % 3 ? QStringLiteral("O%1").arg(i) : QString());
        QCOMPARE(a.curp, std::optional<QString>(QStringLiteral("C%1").arg(i)));
        ids.append(a.id);
    }
    // Ana (3), then the Baez students (1, 5), then the Ruiz students (0, 2, 4), each group in
    // input order.
    QCOMPARE(ids, (QStringList{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("5"),
                               QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("4")}));
}

void TstExportService::studentsSectionOff() {
    ExportRequest r = grupo(m_dir->path());
    r.seccionAlumnos = false;
    r.seccionEvaluacion = false;
    QVERIFY(ExportService::exportar(r));
    const QJsonObject book =
        readBack(QStringLiteral("read_xlsx.py"), m_dir->filePath(u("Registro_2° B - 2024-2025_T1.xlsx")));
    // With the student and evaluation sections off, the workbook still has an empty first sheet
    // under the default name "Sheet1", followed by attendance.
    QCOMPARE(sheetNamesJson(book), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("ASISTENCIAS")}));
    QVERIFY(sheetJson(book, QStringLiteral("Sheet1")).value(QStringLiteral("cells")).toObject().isEmpty());
}

void TstExportService::concentrateNeedsTheEvaluation() {
    ExportRequest r = grupo(m_dir->path());
    r.seccionEvaluacion = false;
    r.seccionConcentrado = true;
    // With evaluation off, the concentrado asked for is left out as well; without a period there
    // is no attendance sheet, leaving only the student list.
    r.periodo.reset(); // no period: no attendance sheet either
    QVERIFY(ExportService::exportar(r));
    const QJsonObject book =
        readBack(QStringLiteral("read_xlsx.py"), m_dir->filePath(u("Registro_2° B - 2024-2025_T1.xlsx")));
    QCOMPARE(sheetNamesJson(book), QStringList{QStringLiteral("ALUMNOS")});
}

void TstExportService::schoolIdentificationFromTheEnvFile() {
    const QString env = m_dir->filePath(QStringLiteral("app.env"));
    QFile f(env);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Another key comes first, and the value is written in double quotes; schoolIdentification()
    // must find the key and return the value without its quotes.
    f.write("SUPABASE_URL=http://x\n" + ExportService::schoolIdentificationKey.toUtf8() +
            "=\"C.C.T. 23DTV0001X ZONA 01 SECTOR 02\"\n");
    f.close();
    // Overrides the missing env file set by init(); the next init() sets it back.
    qputenv("PLUMARIS_ENV_FILE", env.toUtf8());
    QCOMPARE(ExportService::schoolIdentification(), QStringLiteral("C.C.T. 23DTV0001X ZONA 01 SECTOR 02"));
    const QString folder = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(ExportService::exportar(grupo(folder)));
    const QJsonObject book =
        readBack(QStringLiteral("read_xlsx.py"), folder + u("/Registro_2° B - 2024-2025_T1.xlsx"));
    // The identification follows the school heading after the same three spaces the unset case
    // shows.
    QCOMPARE(cellText(sheetJson(book, QStringLiteral("CONCENTRADO T1")), QStringLiteral("A4")),
             u("ESCUELA TELESECUNDARIA \"BENITO JUÁREZ\"   C.C.T. 23DTV0001X ZONA 01 SECTOR 02"));
}

void TstExportService::pdfList() {
    ExportRequest r = grupo(m_dir->path());
    r.formato = QStringLiteral("pdf");
    r.formatoAlumnos = QStringLiteral("tipoOracion");
    // The first student is Ruiz, with an enrolment id, a CURP and an age, to see which of them the
    // PDF list prints.
    r.alumnos[0].matricula = QStringLiteral("MAT-0042");
    r.alumnos[0].curp = QStringLiteral("CURPQUENOSEVE");
    r.alumnos[0].edad = 13;
    // Sixty more students, Zz00 to Zz59, take the list to 62 rows.
    for (int i = 0; i < 60; ++i)
        r.alumnos.append(alumno(QStringLiteral("x") + QString::number(i),
                                QStringLiteral("Zz%1").arg(i, 2, 10, QLatin1Char('0')),
                                QStringLiteral("Alumno")));
    QVERIFY(ExportService::exportar(r));
    const QString pdf = m_dir->filePath(u("Registro_2° B - 2024-2025_T1.pdf"));
    const QString text =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Headers, the enrolment id, Pérez's name in sentence case and the last student must all be in
    // the -layout text.
    for (const QString& t :
         {QStringLiteral("ALUMNOS"), QStringLiteral("MATRICULA"), QStringLiteral("OBSERVACIONES"),
          QStringLiteral("MAT-0042"), u("Pérez López Ana María"), QStringLiteral("Zz59 Alumno")})
        QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" in:\n") + text.left(1500)));
    // The CURP is never printed in the PDF list.
    QVERIFY(!text.contains(QStringLiteral("CURPQUENOSEVE")));
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    // About 841 by 595 points: a landscape A4 page.
    QVERIFY2(
        info.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12][.\\d]* x 595[.\\d]* pts"))),
        qPrintable(info));
    // Sixty-two rows flow onto further pages.
    QVERIFY(!info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
    // The Helvetica stand-in, Nimbus Sans (fonts-urw-base35), embedded.
    const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
    // Either the embedded Nimbus Sans name or the plain Helvetica name is accepted.
    QVERIFY2(fonts.contains(QStringLiteral("NimbusSans-Bold")) ||
                 fonts.contains(QStringLiteral("Helvetica-Bold")),
             qPrintable(fonts));
    QVERIFY2(fonts.contains(QStringLiteral("NimbusSans-Regular")) ||
                 fonts.contains(QStringLiteral("Helvetica")),
             qPrintable(fonts));
}

void TstExportService::pdfWithoutStudents() {
    ExportRequest r = grupo(m_dir->path());
    r.formato = QStringLiteral("pdf");
    // With the student section off, the PDF is one page with no text at all.
    r.seccionAlumnos = false;
    QVERIFY(ExportService::exportar(r));
    const QString pdf = m_dir->filePath(u("Registro_2° B - 2024-2025_T1.pdf"));
    QVERIFY(
        run(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
    QCOMPARE(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).trimmed(), QString());

    // An empty list still has its title and header row.
    r.seccionAlumnos = true;
    r.alumnos.clear();
    QVERIFY(ExportService::exportar(r));
    const QString text =
        run(QStringLiteral("pdftotext"),
            {m_dir->filePath(u("Registro_2° B - 2024-2025_T1 (1).pdf")), QStringLiteral("-")});
    // Even with no students, the title and the header row are printed.
    QVERIFY(text.contains(QStringLiteral("ALUMNOS")) && text.contains(QStringLiteral("GENERO")));
}

void TstExportService::docxList() {
    ExportRequest r = grupo(m_dir->path());
    r.formato = QStringLiteral("word");
    r.alumnos[1].curp = QStringLiteral("CURP");
    // Characters special to XML must come back unchanged from the document.
    r.alumnos[1].observaciones = QStringLiteral("a < b & \"c\"");
    QVERIFY(ExportService::exportar(r));
    QJsonObject doc =
        readBack(QStringLiteral("read_docx.py"), m_dir->filePath(u("Registro_2° B - 2024-2025_T1.docx")));
    QVERIFY(doc.value(QStringLiteral("landscape")).toBool());
    QVERIFY(doc.value(QStringLiteral("width")).toDouble() > doc.value(QStringLiteral("height")).toDouble());
    const QJsonObject heading = doc.value(QStringLiteral("paragraphs")).toArray().at(0).toObject();
    QCOMPARE(heading.value(QStringLiteral("text")).toString(), QStringLiteral("ALUMNOS"));
    QCOMPARE(heading.value(QStringLiteral("style")).toString(), QStringLiteral("Heading 1"));
    const QJsonArray table = doc.value(QStringLiteral("tables")).toArray().at(0).toArray();
    // A header row plus two students.
    QCOMPARE(table.size(), 3);
    QCOMPARE(table.at(0).toArray().at(6).toString(), QStringLiteral("OBSERVACIONES"));
    const QJsonArray perez = table.at(1).toArray();
    // Pérez is row 1 of the table, numbered "1"; column 3 stays blank although this student has a
    // CURP.
    QCOMPARE(perez.at(0).toString(), QStringLiteral("1"));
    QCOMPARE(perez.at(2).toString(), u("PÉREZ LÓPEZ ANA MARÍA"));
    QCOMPARE(perez.at(3).toString(), QString());
    QCOMPARE(perez.at(4).toString(), QStringLiteral("Femenino"));
    QCOMPARE(perez.at(6).toString(), QStringLiteral("a < b & \"c\""));

    // Without the student section the document has no table but keeps landscape pages; it is
    // written under " (1)".
    r.seccionAlumnos = false;
    QVERIFY(ExportService::exportar(r));
    doc =
        readBack(QStringLiteral("read_docx.py"), m_dir->filePath(u("Registro_2° B - 2024-2025_T1 (1).docx")));
    QVERIFY(doc.value(QStringLiteral("tables")).toArray().isEmpty());
    QVERIFY(doc.value(QStringLiteral("landscape")).toBool());
}

void TstExportService::docxLineBreaks_data() {
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("shown");
    const QString two = QStringLiteral("Participa en clase\nEntrega tareas");
    // CR LF, a lone LF and a lone CR each become one break; LF then CR counts as two; breaks at
    // either end are kept.
    QTest::newRow("CR LF is one break") << QStringLiteral("Participa en clase\r\nEntrega tareas") << two;
    QTest::newRow("LF") << QStringLiteral("Participa en clase\nEntrega tareas") << two;
    QTest::newRow("CR") << QStringLiteral("Participa en clase\rEntrega tareas") << two;
    QTest::newRow("an empty line between")
        << QStringLiteral("uno\r\n\r\ndos\n\ntres") << QStringLiteral("uno\n\ndos\n\ntres");
    QTest::newRow("LF CR is two breaks") << QStringLiteral("uno\n\rdos") << QStringLiteral("uno\n\ndos");
    QTest::newRow("at both ends") << QStringLiteral("\r\nuno\n") << QStringLiteral("\nuno\n");
    QTest::newRow("beside escaped characters and a tab")
        << QStringLiteral("a < b\r\n& \"c\"\tfin") << QStringLiteral("a < b\n& \"c\"\tfin");
}

void TstExportService::docxLineBreaks() {
    QFETCH(QString, remark);
    QFETCH(QString, shown);
    ExportRequest r = grupo(m_dir->path());
    r.formato = QStringLiteral("word");
    r.alumnos[0].observaciones = remark;
    QVERIFY(ExportService::exportar(r));
    const QJsonObject doc =
        readBack(QStringLiteral("read_docx.py"), m_dir->filePath(u("Registro_2° B - 2024-2025_T1.docx")));
    const QJsonArray table = doc.value(QStringLiteral("tables")).toArray().at(0).toArray();
    QCOMPARE(table.size(), 3);
    // Ruiz sorts after Pérez, so Ruiz is table row 2, below the header.
    const QJsonArray ruiz = table.at(2).toArray();
    QCOMPARE(ruiz.at(2).toString(), QStringLiteral("RUIZ EVA"));
    QCOMPARE(ruiz.at(6).toString(), shown);
}

void TstExportService::pdfRowTallerThanAPage() {
    // A remark of 1,000 words, longer than a page can show, between two
    // ordinary students.
    QStringList words;
    // Words w0001 to w1000, with four-digit numbers, so the regex below finds each one exactly
    // once.
    for (int i = 1; i <= 1000; ++i)
        words.append(QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0')));
    ExportRequest r = grupo(m_dir->path());
    r.formato = QStringLiteral("pdf");
    r.alumnos = {alumno(QStringLiteral("a1"), QStringLiteral("Alfa"), QStringLiteral("UNO")),
                 alumno(QStringLiteral("a2"), QStringLiteral("Beta"), QStringLiteral("DOS")),
                 alumno(QStringLiteral("a3"), QStringLiteral("Gama"), QStringLiteral("TRES"))};
    // Beta, the middle of the three students, carries the whole remark.
    r.alumnos[1].observaciones = words.join(QLatin1Char(' '));
    QVERIFY(ExportService::exportar(r));
    const QString pdf = m_dir->filePath(u("Registro_2° B - 2024-2025_T1.pdf"));
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QStringList found;
    // Every match of w plus four digits, in text order; comparing with the words list catches any
    // word that is lost, repeated or out of order.
    for (const QRegularExpressionMatch& m :
         QRegularExpression(QStringLiteral("\\bw\\d{4}\\b")).globalMatch(text))
        found.append(m.captured());
    // Every word once, in order: nothing cut at a page's end.
    QCOMPARE(found, words);
    // The student after the long row is still printed, in capitals.
    QVERIFY(text.contains(QStringLiteral("GAMA TRES")));
    const int pages = pageCount(pdf);
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));

    // Each piece of the row has its own frame. Points on an A4 page on its
    // side: the drawable area is x 40..802, y 40..555; the columns part at
    // 70, 140, 340, 440, 500 and 540.
    const QList<int> columns{40, 70, 140, 340, 440, 500, 540, 802};
    const QString prefix = m_dir->filePath(QStringLiteral("pagina"));
    for (int p = 1; p <= pages; ++p) {
        // Every page is rendered into the same prefix.pgm, one at a time.
        const QImage img = pageImage(pdf, p, prefix);
        // At 72 dots an inch, a landscape A4 page is at least 841 by 595 dots.
        QVERIFY2(img.width() >= 841 && img.height() >= 595, qPrintable(QString::number(p)));
        const QString where = QStringLiteral("page %1").arg(p);
        if (p > 1) // a continued piece starts with its top border
            QVERIFY2(horizontalLine(img, 40, 40, 802), qPrintable(where));
        if (p < pages) { // and reaches the page's end, closed there
            QVERIFY2(horizontalLine(img, 555, 40, 802), qPrintable(where));
            // On page 1 the vertical check starts at y 200, past the header and Alfa's row, where
            // only the long row is drawn.
            const int top = p == 1 ? 200 : 40; // below the header and the first student
            for (int x : columns)
                QVERIFY2(verticalLine(img, x, top, 555), qPrintable(where + QStringLiteral(", x %1").arg(x)));
        }
    }
}

void TstExportService::unsafeCharactersInTheWorkbook() {
    const QList<UnsafeText> texts = unsafeTexts();
    ExportRequest r = grupo(m_dir->path());
    r.alumnos = unsafeStudents();
    r.seccionConcentrado = false;
    // A field whose name holds a control character: its sheet is named as
    // if it had none, and so clashes with the plain spelling.
    r.rasgos = {rasgo(QStringLiteral("r1"), QStringLiteral("Lengua") + QChar(0x01) + QStringLiteral("jes"),
                      QStringLiteral("Ex") + QChar(0xFFFE) + QStringLiteral("amen"), 100),
                rasgo(QStringLiteral("r2"), QStringLiteral("Lenguajes"), QStringLiteral("Tareas"), 100)};
    r.evidencias = {evidencia(QStringLiteral("e1"), QStringLiteral("r1"), QStringLiteral("Parcial")),
                    evidencia(QStringLiteral("e2"), QStringLiteral("r2"), QStringLiteral("Tarea"))};
    // No grades, so only names and headers carry the unsafe characters.
    r.calificaciones.clear();
    QVERIFY(ExportService::exportar(r));
    const QJsonObject book =
        readBack(QStringLiteral("read_xlsx.py"), m_dir->filePath(u("Registro_2° B - 2024-2025_T1.xlsx")));
    // readBack() returns an empty object when the script exits with an error, which here means
    // openpyxl could not load the file.
    QVERIFY2(!book.isEmpty(), "openpyxl refused the workbook");
    // Both fields come out as LENGUAJES, so the second sheet gets the suffix " (2)".
    QCOMPARE(sheetNamesJson(book), (QStringList{QStringLiteral("ALUMNOS"), QStringLiteral("ASISTENCIAS"),
                                                QStringLiteral("LENGUAJES"), QStringLiteral("LENGUAJES (2)"),
                                                QStringLiteral("POR CAMPOS")}));
    const QJsonObject alumnos = sheetJson(book, QStringLiteral("ALUMNOS"));
    for (int i = 0; i < texts.size(); ++i) {
        // The student list starts at row 6: C holds the name and G the remark, each in its shown
        // form.
        const QString row = QString::number(6 + i);
        QCOMPARE(cellText(alumnos, QStringLiteral("C") + row),
                 QStringLiteral("P%1 ").arg(i, 2, 10, QLatin1Char('0')) + texts.at(i).shown);
        QCOMPARE(cellText(alumnos, QStringLiteral("G") + row), texts.at(i).shown);
    }
    const QJsonObject campo = sheetJson(book, QStringLiteral("LENGUAJES"));
    // The control character becomes a blank, and the name is written in capitals after two spaces.
    QCOMPARE(cellText(campo, QStringLiteral("C5")), QStringLiteral("  LENGUA JES"));
    QCOMPARE(cellText(campo, QStringLiteral("C9")), QStringLiteral("EX AMEN"));
    // POR CAMPOS names the second field's sheet by its suffixed name.
    QCOMPARE(cellText(sheetJson(book, QStringLiteral("POR CAMPOS")), QStringLiteral("D9")),
             QStringLiteral("LENGUAJES (2)"));
}

void TstExportService::unsafeCharactersInTheDocx() {
    const QList<UnsafeText> texts = unsafeTexts();
    ExportRequest r = grupo(m_dir->path());
    r.formato = QStringLiteral("word");
    r.alumnos = unsafeStudents();
    QVERIFY(ExportService::exportar(r));
    const QJsonObject doc =
        readBack(QStringLiteral("read_docx.py"), m_dir->filePath(u("Registro_2° B - 2024-2025_T1.docx")));
    QVERIFY2(!doc.isEmpty(), "python-docx refused the document");
    const QJsonArray table = doc.value(QStringLiteral("tables")).toArray().at(0).toArray();
    // A header row and one row per unsafe text.
    QCOMPARE(table.size(), texts.size() + 1);
    for (int i = 0; i < texts.size(); ++i) {
        const QJsonArray row = table.at(i + 1).toArray();
        QCOMPARE(row.at(2).toString(),
                 QStringLiteral("P%1 ").arg(i, 2, 10, QLatin1Char('0')) + texts.at(i).shown);
        QCOMPARE(row.at(6).toString(), texts.at(i).shown);
    }
}

void TstExportService::fullFolder_data() {
    QTest::addColumn<QString>("formato");
    QTest::addColumn<qint64>("room");
    // Three formats, each with no room and with 4096 bytes left: six rows.
    for (const char* formato : {"pdf", "word", "excel"}) {
        QTest::addRow("%s, no room", formato) << QString::fromLatin1(formato) << qint64(0);
        QTest::addRow("%s, 4 KiB of room", formato) << QString::fromLatin1(formato) << qint64(4096);
    }
}

void TstExportService::fullFolder() {
    QFETCH(QString, formato);
    QFETCH(qint64, room);
    // With room enough the file is larger than what the full folder has left.
    const QString roomy = m_dir->filePath(QStringLiteral("holgada"));
    ExportRequest r = grupoGrande(roomy);
    r.formato = formato;
    QVERIFY(ExportService::exportar(r));
    const QStringList written = filesIn(roomy);
    QCOMPARE(written.size(), 1);
    QVERIFY2(QFileInfo(roomy + QLatin1Char('/') + written.first()).size() > room + 8192,
             qPrintable(QString::number(QFileInfo(roomy + QLatin1Char('/') + written.first()).size())));

    // FullFolder uses a full tmpfs where this process may mount one, and a file-size limit
    // otherwise.
    FullFolder full(room);
    if (!full.mounted())
        qInfo("No tmpfs here: a file-size limit stands in for the full disk");
    r.carpeta = full.path();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error al exportar: ")));
    std::optional<QString> result;
    {
        // Kept in a named local, since limit() is nodiscard and the limit ends when its Limit is
        // destroyed.
        const auto limit = full.limit();
        result = ExportService::exportar(r);
    }
    // A failed write makes the export fail, with no folder returned.
    QVERIFY(!result);
    // Nothing under the final name, and no work file either.
    QCOMPARE(everythingIn(full.path()), QStringList());
}

void TstExportService::staleWorkFilesGo() {
    const QString folder = m_dir->filePath(QStringLiteral("destino"));
    QDir().mkpath(folder);
    // Each file holds one byte and is backdated by `seconds`.
    auto make = [&](const QString& name, qint64 seconds) {
        QFile f(folder + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        age(f.fileName(), seconds);
    };
    const qint64 hours2 = 2 * 3600;
    // Two hours and three days old: both match the work-file pattern and are removed.
    make(QStringLiteral(".Registro-ab12CD.part"), hours2);    // goes
    make(QStringLiteral(".Registro-Zz0099.part"), 3 * 86400); // goes
    // Ten minutes old: left in place, since an export may still be writing it.
    make(QStringLiteral(".Registro-ef34GH.part"), 10 * 60);   // an export may still be writing it
    // Two hours old, but the name does not match the pattern: the random part has three or seven
    // characters, the case is wrong, the leading dot is missing, or there is an extra suffix. All
    // stay, as does the finished docx.
    make(QStringLiteral(".Registro-abc.part"), hours2);       // not the export's pattern
    make(QStringLiteral(".Registro-ab12CDE.part"), hours2);
    make(QStringLiteral(".registro-ab12CD.part"), hours2);
    make(QStringLiteral("Registro-ab12CD.part"), hours2);
    make(QStringLiteral(".Registro-ab12CD.part.bak"), hours2);
    make(QStringLiteral("Registro_2° B - 2024-2025_T1.docx"), hours2);
    // A directory and a symbolic link with pattern names and old times: both must stay.
    QVERIFY(QDir(folder).mkdir(QStringLiteral(".Registro-dir000.part")));
    age(folder + QStringLiteral("/.Registro-dir000.part"), hours2);
    QVERIFY(QFile::link(QStringLiteral("Registro_2° B - 2024-2025_T1.docx"),
                        folder + QStringLiteral("/.Registro-lnk000.part")));
    // Backdates the link itself, not the docx it points to.
    age(folder + QStringLiteral("/.Registro-lnk000.part"), hours2);

    ExportRequest r = grupo(folder);
    r.formato = QStringLiteral("word");
    // The docx name is taken, so this export writes " (1)".
    QVERIFY(ExportService::exportar(r));
    // Only the two old regular work files are gone; every other entry is still there, next to the
    // new docx.
    QCOMPARE(
        everythingIn(folder),
        (QStringList{QStringLiteral(".Registro-ab12CD.part.bak"), QStringLiteral(".Registro-ab12CDE.part"),
                     QStringLiteral(".Registro-abc.part"), QStringLiteral(".Registro-dir000.part"),
                     QStringLiteral(".Registro-ef34GH.part"), QStringLiteral(".Registro-lnk000.part"),
                     QStringLiteral(".registro-ab12CD.part"), QStringLiteral("Registro-ab12CD.part"),
                     u("Registro_2° B - 2024-2025_T1 (1).docx"), u("Registro_2° B - 2024-2025_T1.docx")}));
}

QTEST_MAIN(TstExportService)
#include "tst_export_service.moc"
