// The workbook's sheets, checked on the model: the student list, the
// attendance blocks, the evaluation sheets with "POR CAMPOS" and the
// concentrate sheet, with the worked examples their layout rests on.

#include "services/export/export_test_support.h"
#include "services/export/name_format.h"
#include "services/export/sheet_builders.h"
#include "utils/decimal_format.h"

#include <QTest>

using namespace exportacion;
using namespace exporttest;

namespace {

// Builds a QString from UTF-8 bytes, so literals with accents or ñ reach the code under test as
// the intended characters.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Lenguajes: Examen 40 % with two activities, Tareas 60 % with two; one
// student with Examen 8 and 10, Tareas 7 and none.
RegistroDatos lenguajes(const QString& nivel = QStringLiteral("detallado")) {
    RegistroDatos d;
    d.alumnos = {alumno(QStringLiteral("a1"), QStringLiteral("Pérez"), QStringLiteral("Ana"))};
    d.rasgos = {rasgo(QStringLiteral("r1"), QStringLiteral("Lenguajes"), QStringLiteral("Examen"), 40),
                rasgo(QStringLiteral("r2"), QStringLiteral("Lenguajes"), QStringLiteral("Tareas"), 60)};
    d.evidencias = {evidencia(QStringLiteral("e1"), QStringLiteral("r1"), QStringLiteral("Parcial")),
                    evidencia(QStringLiteral("e2"), QStringLiteral("r1"), QStringLiteral("Final")),
                    evidencia(QStringLiteral("e3"), QStringLiteral("r2"), QStringLiteral("Tarea 1")),
                    evidencia(QStringLiteral("e4"), QStringLiteral("r2"), QStringLiteral("Tarea 2"))};
    // e4 has no grade, so the worked numbers are: Examen mean (8 + 10) ÷ 2 = 9 and CALF. 9 × 40 ÷
    // 100 = 3.6; Tareas mean 7 over its one graded activity and CALF. 7 × 60 ÷ 100 = 4.2; CALIF
    // FINAL (3.6 + 4.2) ÷ (100 ÷ 100) = 7.8.
    d.calificaciones = {calificacion(QStringLiteral("e1"), QStringLiteral("a1"), 8),
                        calificacion(QStringLiteral("e2"), QStringLiteral("a1"), 10),
                        calificacion(QStringLiteral("e3"), QStringLiteral("a1"), 7)};
    // The default "detallado" gives one column per activity; callers pass "resumido" or "compacto"
    // to get the narrower layouts checked in detailModes.
    d.nivelDetalle = nivel;
    d.grupoNombre = QStringLiteral("2° B");
    d.escuela = QStringLiteral("Benito Juárez");
    d.maestro = QStringLiteral("Laura Canul");
    d.trimestre = 1;
    return d;
}

// ALUMNOS is added first, so the field sheets follow it and the workbook never starts with them.
// The name list is not turned into sheets: workedExample finds no CONCENTRADO sheet. As
// sheetNamesAndPorCampos shows, a field named like one of them gets a numbered suffix.
WorkbookModel evaluacion(const RegistroDatos& d) {
    WorkbookModel wb;
    wb.addSheet(QStringLiteral("ALUMNOS"));
    buildEvaluacionSheets(wb, d, {QStringLiteral("POR CAMPOS"), QStringLiteral("CONCENTRADO T1")});
    return wb;
}

// Every merged range and every written cell lie apart.
bool layoutIsClean(const SheetModel& sheet) {
    // The merges loop holds the cells scan, so a sheet with no merges passes whatever cells it
    // has. For each merge the function checks three things: the merge spans more than one cell, it
    // does not meet any later merge, and no written cell lies inside it except at its top-left
    // corner.
    for (int i = 0; i < sheet.merges().size(); ++i) {
        const CellRange& m = sheet.merges().at(i);
        if (m.isSingleCell())
            return false;
        for (int k = i + 1; k < sheet.merges().size(); ++k)
            if (m.meets(sheet.merges().at(k)))
                return false;
        for (const auto& [key, cell] : sheet.cells())
            if (m.contains(key.first, key.second) && !(key.first == m.firstRow && key.second == m.firstCol))
                return false;
    }
    return true;
}

} // namespace

// Each private slot is one QtTest case, and each slot ending in _data supplies the rows that the
// slot of the same stem fetches with QFETCH.
class TstExportSheets : public QObject {
    Q_OBJECT
private slots:
    void rounding_data();
    void rounding();
    void nameFormats_data();
    void nameFormats();

    void alumnosSheet();
    void asistenciasBlocks_data();
    void asistenciasBlocks();
    void asistenciasMarks();

    void workedExample();
    void missingTraitGradesStillCountInTheDivisor();
    void weightsSummingToEighty();
    void weightedMarks_data();
    void weightedMarks();
    void detailModes_data();
    void detailModes();
    void rowsFollowTheTraitCount_data();
    void rowsFollowTheTraitCount();
    void columnWidths();
    void sheetNamesAndPorCampos();
    void layoutsNeverCollide_data();
    void layoutsNeverCollide();
    void noTraitsNoSheets();

    void concentradoWorkedExample();
    void concentradoShares();
    void concentradoWithoutTraits();
};

void TstExportSheets::rounding_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("0.15") << 0.15 << 0.1;
    QTest::newRow("0.25") << 0.25 << 0.3;
    QTest::newRow("0.35") << 0.35 << 0.3;
    QTest::newRow("8.25") << 8.25 << 8.3;
    QTest::newRow("9.95") << 9.95 << 9.9;
    QTest::newRow("7.85") << 7.85 << 7.8;
    QTest::newRow("200/3") << 200.0 / 3.0 << 66.7;
}

void TstExportSheets::rounding() {
    QFETCH(double, value);
    QFETCH(double, expected);
    // QCOMPARE on doubles compares fuzzily, so 66.7 matches a result that is close to it in binary
    // without being equal.
    QCOMPARE(toPrecision(value), expected);
}

// tipoOracion capitalises the first letter of each word and lowers the rest, accented letters
// included, and it keeps runs of spaces. mayusculas upper-cases everything, ñ too. Any other
// format string gives upper case.
void TstExportSheets::nameFormats_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("oración") << s("PÉREZ LÓPEZ ANA maría") << QStringLiteral("tipoOracion")
                             << s("Pérez López Ana María");
    QTest::newRow("double space") << s("ANA  MARÍA") << QStringLiteral("tipoOracion") << s("Ana  María");
    QTest::newRow("mayúsculas") << s("Pérez López Ana maría") << QStringLiteral("mayusculas")
                                << s("PÉREZ LÓPEZ ANA MARÍA");
    QTest::newRow("ñ") << s("núñez") << QStringLiteral("mayusculas") << s("NÚÑEZ");
    // The enum's printed form is no value name: it reads as upper case.
    QTest::newRow("printed enum") << s("Ana") << QStringLiteral("NameFormat.tipoOracion") << s("ANA");
}

