// The export dialog's rules: how the sections and the file format tie
// together, when "Guardar Reporte" may run, and the texts it shows.

#include "pages/exportacion/export_registro_logic.h"

#include <QTest>

namespace Logic = ExportRegistroLogic;
using Logic::Section;

Q_DECLARE_METATYPE(ExportFormat)

namespace {

// A step: "+x" checks, "-x" unchecks a section (a, s, e, c), "fw"/"fp"/"fx"
// chooses Word, PDF or Excel.
void apply(ExportRegistroState& s, const QString& step) {
    // Format steps are read by their second character: 'w' gives Word, 'p' gives PDF, and any
    // other letter falls through to Excel, so "fx" picks Excel only because it is neither of the
    // others.
    if (step.startsWith(QLatin1Char('f'))) {
        // at(1) needs at least two characters in the step; every step in toggles_data is exactly
        // two.
        const QChar f = step.at(1);
        Logic::chooseFormat(s, f == QLatin1Char('w')   ? ExportFormat::word
                               : f == QLatin1Char('p') ? ExportFormat::pdf
                                                       : ExportFormat::excel);
        return;
    }
    // Any step not starting with '+' unchecks, so "-a" and any other leading character behave the
    // same.
    const bool on = step.startsWith(QLatin1Char('+'));
    const QChar c = step.at(1);
    // A letter other than a, s or e falls through to the concentrate section.
    const Section section = c == QLatin1Char('a')   ? Section::alumnos
                            : c == QLatin1Char('s') ? Section::asistencia
                            : c == QLatin1Char('e') ? Section::evaluacion
                                                    : Section::concentrado;
    // The change goes through setSection, so the same knock-on rules the dialog uses apply, such
    // as the concentrate pulling the evaluation in or the format falling back to Excel.
    Logic::setSection(s, section, on);
}

// Renders the four flags as a fixed mask in the order alumnos, asistencia, evaluacion,
// concentrado: a letter when checked, a dot when not. For example, students and attendance alone
// give "as..".
QString sections(const ExportRegistroState& s) {
    return QString(s.alumnos ? QLatin1Char('a') : QLatin1Char('.')) + (s.asistencia ? QLatin1Char('s') : QLatin1Char('.')) +
           (s.evaluacion ? QLatin1Char('e') : QLatin1Char('.')) + (s.concentrado ? QLatin1Char('c') : QLatin1Char('.'));
}

} // namespace

class TstExportRegistroLogic : public QObject {
    Q_OBJECT
private slots:
    void toggles_data();
    void toggles();
    void detalle();
    void texts();
    void escuela();
    void onlyTheGroupsStudents();
};