void TstExportSheets::nameFormats() {
    QFETCH(QString, name);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(applyNameFormat(name, format), expected);
}

// The first surname, the fourth alumno argument and then the given name make up the name column:
// "Canul", "Pech", "ana" becomes "Canul Pech Ana" under tipoOracion. The title is merged over row
// 4 from A to G, headers sit in row 5, and students are numbered from 1 starting at row 6.
void TstExportSheets::alumnosSheet() {
    RegistroDatos d;
    Alumno a =
        alumno(QStringLiteral("a1"), QStringLiteral("Canul"), QStringLiteral("ana"), QStringLiteral("Pech"));
    a.matricula = QStringLiteral("M-01");
    a.edad = 13;
    a.curp = QStringLiteral("CAPA110101MQRNCN01");
    a.observaciones = QStringLiteral("Lentes");
    d.alumnos = {a, alumno(QStringLiteral("a2"), QStringLiteral("Dzul"), QStringLiteral("Luis"))};
    d.formatoAlumnos = QStringLiteral("tipoOracion");
    SheetModel sheet(QStringLiteral("ALUMNOS"));
    buildAlumnosSheet(sheet, d);
    QVERIFY(sheet.landscape());
    QCOMPARE(sheet.merges(), (QList<CellRange>{{4, 1, 4, 7}}));
    QCOMPARE(styleAt(sheet, 4, 1), QStringLiteral("titleStyle"));
    QCOMPARE(shown(sheet, QStringLiteral("G5")).toString(), QStringLiteral("OBSERVACIONES"));
    QCOMPARE(styleAt(sheet, 5, 3), QStringLiteral("headerStyle"));
    QCOMPARE(shown(sheet, QStringLiteral("A6")).toDouble(), 1.0);
    QCOMPARE(shown(sheet, QStringLiteral("B6")).toString(), QStringLiteral("M-01"));
    QCOMPARE(shown(sheet, QStringLiteral("C6")).toString(), QStringLiteral("Canul Pech Ana"));
    QCOMPARE(shown(sheet, QStringLiteral("D6")).toString(), QString()); // CURP left empty
    QCOMPARE(shown(sheet, QStringLiteral("F6")).toDouble(), 13.0);
    QCOMPARE(shown(sheet, QStringLiteral("G6")).toString(), QStringLiteral("Lentes"));
    // The name cell of a data row carries no named style, while the age column uses dataCenter.
    QCOMPARE(styleAt(sheet, 6, 3), QString());
    QCOMPARE(styleAt(sheet, 7, 6), QStringLiteral("dataCenter"));
    // a2 has no age, so F7 exists with its style but holds neither a number nor text.
    QVERIFY(!sheet.cell(7, 6)->isNumber() && !sheet.cell(7, 6)->isText());
    QCOMPARE(sheet.columnWidths(),
             (std::map<int, int>{{1, 40}, {2, 100}, {3, 200}, {4, 140}, {5, 90}, {6, 80}, {7, 180}}));
}

// Only weekdays count toward a month: the first period is a Friday followed by a weekend, then a
// Monday and a Tuesday. Each block takes a title row, a header row, one row per student and three
// more rows, so the next title sits at title + students + 5, for example 3 + 2 + 5 = 10.
void TstExportSheets::asistenciasBlocks_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("students");
    QTest::addColumn<QStringList>("titles"); // A<row>=title, by block
    QTest::newRow("month change") << QDate(2024, 8, 30) << QDate(2024, 9, 3) << 2
                                  << QStringList{QStringLiteral("A3=MES: AGOSTO ( 1 DIAS )"),
                                                 QStringLiteral("A10=MES: SEPTIEMBRE ( 2 DIAS )")};
    QTest::newRow("year end") << QDate(2024, 12, 30) << QDate(2025, 1, 2) << 1
                              << QStringList{QStringLiteral("A3=MES: DICIEMBRE ( 2 DIAS )"),
                                             QStringLiteral("A9=MES: ENERO ( 2 DIAS )")};
    QTest::newRow("weekend only") << QDate(2024, 9, 7) << QDate(2024, 9, 8) << 3 << QStringList{};
    QTest::newRow("no students") << QDate(2024, 9, 27) << QDate(2024, 10, 1) << 0
                                 << QStringList{QStringLiteral("A3=MES: SEPTIEMBRE ( 2 DIAS )"),
                                                QStringLiteral("A8=MES: OCTUBRE ( 1 DIAS )")};
}

// Each month block has exactly one merge, its title, so the merge count must equal the number of
// expected titles.
void TstExportSheets::asistenciasBlocks() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, students);
    QFETCH(QStringList, titles);
    RegistroDatos d;
    for (int i = 0; i < students; ++i)
        d.alumnos.append(
            alumno(QString::number(i), QStringLiteral("A") + QString::number(i), QStringLiteral("N")));
    d.periodo = periodo(from, to);
    SheetModel sheet(QStringLiteral("ASISTENCIAS"));
    buildAsistenciasSheet(sheet, d);
    // An empty title list means no blocks at all, and therefore no merges.
    QCOMPARE(sheet.merges().size(), titles.size());
    for (const QString& t : titles) {
        const QString address = t.section(QLatin1Char('='), 0, 0);
        QCOMPARE(shown(sheet, address).toString(), t.section(QLatin1Char('='), 1));
    }
    // A period made only of weekend days writes no cells whatever.
    if (titles.isEmpty())
        QVERIFY(sheet.cells().empty());
    QVERIFY(layoutIsClean(sheet));
}

// Marks map to symbols: a falta shows "/", a retardo "*", and both a justified day and an unmarked
// day show ".". With two marks for the same student and day, the first one in the list is kept.
void TstExportSheets::asistenciasMarks() {
    RegistroDatos d;
    d.alumnos = {alumno(QStringLiteral("a1"), QStringLiteral("Canul"), QStringLiteral("ana")),
                 alumno(QStringLiteral("a2"), QStringLiteral("Dzul"), QStringLiteral("luis"))};
    d.formatoAsistencia = QStringLiteral("tipoOracion");
    d.periodo = periodo(QDate(2024, 8, 30), QDate(2024, 9, 3));
    d.asistencias = {
        marca(QStringLiteral("a1"), QDate(2024, 9, 2), EstadoAsistencia::falta),
        marca(QStringLiteral("a1"), QDate(2024, 9, 2), EstadoAsistencia::presente), // second: ignored
        marca(QStringLiteral("a1"), QDate(2024, 9, 3), EstadoAsistencia::retardo),
        marca(QStringLiteral("a2"), QDate(2024, 8, 30), EstadoAsistencia::justificado)};
    SheetModel sheet(QStringLiteral("ASISTENCIAS"));
    buildAsistenciasSheet(sheet, d);
    // September block from row 10: header row 11, students from row 12.
    QCOMPARE(shown(sheet, QStringLiteral("C11")).toString(), QStringLiteral("02/09/2024"));
    QCOMPARE(shown(sheet, QStringLiteral("D11")).toString(), QStringLiteral("03/09/2024"));
    QCOMPARE(shown(sheet, QStringLiteral("E11")).toString(), QStringLiteral("ASISTENCIA"));
    QCOMPARE(sheet.cell(11, 3)->style->rotation, 90);
    QCOMPARE(sheet.rowHeight(11), std::optional<int>(120));
    QCOMPARE(shown(sheet, QStringLiteral("B12")).toString(), QStringLiteral("Canul Ana"));
    QCOMPARE(shown(sheet, QStringLiteral("C12")).toString(), QStringLiteral("/"));
    QCOMPARE(shown(sheet, QStringLiteral("D12")).toString(), QStringLiteral("*"));
    // a1 had a falta and a retardo in September: E counts one day attended, so the late day counts
    // as attended, and F counts the one falta.
    QCOMPARE(shown(sheet, QStringLiteral("E12")).toDouble(), 1.0);
    QCOMPARE(shown(sheet, QStringLiteral("F12")).toDouble(), 1.0);
    // No marks at all: "." on every day, all of them attended.
    QCOMPARE(shown(sheet, QStringLiteral("C13")).toString(), QStringLiteral("."));
    // a2 has no September marks, so both weekdays count as attended and F stays at 0.
    QCOMPARE(shown(sheet, QStringLiteral("E13")).toDouble(), 2.0);
    QCOMPARE(shown(sheet, QStringLiteral("F13")).toDouble(), 0.0);
    // a2's justified Friday falls in the August block: title in row 3, header in row 4, a1 in row
    // 5, a2 in row 6.
    QCOMPARE(shown(sheet, QStringLiteral("C6")).toString(), QStringLiteral(".")); // justified shows "."
    QCOMPARE(sheet.columnWidth(2), std::optional<int>(200));
    QCOMPARE(sheet.columnWidth(6), std::optional<int>(30));
}

void TstExportSheets::workedExample() {
    const WorkbookModel wb = evaluacion(lenguajes());
    QCOMPARE(wb.sheetNames(), (QStringList{QStringLiteral("ALUMNOS"), QStringLiteral("LENGUAJES"),
                                           QStringLiteral("POR CAMPOS")}));
    // In the detallado layout each trait takes its activity columns, then PROMEDIO and CALF.,
    // which puts CALIF FINAL in K, column 11.
    const SheetModel& sh = *wb.sheet(QStringLiteral("LENGUAJES"));
    // Two traits: H = 5, students from row 11; Examen C..F (2 activities,
    // PROMEDIO, CALF.), Tareas G..J, CALIF FINAL in K.
    QCOMPARE(shown(sh, QStringLiteral("C9")).toString(), QStringLiteral("EXAMEN"));
    QCOMPARE(shown(sh, QStringLiteral("G9")).toString(), QStringLiteral("TAREAS"));
    QCOMPARE(shown(sh, QStringLiteral("K9")).toString(), QStringLiteral("CALIF FINAL"));
    QCOMPARE(shown(sh, QStringLiteral("C11")).toDouble(), 8.0);
    QCOMPARE(shown(sh, QStringLiteral("E11")).toDouble(), 9.0);
    QCOMPARE(shown(sh, QStringLiteral("F11")).toDouble(), 3.6);
    // An activity with no grade shows "-" and is left out of the mean, so Tareas averages only its
    // one grade, 7.
    QCOMPARE(shown(sh, QStringLiteral("H11")).toString(), QStringLiteral("-"));
    QCOMPARE(shown(sh, QStringLiteral("I11")).toDouble(), 7.0);
    QCOMPARE(shown(sh, QStringLiteral("J11")).toDouble(), 4.2);
    QCOMPARE(shown(sh, QStringLiteral("K11")).toDouble(), 7.8);
    QCOMPARE(styleAt(sh, 11, 11), QStringLiteral("dataCenter_Lenguajes"));
    // Metadata C..max(3, J − 3) = C..H, the box in L = I..M = J and K.
    QCOMPARE(sh.mergeAt(2, 3), std::optional<CellRange>({2, 3, 2, 8}));
    QCOMPARE(shown(sh, QStringLiteral("C3")).toString(), QStringLiteral("  LAURA CANUL"));
    QCOMPARE(shown(sh, QStringLiteral("A5")).toString(), QStringLiteral("  CAMPO FORMATIVO"));
    QCOMPARE(shown(sh, QStringLiteral("I2")).toString(), QStringLiteral("EXAMEN"));
    // The box has one row per trait from row 2, and the total follows in row 2 + traits = 4.
    QCOMPARE(shown(sh, QStringLiteral("K2")).toString(), QStringLiteral("40%"));
    QCOMPARE(shown(sh, QStringLiteral("I4")).toString(), QStringLiteral("PORCENTAJE TOTAL"));
    QCOMPARE(shown(sh, QStringLiteral("K4")).toString(), QStringLiteral("100%"));
    // Footer: activity names rotated, the group label in I:J.
    QCOMPARE(shown(sh, QStringLiteral("A12")).toString(), QStringLiteral("EVIDENCIAS"));
    QCOMPARE(shown(sh, QStringLiteral("C12")).toString(), QStringLiteral("PARCIAL"));
    QCOMPARE(sh.cell(12, 3)->style->rotation, 90);
    QCOMPARE(sh.mergeAt(12, 9), std::optional<CellRange>({12, 9, 12, 10}));
    QCOMPARE(shown(sh, QStringLiteral("I12")).toString(), QStringLiteral("PROMEDIO GRUPAL  "));
    // The group mean in K12 is taken over a single student, so it equals her 7.8.
    QCOMPARE(shown(sh, QStringLiteral("K12")).toDouble(), 7.8);
    QCOMPARE(sh.rowHeight(12), std::optional<int>(120));
    // Trimestre 1 gives the title "PRIMER TRIMESTRE" in row 7, which is four rows above the first
    // student.
    QCOMPARE(shown(sh, QStringLiteral("A7")).toString(), QStringLiteral("PRIMER TRIMESTRE"));
    QCOMPARE(sh.tabColor(), std::optional<QRgb>(0x9BC2E6));

    // POR CAMPOS has one column per field from C, followed by a PROMEDIO column, and a box from F2
    // listing each field's group mean. The general mean row follows the box.
    const SheetModel& pc = *wb.sheet(QStringLiteral("POR CAMPOS"));
    QCOMPARE(shown(pc, QStringLiteral("C9")).toString(), QStringLiteral("LENGUAJES"));
    QCOMPARE(shown(pc, QStringLiteral("D9")).toString(), QStringLiteral("PROMEDIO")); // P is D
    QCOMPARE(shown(pc, QStringLiteral("C10")).toDouble(), 7.8);
    QCOMPARE(shown(pc, QStringLiteral("F2")).toString(), QStringLiteral("  LENGUAJES"));
    QCOMPARE(shown(pc, QStringLiteral("H2")).toDouble(), 7.8);
    QCOMPARE(shown(pc, QStringLiteral("F3")).toString(), QStringLiteral("  PROMEDIO GENERAL GRUPAL"));
    // The group row comes right after the students: header row 9, one student in row 10, so it
    // lands in row 11.
    QCOMPARE(shown(pc, QStringLiteral("A11")).toString(), QStringLiteral("  PROMEDIO GRUPAL"));
    QCOMPARE(pc.columnWidth(4), std::optional<int>(80));
    QCOMPARE(pc.columnWidth(3), std::optional<int>(110));
    // The style name carries the field's index, 0 for the first field.
    QCOMPARE(styleAt(pc, 9, 3), QStringLiteral("fieldHeader_0_summary"));
}