// Each row applies its steps in order to a fresh state, then gives the expected mask, the format,
// whether Word is selectable (PDF is checked against the same column), and whether saving is
// allowed.
void TstExportRegistroLogic::toggles_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("sections");
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<bool>("wordSelectable");
    QTest::addColumn<bool>("canSave");
    // A fresh state has all four sections checked and Excel chosen, so Word and PDF are closed.
    QTest::newRow("initial") << QStringList{} << QStringLiteral("asec") << ExportFormat::excel << false << true;
    QTest::newRow("word refused while sections need the workbook")
        << QStringList{QStringLiteral("fw")} << QStringLiteral("asec") << ExportFormat::excel << false << true;
    // Unchecking attendance, evaluation and concentrate leaves only students, so the "fp" step is
    // accepted and PDF becomes the format.
    QTest::newRow("students only: word and pdf open")
        << QStringList{QStringLiteral("-s"), QStringLiteral("-e"), QStringLiteral("-c"), QStringLiteral("fp")}
        << QStringLiteral("a...") << ExportFormat::pdf << true << true;
    // Re-checking attendance moves the format from PDF back to Excel.
    QTest::newRow("attendance brings the workbook back")
        << QStringList{QStringLiteral("-s"), QStringLiteral("-e"), QStringLiteral("-c"), QStringLiteral("fp"),
                       QStringLiteral("+s")}
        << QStringLiteral("as..") << ExportFormat::excel << false << true;
    // "-e" also drops the concentrate; "+c" then brings the evaluation back, so all four end up
    // checked.
    QTest::newRow("concentrate checks the evaluation")
        << QStringList{QStringLiteral("-e"), QStringLiteral("+c")} << QStringLiteral("asec") << ExportFormat::excel
        << false << true;
    // Without the evaluation there is no concentrate sheet, so it goes too.
    QTest::newRow("unchecking the evaluation unchecks the concentrate")
        << QStringList{QStringLiteral("-e")} << QStringLiteral("as..") << ExportFormat::excel << false << true;
    // "-e" drops the concentrate as well, so Word is accepted; dropping and re-adding students
    // leaves Word chosen.
    QTest::newRow("students change nothing else")
        << QStringList{QStringLiteral("-s"), QStringLiteral("-e"), QStringLiteral("fw"), QStringLiteral("-a"),
                       QStringLiteral("+a")}
        << QStringLiteral("a...") << ExportFormat::word << true << true;
    // With nothing checked, no section needs the workbook, so Word is selectable, but saving is
    // refused. The format stays Excel because no step chose another.
    QTest::newRow("nothing checked") << QStringList{QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-e")}
                                     << QStringLiteral("....") << ExportFormat::excel << true << false;
}

void TstExportRegistroLogic::toggles() {
    QFETCH(QStringList, steps);
    QFETCH(QString, sections);
    QFETCH(ExportFormat, format);
    QFETCH(bool, wordSelectable);
    QFETCH(bool, canSave);
    ExportRegistroState s;
    s.periodo = DateTimeRange{QDateTime(QDate(2024, 9, 2), QTime(0, 0)), QDateTime(QDate(2024, 11, 29), QTime(0, 0))};
    for (const QString& step : steps)
        apply(s, step);
    QCOMPARE(::sections(s), sections);
    QVERIFY(s.formato == format);
    QCOMPARE(Logic::isFormatSelectable(s, ExportFormat::word), wordSelectable);
    // PDF is compared with the Word column: the test expects both to open and close together.
    QCOMPARE(Logic::isFormatSelectable(s, ExportFormat::pdf), wordSelectable);
    // Excel is expected to be selectable in every row.
    QVERIFY(Logic::isFormatSelectable(s, ExportFormat::excel));
    QCOMPARE(Logic::canSave(s), canSave);
    // While generating, saving is refused whatever the sections are.
    s.generating = true;
    QVERIFY(!Logic::canSave(s));
    s.generating = false;
    s.periodo.reset();
    QVERIFY(!Logic::canSave(s));
}

void TstExportRegistroLogic::detalle() {
    ExportRegistroState s;
    // "resumido" sets resumen. An empty value is ignored, and any other value is stored in
    // nivelDetalle and clears resumen.
    Logic::chooseDetalle(s, QStringLiteral("resumido"));
    QVERIFY(s.resumen);
    Logic::chooseDetalle(s, QString()); // no value: nothing changes
    QVERIFY(s.resumen);
    Logic::chooseDetalle(s, QStringLiteral("compacto"));
    QCOMPARE(s.nivelDetalle, QStringLiteral("compacto"));
    QVERIFY(!s.resumen);
}