void TstExportSheets::missingTraitGradesStillCountInTheDivisor() {
    RegistroDatos d = lenguajes(QStringLiteral("resumido"));
    // The only Tareas grade was the last entry, so Tareas ends up with no graded activity at all.
    d.calificaciones.removeLast(); // Tareas has no grade
    const WorkbookModel wb = evaluacion(d);
    const SheetModel& sh = *wb.sheet(QStringLiteral("LENGUAJES"));
    // resumido: Examen C:D, Tareas E:F, CALIF FINAL G.
    QCOMPARE(shown(sh, QStringLiteral("E11")).toString(), QString());
    QCOMPARE(shown(sh, QStringLiteral("F11")).toString(), QString());
    // Tareas's 60 % still counts in the divisor: 3.6 ÷ (100 ÷ 100) = 3.6 rather than 3.6 ÷ 0.4 =
    // 9.
    QCOMPARE(shown(sh, QStringLiteral("G11")).toDouble(), 3.6);
    QCOMPARE(shown(sh, QStringLiteral("A12")).toString(), QStringLiteral("RESUMEN DE RASGOS"));
    // In resumido, row 12 holds a summary label instead of rotated activity names, so it is only
    // 30 high.
    QCOMPARE(sh.rowHeight(12), std::optional<int>(30));
}

void TstExportSheets::weightsSummingToEighty() {
    RegistroDatos d = lenguajes(QStringLiteral("resumido"));
    d.rasgos[1].porcentaje = 40; // 40 + 40
    const WorkbookModel wb1 = evaluacion(d);
    const SheetModel& sh = *wb1.sheet(QStringLiteral("LENGUAJES"));
    // (9 × 0.4 + 7 × 0.4) ÷ 0.8 = 8.0
    QCOMPARE(shown(sh, QStringLiteral("G11")).toDouble(), 8.0);
    // In resumido with two traits, CALIF FINAL is column J = 7 (G), and the box's percentages sit
    // in that column. The total row still reads 100% even though the weights add to 80.
    QCOMPARE(shown(sh, QStringLiteral("G3")).toString(), QStringLiteral("40%"));
    QCOMPARE(shown(sh, QStringLiteral("G4")).toString(), QStringLiteral("100%"));
}

// CALF. is the trait mean times its percentage, divided by 100, and the
// final mark the sum of those over the sum of the percentages over 100, in
// that order: taking the weight first as a fraction (0.35 lies a hair under
// 35 %) lands these marks on the other side of a half.
void TstExportSheets::weightedMarks_data() {
    // Each row gives the trait weights, the grades per trait, the expected shown CALF. text and
    // the final mark.
    QTest::addColumn<QList<int>>("porcentajes");
    QTest::addColumn<QList<QList<double>>>("grades"); // per trait; none: not graded
    QTest::addColumn<QStringList>("calf");
    QTest::addColumn<double>("final");
    using G = QList<QList<double>>;
    QTest::newRow("7.0 at 35 %") << QList<int>{35} << G{{7.0}} << QStringList{s("2.5")} << 7.0;
    QTest::newRow("mean 7.0 of 6 and 8 at 35 %")
        << QList<int>{35} << G{{6.0, 8.0}} << QStringList{s("2.5")} << 7.0;
    // 6.5 × 30 ÷ 100 = 1.95 shows as 1.9, but the final 6.9 is not the shown 1.9 + 4.9 = 6.8, so
    // the shown CALF. values are not what gets summed.
    QTest::newRow("6.5 at 30 %, 7.0 at 70 %")
        << QList<int>{30, 70} << G{{6.5}, {7.0}} << QStringList{s("1.9"), s("4.9")} << 6.9;
    QTest::newRow("5.0 at 30 %, 8.5 at 70 %")
        << QList<int>{30, 70} << G{{5.0}, {8.5}} << QStringList{s("1.5"), s("6.0")} << 7.5;
    QTest::newRow("7.5 at 30 %, 6.0 at 70 %")
        << QList<int>{30, 70} << G{{7.5}, {6.0}} << QStringList{s("2.3"), s("4.2")} << 6.5;
    // The same order can land below a half as well: 7 × 5 ÷ 100 is a
    // hair under 0.35.
    QTest::newRow("7.0 at 5 %, 7.0 at 95 %")
        << QList<int>{5, 95} << G{{7.0}, {7.0}} << QStringList{s("0.3"), s("6.7")} << 7.0;
    // The ungraded trait keeps its 65 % in the divisor: 2.45 ÷ (100 ÷ 100) gives 2.5, not 7.0.
    QTest::newRow("7.0 at 35 % beside an ungraded trait")
        << QList<int>{35, 65} << G{{7.0}, {}} << QStringList{s("2.5"), QString()} << 2.5;
    // 6.5 × 30, 7 × 30 and 9.5 × 40, each divided by 100, give 1.95, 2.1 and 3.8. They add to
    // 7.85, which is stored just under the half and shows as 7.8.
    QTest::newRow("three traits, no half") << QList<int>{30, 30, 40} << G{{6.5}, {7.0}, {9.5}}
                                           << QStringList{s("1.9"), s("2.1"), s("3.8")} << 7.8;
}

void TstExportSheets::weightedMarks() {
    QFETCH(QList<int>, porcentajes);
    QFETCH(QList<QList<double>>, grades);
    QFETCH(QStringList, calf);
    QFETCH(double, final);
    RegistroDatos d = lenguajes(QStringLiteral("resumido"));
    d.rasgos.clear();
    d.evidencias.clear();
    d.calificaciones.clear();
    // Each trait gets one activity per grade, or a single ungraded activity when its list is
    // empty, so every trait has at least one evidence.
    for (int t = 0; t < porcentajes.size(); ++t) {
        const QString rid = QStringLiteral("r%1").arg(t);
        d.rasgos.append(
            rasgo(rid, QStringLiteral("Lenguajes"), QStringLiteral("Rasgo %1").arg(t), porcentajes.at(t)));
        for (int k = 0; k < std::max<qsizetype>(1, grades.at(t).size()); ++k) {
            const QString eid = rid + QStringLiteral("e%1").arg(k);
            d.evidencias.append(evidencia(eid, rid, QStringLiteral("Actividad")));
            if (k < grades.at(t).size())
                d.calificaciones.append(calificacion(eid, QStringLiteral("a1"), grades.at(t).at(k)));
        }
    }
    const WorkbookModel wb = evaluacion(d);
    const SheetModel& sh = *wb.sheet(QStringLiteral("LENGUAJES"));
    // resumido, up to three traits: the student in row 11, each trait's
    // PROMEDIO and CALF. from column C, CALIF FINAL after them.
    for (int t = 0; t < calf.size(); ++t) {
        // In resumido, trait t has PROMEDIO in column 3 + 2t and CALF. in 4 + 2t, and CALIF FINAL
        // follows at 3 + 2 × traits.
        const Cell* c = sh.cell(11, 4 + 2 * t);
        // The CALF. cell must exist even for an ungraded trait, where its text is empty.
        QVERIFY(c);
        const QString text = c->isNumber() ? DecimalFormat::oneDecimal(c->number()) : c->text();
        QCOMPARE(text, calf.at(t));
    }
    QCOMPARE(sh.cell(11, 3 + 2 * int(calf.size()))->number(), final);
    // POR CAMPOS takes the sheet's final mark.
    QCOMPARE(shown(*wb.sheet(QStringLiteral("POR CAMPOS")), QStringLiteral("C10")).toDouble(), final);
}

// Row 10 holds the column headers from C. compacto shows only a PROMEDIO per trait, resumido adds
// CALF., and detallado puts the activity numbers 1..n first.
void TstExportSheets::detailModes_data() {
    QTest::addColumn<QString>("nivel");
    QTest::addColumn<bool>("resumen");
    QTest::addColumn<QStringList>("row10"); // C10.. up to CALIF FINAL
    QTest::newRow("compacto") << QStringLiteral("compacto") << true
                              << QStringList{QStringLiteral("PROMEDIO"), QStringLiteral("PROMEDIO"),
                                             QStringLiteral("CALIF FINAL")};
    QTest::newRow("resumido") << QStringLiteral("resumido") << false
                              << QStringList{QStringLiteral("PROMEDIO"), QStringLiteral("CALF."),
                                             QStringLiteral("PROMEDIO"), QStringLiteral("CALF."),
                                             QStringLiteral("CALIF FINAL")};
    // The resumen flag turns detallado into the resumido layout, while with compacto the flag
    // leaves the compacto layout unchanged.
    QTest::newRow("summary flag wins over detallado")
        << QStringLiteral("detallado") << true
        << QStringList{QStringLiteral("PROMEDIO"), QStringLiteral("CALF."), QStringLiteral("PROMEDIO"),
                       QStringLiteral("CALF."), QStringLiteral("CALIF FINAL")};
    QTest::newRow("detallado") << QStringLiteral("detallado") << false
                               << QStringList{QStringLiteral("1"),          QStringLiteral("2"),
                                              QStringLiteral("PROMEDIO"),   QStringLiteral("CALF."),
                                              QStringLiteral("1"),          QStringLiteral("2"),
                                              QStringLiteral("PROMEDIO"),   QStringLiteral("CALF."),
                                              QStringLiteral("CALIF FINAL")};
}

void TstExportSheets::detailModes() {
    QFETCH(QString, nivel);
    QFETCH(bool, resumen);
    QFETCH(QStringList, row10);
    RegistroDatos d = lenguajes(nivel);
    d.resumen = resumen;
    const WorkbookModel wb = evaluacion(d);
    const SheetModel& sh = *wb.sheet(QStringLiteral("LENGUAJES"));
    QStringList got;
    // Only as many cells are read as the row expects, starting at column C.
    for (int c = 3; c < 3 + row10.size(); ++c)
        got.append(shown(sh, cellAddress(10, c)).toString());
    QCOMPARE(got, row10);
    QVERIFY(layoutIsClean(sh));
}

void TstExportSheets::rowsFollowTheTraitCount_data() {
    QTest::addColumn<int>("traits");
    QTest::addColumn<int>("titleRow");
    QTest::newRow("one") << 1 << 7;
    QTest::newRow("three") << 3 << 7;
    QTest::newRow("six") << 6 << 10;
}

void TstExportSheets::rowsFollowTheTraitCount() {
    QFETCH(int, traits);
    QFETCH(int, titleRow);
    // The new traits share no id with the evidences made by lenguajes, so every trait is left with
    // no activities.
    RegistroDatos d = lenguajes(QStringLiteral("detallado"));
    d.rasgos.clear();
    for (int i = 0; i < traits; ++i)
        d.rasgos.append(rasgo(QStringLiteral("t") + QString::number(i), QStringLiteral("Lenguajes"),
                              QStringLiteral("Rasgo ") + QString::number(i), 10));
    d.trimestre = 7; // held to 3
    const WorkbookModel wb2 = evaluacion(d);
    const SheetModel& sh = *wb2.sheet(QStringLiteral("LENGUAJES"));
    // The title row stays at 7 for one and three traits. With six traits the box runs from row 2
    // to the total in row 8, and the title moves down to 10.
    QCOMPARE(shown(sh, cellAddress(titleRow, 1)).toString(), QStringLiteral("TERCER TRIMESTRE"));
    QCOMPARE(shown(sh, cellAddress(titleRow + 4, 1)).toDouble(), 1.0); // first student
    // The title row is 25 high and the row above it 15.
    QCOMPARE(sh.rowHeight(titleRow), std::optional<int>(25));
    QCOMPARE(sh.rowHeight(titleRow - 1), std::optional<int>(15));
    // A trait without activities keeps one column headed "1", empty per student.
    QCOMPARE(shown(sh, cellAddress(titleRow + 3, 3)).toString(), QStringLiteral("1"));
    QCOMPARE(shown(sh, cellAddress(titleRow + 4, 3)).toString(), QString());
    QVERIFY(layoutIsClean(sh));
}