void TstExportRegistroLogic::texts() {
    // nullopt stands for dates that have not loaded yet.
    QCOMPARE(Logic::periodoTexto(std::nullopt), QStringLiteral("Cargando fechas..."));
    // Dates are printed day/month/year without leading zeros and joined by " al ": 2024-09-02
    // gives "2/9/2024".
    QCOMPARE(Logic::periodoTexto(DateTimeRange{QDateTime(QDate(2024, 9, 2), QTime(0, 0)),
                                               QDateTime(QDate(2024, 11, 29), QTime(0, 0))}),
             QStringLiteral("2/9/2024 al 29/11/2024"));
    QCOMPARE(Logic::carpetaTexto(std::nullopt), QStringLiteral("Carpeta de Descargas (Predeterminada)"));
    // An absent folder and an empty folder both show the default text; any other path is shown as
    // it is.
    QCOMPARE(Logic::carpetaTexto(QString()), QStringLiteral("Carpeta de Descargas (Predeterminada)"));
    QCOMPARE(Logic::carpetaTexto(QStringLiteral("/home/ana/Registros")), QStringLiteral("/home/ana/Registros"));
    QCOMPARE(Logic::introTexto(2), QStringLiteral("Selecciona las secciones a incluir en el reporte del trimestre 2:"));
    // The value names the export reads, never the enum's printed form.
    QCOMPARE(Logic::nameFormatValue(NameFormat::tipoOracion), QStringLiteral("tipoOracion"));
    QCOMPARE(Logic::nameFormatValue(NameFormat::mayusculas), QStringLiteral("mayusculas"));
    QCOMPARE(Logic::formatText(ExportFormat::pdf), QStringLiteral("pdf"));
    QCOMPARE(Logic::formatText(ExportFormat::word), QStringLiteral("word"));
    QCOMPARE(Logic::formatText(ExportFormat::excel), QStringLiteral("excel"));
}

// The school year comes from the group. The school name comes from the work centre whose id
// matches the group's. g2 points to cX, which is not in the list, so it gets the placeholder; the
// unknown g9 also gets an empty year.
void TstExportRegistroLogic::escuela() {
    const QList<Grupo> grupos{Grupo(QStringLiteral("g1"), QStringLiteral("c1"), QStringLiteral("2°"), QStringLiteral("B"),
                                    QStringLiteral("2024-2025")),
                              Grupo(QStringLiteral("g2"), QStringLiteral("cX"), QStringLiteral("3°"), QStringLiteral("A"),
                                    QStringLiteral("2023-2024"))};
    const QList<CentroTrabajo> centros{CentroTrabajo(QStringLiteral("c1"), QStringLiteral("Benito Juárez"))};
    auto e = Logic::escuelaDelGrupo(QStringLiteral("g1"), grupos, centros);
    QCOMPARE(e.cicloEscolar, QStringLiteral("2024-2025"));
    QCOMPARE(e.nombre, QStringLiteral("Benito Juárez"));
    e = Logic::escuelaDelGrupo(QStringLiteral("g2"), grupos, centros);
    QCOMPARE(e.cicloEscolar, QStringLiteral("2023-2024"));
    QCOMPARE(e.nombre, QStringLiteral("ESCUELA POR DEFINIR"));
    e = Logic::escuelaDelGrupo(QStringLiteral("g9"), grupos, centros);
    QCOMPARE(e.cicloEscolar, QString());
    QCOMPARE(e.nombre, QStringLiteral("ESCUELA POR DEFINIR"));
}

void TstExportRegistroLogic::onlyTheGroupsStudents() {
    const QList<Alumno> store{
        Alumno(QStringLiteral("a"), QStringLiteral("g1"), QStringLiteral("Ruiz"), std::nullopt, QStringLiteral("Eva"), {}),
        Alumno(QStringLiteral("b"), QStringLiteral("g2"), QStringLiteral("Otro"), std::nullopt, QStringLiteral("X"), {})};
    // Only students whose group id is g1 are kept, so "b" in g2 is dropped.
    const QList<Alumno> own = Logic::alumnosDelGrupo(store, QStringLiteral("g1"));
    QCOMPARE(own.size(), 1);
    QCOMPARE(own.first().id, QStringLiteral("a"));
}

// The logic needs no widgets, so a GUI-less main is enough.
QTEST_GUILESS_MAIN(TstExportRegistroLogic)
#include "tst_export_registro_logic.moc"