void TstExportSheets::columnWidths() {
    // compacto with two traits: C and D are the traits' PROMEDIO columns and E is CALIF FINAL.
    RegistroDatos d = lenguajes(QStringLiteral("compacto"));
    d.rasgos = {rasgo(QStringLiteral("r1"), QStringLiteral("Lenguajes"), QString(30, QLatin1Char('x')), 100),
                rasgo(QStringLiteral("r2"), QStringLiteral("Lenguajes"), QStringLiteral("Tareas"), 0)};
    const WorkbookModel wb3 = evaluacion(d);
    const SheetModel& sh = *wb3.sheet(QStringLiteral("LENGUAJES"));
    // The width follows the trait name's length: 30 characters give 270, while a short name such
    // as Tareas leaves D at 75.
    QCOMPARE(sh.columnWidth(3), std::optional<int>(270)); // round(30 × 8.5) + 15
    QCOMPARE(sh.columnWidth(4), std::optional<int>(75));
    QCOMPARE(sh.columnWidth(5), std::optional<int>(60)); // J
    QCOMPARE(sh.columnWidth(1), std::optional<int>(40));
    QCOMPARE(sh.columnWidth(2), std::optional<int>(280));
    QCOMPARE(sh.rowHeight(2), std::optional<int>(22));

    // detallado, Examen with 2 activities: w = 66 < base 205, no extra;
    // the box (X = 151) needs L + M = J − 2 + J − 1 = I + J ≥ 151: 75 + 60 = 135,
    // each widened by round(16 / 2) = 8.
    const WorkbookModel wb4 = evaluacion(lenguajes());
    const SheetModel& det = *wb4.sheet(QStringLiteral("LENGUAJES"));
    QCOMPARE(det.columnWidth(3), std::optional<int>(35));
    QCOMPARE(det.columnWidth(5), std::optional<int>(75));
    QCOMPARE(det.columnWidth(6), std::optional<int>(60));
    QCOMPARE(det.columnWidth(9), std::optional<int>(83));
    QCOMPARE(det.columnWidth(10), std::optional<int>(68));
    QCOMPARE(det.columnWidth(11), std::optional<int>(60));
}

void TstExportSheets::sheetNamesAndPorCampos() {
    RegistroDatos d = lenguajes(QStringLiteral("compacto"));
    // Sheet names are the field names upper-cased; "inglés " with a trailing space matches
    // "Inglés" and gets "(2)". "Por campos" clashes with a name passed to evaluacion, the long
    // name comes out shortened, and "[::]" falls back to CAMPO.
    d.rasgos = {rasgo(QStringLiteral("r1"), s("Inglés"), QStringLiteral("Examen"), 100),
                rasgo(QStringLiteral("r2"), s("inglés "), QStringLiteral("Tareas"), 100), // same sheet name
                rasgo(QStringLiteral("r3"), QStringLiteral("Por campos"), QStringLiteral("X"), 100),
                rasgo(QStringLiteral("r4"), s("Saberes y Pensamiento Científico"), QStringLiteral("Y"), 100),
                rasgo(QStringLiteral("r5"), QStringLiteral("'History'"), QStringLiteral("Z"), 100),
                rasgo(QStringLiteral("r6"), QStringLiteral("[::]"), QStringLiteral("W"), 100)};
    const WorkbookModel wb = evaluacion(d);
    // The field sheets follow the order of the traits, and POR CAMPOS always comes last.
    QCOMPARE(
        wb.sheetNames(),
        (QStringList{QStringLiteral("ALUMNOS"), s("INGLÉS"), s("INGLÉS (2)"),
                     QStringLiteral("POR CAMPOS (2)"), QStringLiteral("SABERES Y PENSAMIENTO"),
                     QStringLiteral("HISTORY (2)"), QStringLiteral("CAMPO"), QStringLiteral("POR CAMPOS")}));
    const SheetModel& pc = *wb.sheet(QStringLiteral("POR CAMPOS"));
    // POR CAMPOS shows the names the sheets really got.
    QCOMPARE(shown(pc, QStringLiteral("D9")).toString(), s("INGLÉS (2)"));
    QCOMPARE(shown(pc, QStringLiteral("F3")).toString(), s("  INGLÉS (2)"));
    // Six fields fill columns C through H, so PROMEDIO lands in I, and the box lists the fields
    // from F2 to F7 with the general mean in F8.
    QCOMPARE(shown(pc, QStringLiteral("I9")).toString(), QStringLiteral("PROMEDIO"));
    QCOMPARE(pc.columnWidth(9), std::optional<int>(80));
    QCOMPARE(pc.columnWidth(6), std::optional<int>(110)); // a field column wins over F's 100
    QCOMPARE(shown(pc, QStringLiteral("F8")).toString(), QStringLiteral("  PROMEDIO GENERAL GRUPAL"));
    QVERIFY(layoutIsClean(pc));
}

// Every detail mode over one to eight traits, and a summary of one to ten
// fields: the model would have refused any clash, and the chosen layouts
// are pinned (the weight box beside CALIF FINAL when J ≤ 5; the summary
// table below its box when there are more than six fields).
void TstExportSheets::layoutsNeverCollide_data() {
    QTest::addColumn<QString>("nivel");
    QTest::addColumn<int>("traits");
    QTest::addColumn<int>("fields");
    for (const QString& nivel :
         {QStringLiteral("compacto"), QStringLiteral("resumido"), QStringLiteral("detallado")})
        for (int t = 1; t <= 8; ++t)
            QTest::addRow("%s, %d traits", qPrintable(nivel), t) << nivel << t << 1;
    for (int f = 1; f <= 10; ++f)
        QTest::addRow("%d fields", f) << QStringLiteral("compacto") << 1 << f;
}

void TstExportSheets::layoutsNeverCollide() {
    QFETCH(QString, nivel);
    QFETCH(int, traits);
    QFETCH(int, fields);
    // A second student is added so that the group row in POR CAMPOS moves down to header + 3.
    RegistroDatos d = lenguajes(nivel);
    d.alumnos.append(alumno(QStringLiteral("a2"), QStringLiteral("Ruiz"), QStringLiteral("Eva")));
    d.rasgos.clear();
    for (int f = 0; f < fields; ++f)
        for (int i = 0; i < traits; ++i)
            d.rasgos.append(rasgo(QStringLiteral("r%1_%2").arg(f).arg(i), QStringLiteral("Campo %1").arg(f),
                                  QStringLiteral("Rasgo %1").arg(i), 100 / traits));
    WorkbookModel wb;
    // A clash raises SheetModelError while the workbook is built, and the catch turns it into a
    // test failure that reports the error's message.
    try {
        wb = evaluacion(d);
    } catch (const SheetModelError& e) {
        QFAIL(e.what());
    }
    for (const SheetModel& sh : wb.sheets())
        QVERIFY2(layoutIsClean(sh), qPrintable(sh.name()));
    const SheetModel& first = *wb.sheet(QStringLiteral("CAMPO 0"));
    // J is the CALIF FINAL column: each trait takes one column in compacto, two in resumido and
    // three in detallado, because each trait here has a single "1" activity.
    const int J = nivel == QLatin1String("compacto")   ? 3 + traits
                  : nivel == QLatin1String("resumido") ? 3 + 2 * traits
                                                       : 3 + 3 * traits;
    // With J ≤ 5 the box sits right of CALIF FINAL at J + 2, otherwise it starts at J − 2. The
    // total row lies at 2 + traits.
    const int boxLabel = J <= 5 ? J + 2 : J - 2;
    QCOMPARE(shown(first, cellAddress(2, boxLabel)).toString(), QStringLiteral("RASGO 0"));
    QCOMPARE(shown(first, cellAddress(2 + traits, boxLabel)).toString(), QStringLiteral("PORCENTAJE TOTAL"));
    QCOMPARE(shown(first, QStringLiteral("C2")).toString(), QStringLiteral("  BENITO JUÁREZ"));
    const SheetModel& pc = *wb.sheet(QStringLiteral("POR CAMPOS"));
    // Up to six fields the POR CAMPOS header row is 9. Beyond that the box pushes it down to
    // fields + 3, for example 10 + 3 = 13.
    const int header = fields > 6 ? fields + 3 : 9;
    QCOMPARE(shown(pc, cellAddress(header, 1)).toString(), QStringLiteral("N°"));
    QCOMPARE(shown(pc, cellAddress(header + 3, 1)).toString(), QStringLiteral("  PROMEDIO GRUPAL"));
}

void TstExportSheets::noTraitsNoSheets() {
    RegistroDatos d = lenguajes();
    d.rasgos.clear();
    // Without traits neither field sheets nor POR CAMPOS are added, so only the ALUMNOS sheet
    // added by evaluacion remains.
    QCOMPARE(evaluacion(d).sheetNames(), QStringList{QStringLiteral("ALUMNOS")});
}

void TstExportSheets::concentradoWorkedExample() {
    RegistroDatos d;
    d.alumnos = {alumno(QStringLiteral("a1"), QStringLiteral("Pérez"), QStringLiteral("Ana")),
                 alumno(QStringLiteral("a2"), QStringLiteral("Ruiz"), QStringLiteral("Eva"))};
    const QStringList campos{QStringLiteral("Lenguajes"), s("Inglés"), s("Saberes y Pensamiento Científico"),
                             s("Ética, Naturaleza y Sociedades"),
                             QStringLiteral("De lo Humano y lo Comunitario")};
    // A note of −1 skips the grade, so the fourth field has an activity but no grade.
    const QList<double> notas{8.0, 9.0, 6.0, -1, 7.0};
    for (int i = 0; i < campos.size(); ++i) {
        const QString r = QStringLiteral("r") + QString::number(i);
        d.rasgos.append(rasgo(r, campos.at(i), QStringLiteral("Rasgo"), 100));
        d.evidencias.append(evidencia(QStringLiteral("e") + QString::number(i), r, QStringLiteral("Act")));
        if (notas.at(i) >= 0)
            d.calificaciones.append(
                calificacion(QStringLiteral("e") + QString::number(i), QStringLiteral("a1"), notas.at(i)));
    }
    // A negative grade never counts; Eva has nothing else.
    d.calificaciones.append(calificacion(QStringLiteral("e0"), QStringLiteral("a2"), -2.0));
    d.estado = QStringLiteral("Quintana Roo");
    d.escuela = s("Benito Juárez");
    d.grupoNombre = QStringLiteral("2° B - 2024-2025");
    d.cicloEscolar = QStringLiteral("2024-2025");
    d.maestro = QStringLiteral("Laura Canul");
    d.identificacionEscuela = QStringLiteral("C.C.T. 23DTV0001X ZONA 01 SECTOR 02");
    d.trimestre = 2;
    WorkbookModel wb;
    buildConcentradoSheet(wb, d);
    const SheetModel& sh = *wb.sheet(QStringLiteral("CONCENTRADO T2"));
    QCOMPARE(shown(sh, QStringLiteral("A2")).toString(),
             QStringLiteral("SERVICIOS EDUCATIVOS DE QUINTANA ROO."));
    QCOMPARE(shown(sh, QStringLiteral("A4")).toString(),
             s("ESCUELA TELESECUNDARIA \"BENITO JUÁREZ\"   C.C.T. 23DTV0001X ZONA 01 SECTOR 02"));
    // The group name prints without its " - cycle" part, and the cycle comes from cicloEscolar.
    QCOMPARE(shown(sh, QStringLiteral("A6")).toString(),
             s("CONCENTRADO DE CALIFICACIONES DEL GRUPO \"2° B\" - 2024-2025   DOCENTE: LAURA CANUL"));
    QCOMPARE(shown(sh, QStringLiteral("K2")).toString(), QStringLiteral("SEGUNDO\nTRIMESTRE"));
    // The trimester label in K2 is one merge spanning rows 2 to 6.
    QCOMPARE(sh.mergeAt(3, 11), std::optional<CellRange>({2, 11, 6, 11}));
    QCOMPARE(shown(sh, QStringLiteral("C8")).toString(), QStringLiteral("LENGUAJES"));
    QCOMPARE(sh.mergeAt(8, 4), std::optional<CellRange>({8, 3, 8, 5}));
    QCOMPARE(shown(sh, QStringLiteral("E9")).toString(), QStringLiteral("INGLES"));
    QStringList row;
    // Row 10 is Ana. Doubles are formatted to one decimal and anything else is read as text, so
    // blank cells compare as empty strings.
    for (int c = 3; c <= 11; ++c) {
        const QVariant v = shown(sh, cellAddress(10, c));
        row.append(v.typeId() == QMetaType::Double ? DecimalFormat::oneDecimal(v.toDouble()) : v.toString());
    }
    // Lenguajes, Saberes, Ética and the last field each fill two columns with the same mark, while
    // Inglés fills only E. The ungraded Ética pair stays blank.
    QCOMPARE(row, (QStringList{QStringLiteral("8.0"), QStringLiteral("8.0"), QStringLiteral("9.0"),
                               QStringLiteral("6.0"), QStringLiteral("6.0"), QString(), QString(),
                               QStringLiteral("7.0"), QStringLiteral("7.0")}));
    QCOMPARE(sh.cell(10, 3)->style->numFormat, QStringLiteral("0.0"));
    QCOMPARE(styleAt(sh, 11, 3), QStringLiteral("dataCenterAlt_concentrado"));
    // Eva's only grade is −2, so her row is blank and takes the alternate row style.
    QCOMPARE(shown(sh, QStringLiteral("C11")).toString(), QString());
    // Ranking: only Ana, 51 ÷ 7 = 7.3.
    QCOMPARE(shown(sh, QStringLiteral("B18")).toString(), s("PÉREZ ANA"));
    QCOMPARE(shown(sh, QStringLiteral("C18")).toDouble(), 7.3);
    // Eva has no valid grade, so she gets no ranking row.
    QVERIFY(!sh.cell(19, 2));
    // F at the first ranking row is the share that passes and the row below it the share that
    // fails, both taken over ranked students only.
    QCOMPARE(shown(sh, QStringLiteral("F18")).toString(), QStringLiteral("100.0%"));
    QCOMPARE(shown(sh, QStringLiteral("F19")).toString(), QStringLiteral("0.0%"));
    // The averages row is 10 + students + 2 = 14. A field with no grades shows "-".
    QCOMPARE(shown(sh, QStringLiteral("A14")).toString(), QStringLiteral("PROMEDIOS"));
    QCOMPARE(shown(sh, QStringLiteral("H14")).toString(), QStringLiteral("-"));
    QCOMPARE(shown(sh, QStringLiteral("E14")).toDouble(), 9.0);
    QCOMPARE(styleAt(sh, 12, 11), QStringLiteral("borderAll_concentrado"));
    QCOMPARE(sh.tabColor(), std::optional<QRgb>(0xFFFF00));
    QVERIFY(layoutIsClean(sh));
}

void TstExportSheets::concentradoShares() {
    RegistroDatos d;
    d.rasgos = {rasgo(QStringLiteral("r"), QStringLiteral("Lenguajes"), QStringLiteral("R"), 100)};
    d.evidencias = {evidencia(QStringLiteral("e"), QStringLiteral("r"), QStringLiteral("A"))};
    // The eight means go to one field with a single activity, so each student's only mark is also
    // their mean.
    const QList<double> means{9.1, 6.0, 5.9, 8.0, 7.0, 9.5, 0.0, 6.5};
    for (int i = 0; i < means.size(); ++i) {
        const QString id = QStringLiteral("a") + QString::number(i);
        d.alumnos.append(alumno(id, QStringLiteral("A") + QString::number(i), QStringLiteral("N")));
        d.calificaciones.append(calificacion(QStringLiteral("e"), id, means.at(i)));
    }
    WorkbookModel wb;
    buildConcentradoSheet(wb, d);
    const SheetModel& sh = *wb.sheet(QStringLiteral("CONCENTRADO T1"));
    // With eight students the ranking starts at 16 + 8 = 24.
    const int first = 16 + int(means.size());
    // A mark of 0.0 is written, but that student is not ranked.
    QCOMPARE(shown(sh, QStringLiteral("C16")).toDouble(), 0.0);
    QStringList top;
    // An absent cell reads as an empty string, and any other cell is formatted to one decimal.
    for (int r = first; r < first + 6; ++r)
        top.append(shown(sh, cellAddress(r, 3)).toString().isEmpty() && !sh.cell(r, 3)
                       ? QString()
                       : DecimalFormat::oneDecimal(shown(sh, cellAddress(r, 3)).toDouble()));
    // Seven students are ranked, but only five rows are filled and the sixth stays empty.
    QCOMPARE(top, (QStringList{QStringLiteral("9.5"), QStringLiteral("9.1"), QStringLiteral("8.0"),
                               QStringLiteral("7.0"), QStringLiteral("6.5"), QString()}));
    // Seven ranked, six pass.
    QCOMPARE(shown(sh, cellAddress(first, 6)).toString(), QStringLiteral("85.7%"));
    QCOMPARE(shown(sh, cellAddress(first + 1, 6)).toString(), QStringLiteral("14.3%"));

    // Three students, 9.1, 6.0 and 5.9: two thirds pass.
    d.alumnos = d.alumnos.mid(0, 3);
    WorkbookModel three;
    buildConcentradoSheet(three, d);
    const SheetModel& t = *three.sheet(QStringLiteral("CONCENTRADO T1"));
    // Three students move the ranking to row 19: 2 ÷ 3 = 66.7 % and 1 ÷ 3 = 33.3 %.
    QCOMPARE(shown(t, QStringLiteral("F19")).toString(), QStringLiteral("66.7%"));
    QCOMPARE(shown(t, QStringLiteral("F20")).toString(), QStringLiteral("33.3%"));
}

void TstExportSheets::concentradoWithoutTraits() {
    RegistroDatos d;
    d.alumnos = {alumno(QStringLiteral("a1"), QStringLiteral("Pérez"), QStringLiteral("Ana"))};
    WorkbookModel wb;
    buildConcentradoSheet(wb, d);
    // With trimestre left unset the sheet is named for trimester 1.
    const SheetModel& sh = *wb.sheet(QStringLiteral("CONCENTRADO T1"));
    for (int c = 3; c <= 11; ++c) {
        QCOMPARE(shown(sh, cellAddress(10, c)).toString(), QString());
        // One student puts the averages row at 10 + 1 + 2 = 13, where every column shows "-".
        QCOMPARE(shown(sh, cellAddress(13, c)).toString(), QStringLiteral("-"));
    }
    // No one is ranked, so the ranking row 17 has no name, and both shares read 0.0 % instead of
    // dividing by zero.
    QVERIFY(!sh.cell(17, 2));
    QCOMPARE(shown(sh, QStringLiteral("F17")).toString(), QStringLiteral("0.0%"));
    QCOMPARE(shown(sh, QStringLiteral("F18")).toString(), QStringLiteral("0.0%"));
}

// Runs the tests with a QCoreApplication and no GUI. The included moc file supplies the Q_OBJECT
// code for the class declared in this source file.
QTEST_GUILESS_MAIN(TstExportSheets)
#include "tst_export_sheets.moc"
