// The export dialog under the offscreen platform: what it shows on
// opening, its check boxes and format choices, and an export end to end
// with the stores it reads, the folder it opens and the messages it gives.

#include "pages/exportacion/exportacion_test_support.h"
#include "services/export/export_test_support.h"
#include "services/export/full_folder.h"

#include "providers/calificacion_provider.h"
#include "providers/rasgo_evaluacion_provider.h"
#include "repositories/local_rasgo_evaluacion_repository.h"
#include "widgets/busy_button.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/message_bar_host.h"
#include "widgets/outlined_dropdown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

using namespace exporttest;

namespace {

// Looks the card up by object name. Callers dereference the result directly, so each name must
// match a card in the dialog.
ExportSectionCard* card(QWidget* dlg, const char* name) {
    return dlg->findChild<ExportSectionCard*>(QString::fromLatin1(name));
}

// Clicking the card's check box goes through the same signal path as a user's click, so the dialog
// applies its section rules.
void click(QWidget* dlg, const char* cardName) {
    card(dlg, cardName)->checkBox()->click();
}

QString text(QWidget* dlg, const char* name) {
    return dlg->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

QRadioButton* radio(QWidget* dlg, const char* name) {
    return dlg->findChild<QRadioButton*>(QString::fromLatin1(name));
}

} // namespace

class TstExportRegistroModal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installLook(); }
    void init();
    void cleanup();

    void opensOnTheTrimesterPeriod();
    void checkBoxesFollowTheRules();
    void periodAndFolderPickers();
    void exportsOpensTheFolderAndCloses();
    void onlyTheGroupsStudents();
    void failedExportKeepsTheDialog();
    void fullFolderKeepsTheDialog();
    void evaluationOffTouchesNoTraitStore();
    void unreadableTraitsEndTheWait();

private:
    ExportRegistroModal* open(int trimestre = 2);
    void save(ExportRegistroModal* dlg);

    std::unique_ptr<UiFixture> m_ui;
    std::unique_ptr<QTemporaryDir> m_dir;
    QList<QUrl> m_opened;
};

void TstExportRegistroModal::init() {
    m_ui = std::make_unique<UiFixture>(QSize(900, 900));
    m_dir = std::make_unique<QTemporaryDir>();
    // Points the environment-file variable at a name inside the fresh, empty temporary directory,
    // where no such file exists.
    qputenv("PLUMARIS_ENV_FILE", m_dir->filePath(QStringLiteral("none.env")).toUtf8());
    m_opened.clear();
    // The folder opener records URLs instead of opening anything. cleanup clears it again because
    // this lambda captures the test object.
    ExportRegistroModal::setFolderOpener([this](const QUrl& url) { m_opened.append(url); });
    seedEscuela();
}

void TstExportRegistroModal::cleanup() {
    ExportRegistroModal::setFolderOpener({});
    // The window goes first; every dialog opened by open() is parented to it and is destroyed with
    // it.
    m_ui.reset();
    m_dir.reset();
}

ExportRegistroModal* TstExportRegistroModal::open(int trimestre) {
    // Dialogs are created for group g1, with a title that later becomes part of the export file
    // name.
    auto* dlg = new ExportRegistroModal(QStringLiteral("g1"), QStringLiteral("2° B - 2024-2025"), trimestre,
                                        &m_ui->window);
    // open() shows the dialog without blocking, unlike exec(); settle then lets it lay out and
    // load.
    dlg->open();
    settle();
    return dlg;
}

void TstExportRegistroModal::save(ExportRegistroModal* dlg) {
    // The dialog may close and delete itself after a successful export, so it is followed through
    // a QPointer.
    QPointer<ExportRegistroModal> guard(dlg);
    auto* button = dlg->findChild<BusyButton*>(QStringLiteral("guardarReporteButton"));
    auto* cancel = dlg->findChild<QPushButton*>(QStringLiteral("cancelarButton"));
    QVERIFY(button->isEnabled());
    // The record is read on the interface thread: "Generando..." is on the
    // screen, and "Cancelar" out of reach, when the first store loads.
    screentest::PaintCounter paints(button);
    // A snapshot of the dialog taken when the trait store first signals a change, which is the
    // first store read during generation.
    struct {
        bool seen = false;
        bool busy = false;
        bool cancelEnabled = true;
        int paints = 0;
    } atRead;
    const QMetaObject::Connection watch =
        connect(&AppStores::current().rasgos(), &RasgoEvaluacionProvider::changed, dlg, [&] {
            // std::exchange returns the old flag, so only the first signal records a snapshot.
            if (std::exchange(atRead.seen, true))
                return;
            atRead.busy = button->isBusy();
            atRead.cancelEnabled = cancel->isEnabled();
            atRead.paints = paints.count();
        });
    button->click();
    // Waits up to waits::kMs until generation ends or the dialog is gone.
    QVERIFY(synctest::spinUntil([&] { return !guard || !guard->state().generating; }, waits::kMs));
    disconnect(watch);
    // If the trait store never signalled, as when the evaluation is off, there is no snapshot to
    // check.
    if (atRead.seen) {
        QVERIFY(atRead.busy);
        QVERIFY(!atRead.cancelEnabled);
        // At least one paint between the click and the read means the busy text reached the screen
        // before the blocking work began.
        QVERIFY2(atRead.paints >= 1, "\"Generando...\" was not painted before the record was read");
    }
    settle();
}

void TstExportRegistroModal::opensOnTheTrimesterPeriod() {
    ExportRegistroModal* dlg = open(2);
    QCOMPARE(text(dlg, "exportIntro"),
             QStringLiteral("Selecciona las secciones a incluir en el reporte del trimestre 2:"));
    QCOMPARE(text(dlg, "periodoLabel"), QStringLiteral("2/12/2024 al 14/3/2025"));
    QCOMPARE(text(dlg, "carpetaLabel"), QStringLiteral("Carpeta de Descargas (Predeterminada)"));
    for (const char* name :
         {"seccionAlumnos", "seccionAsistencia", "seccionEvaluacion", "seccionConcentrado"})
        QVERIFY(card(dlg, name)->isChecked());
    // The evaluation's options panel is shown while its section is checked.
    QVERIFY(card(dlg, "seccionEvaluacion")->options()->isVisible());
    QVERIFY(radio(dlg, "formatoExcel")->isChecked());
    // With every section checked, Word and PDF are disabled, and their subtitles say why.
    QVERIFY(!radio(dlg, "formatoWord")->isEnabled());
    QVERIFY(!radio(dlg, "formatoPdf")->isEnabled());
    QCOMPARE(text(dlg, "formatoWordSubtitle"), QStringLiteral("Solo disponible exportando puros alumnos"));
    QCOMPARE(text(dlg, "formatoPdfSubtitle"), QStringLiteral("Solo disponible exportando puros alumnos"));
}

void TstExportRegistroModal::checkBoxesFollowTheRules() {
    ExportRegistroModal* dlg = open();
    // Unchecking the evaluation also drops the concentrate and hides the evaluation's options.
    click(dlg, "seccionEvaluacion");
    QVERIFY(!card(dlg, "seccionConcentrado")->isChecked());
    QVERIFY(!card(dlg, "seccionEvaluacion")->options()->isVisible());
    // Checking the concentrate re-checks the evaluation, so all four are checked again.
    click(dlg, "seccionConcentrado");
    QVERIFY(card(dlg, "seccionEvaluacion")->isChecked());
    // After these two clicks only students remain checked, which opens PDF and changes its
    // subtitle.
    click(dlg, "seccionAsistencia");
    click(dlg, "seccionEvaluacion");
    QVERIFY(radio(dlg, "formatoPdf")->isEnabled());
    QCOMPARE(text(dlg, "formatoPdfSubtitle"), QStringLiteral("Orientación horizontal para imprimir"));
    radio(dlg, "formatoPdf")->click();
    QVERIFY(dlg->state().formato == ExportFormat::pdf);
    QVERIFY(radio(dlg, "formatoPdf")->isChecked() && !radio(dlg, "formatoExcel")->isChecked());
    // Re-checking attendance forces the state back to Excel, and the radio buttons follow.
    click(dlg, "seccionAsistencia");
    QVERIFY(dlg->state().formato == ExportFormat::excel);
    QVERIFY(radio(dlg, "formatoExcel")->isChecked());
    // These clicks leave no section checked, so the save button is disabled.
    click(dlg, "seccionAsistencia");
    click(dlg, "seccionAlumnos");
    QVERIFY(!dlg->findChild<BusyButton*>(QStringLiteral("guardarReporteButton"))->isEnabled());
    // Each name format belongs to its own section.
    dlg->findChild<OutlinedDropdown*>(QStringLiteral("formatoAsistencia"))->comboBox()->setCurrentIndex(1);
    QVERIFY(dlg->state().formatoAsistencia == NameFormat::tipoOracion);
    QVERIFY(dlg->state().formatoAlumnos == NameFormat::mayusculas);
    // Index 1 of the detail dropdown is the one that sets resumen.
    dlg->findChild<OutlinedDropdown*>(QStringLiteral("nivelDetalle"))->comboBox()->setCurrentIndex(1);
    QVERIFY(dlg->state().resumen);
}

void TstExportRegistroModal::periodAndFolderPickers() {
    ExportRegistroModal* dlg = open(2);
    dlg->findChild<QPushButton*>(QStringLiteral("cambiarPeriodoButton"))->click();
    // The picker is found by type among the dialog's children; it must open on the dialog's
    // current period.
    auto* picker = dlg->findChild<SpanishDateRangePickerDialog*>();
    QVERIFY(picker && picker->isVisible());
    QCOMPARE(picker->startDate(), QDate(2024, 12, 2)); // opened on the current period
    // The first click picks the start date and the second the end date.
    picker->clickDate(QDate(2025, 1, 6));
    picker->clickDate(QDate(2025, 1, 31));
    picker->accept();
    settle();
    QCOMPARE(text(dlg, "periodoLabel"), QStringLiteral("6/1/2025 al 31/1/2025"));
    dlg->findChild<QPushButton*>(QStringLiteral("cambiarPeriodoButton"))->click();
    picker = dlg->findChild<SpanishDateRangePickerDialog*>();
    picker->clickDate(QDate(2025, 2, 3));
    picker->reject(); // closed without a choice: nothing changes
    settle();
    QCOMPARE(text(dlg, "periodoLabel"), QStringLiteral("6/1/2025 al 31/1/2025"));

    // No folder chooser answers here: the failure is told, the choice kept.
    dlg->chooseFolder(m_dir->path());
    // Registered before the click so that the expected warning is consumed instead of reported.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error al seleccionar carpeta")));
    dlg->findChild<QPushButton*>(QStringLiteral("cambiarCarpetaButton"))->click();
    QVERIFY(synctest::spinUntil(
        [&] {
            return MessageBarHost::of(dlg)->currentText().startsWith(
                QStringLiteral("Error al seleccionar carpeta: "));
        },
        waits::kMs));
    QCOMPARE(dlg->state().carpeta, std::optional<QString>(m_dir->path()));
}

void TstExportRegistroModal::exportsOpensTheFolderAndCloses() {
    ExportRegistroModal* dlg = open(2);
    dlg->chooseFolder(m_dir->path());
    // The whole path in the tip; on the label, cut with an ellipsis when
    // it is wider than the panel (the temporary name's letters decide).
    const auto* carpeta = dlg->findChild<QLabel*>(QStringLiteral("carpetaLabel"));
    QCOMPARE(carpeta->toolTip(), m_dir->path());
    // The label holds either the full path or a prefix of it followed by U+2026, depending on the
    // width.
    QVERIFY2(carpeta->text() == m_dir->path() || (carpeta->text().endsWith(QChar(0x2026)) &&
                                                  m_dir->path().startsWith(carpeta->text().chopped(1))),
             qPrintable(carpeta->text()));
    // Students' names use the second name format in this export.
    dlg->findChild<OutlinedDropdown*>(QStringLiteral("formatoAlumnos"))->comboBox()->setCurrentIndex(1);
    QPointer<ExportRegistroModal> guard(dlg);
    save(dlg);
    QVERIFY(synctest::spinUntil([&] { return !guard || !guard->isVisible(); }, waits::kMs));
    // After a successful save, exactly one URL is opened: the chosen folder.
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(m_dir->path())});
    QCOMPARE(MessageBarHost::of(&m_ui->window)->currentText(),
             QStringLiteral("Registro generado con éxito en: ") + m_dir->path());

    // The file name is "Registro_", then the dialog title, then "_T2.xlsx". A Python helper reads
    // the file back as JSON.
    const QJsonObject book = readBack(QStringLiteral("read_xlsx.py"),
                                      m_dir->filePath(QStringLiteral("Registro_2° B - 2024-2025_T2.xlsx")));
    const QStringList names = sheetNamesJson(book);
    QCOMPARE(names.first(), QStringLiteral("ALUMNOS"));
    QCOMPARE(names.last(), QStringLiteral("CONCENTRADO T2"));
    QVERIFY(names.contains(QStringLiteral("ASISTENCIAS")));
    // The group's default traits were made by the trait store: five fields.
    QVERIFY(names.contains(QStringLiteral("POR CAMPOS")));
    const QJsonObject alumnos =
        sheetJson(book, QStringLiteral("ALUMNOS")).value(QStringLiteral("cells")).toObject();
    QCOMPARE(alumnos.value(QStringLiteral("C6")).toObject().value(QStringLiteral("v")).toString(),
             QStringLiteral("Canul Pech Luis"));
    QCOMPARE(alumnos.value(QStringLiteral("C8")).toObject().value(QStringLiteral("v")).toString(),
             QStringLiteral("Ruiz Eva"));
    const QJsonObject conc =
        sheetJson(book, QStringLiteral("CONCENTRADO T2")).value(QStringLiteral("cells")).toObject();
    // The school header is compared exactly, including its trailing spaces.
    QCOMPARE(conc.value(QStringLiteral("A4")).toObject().value(QStringLiteral("v")).toString(),
             QStringLiteral("ESCUELA TELESECUNDARIA \"BENITO JUÁREZ\"   "));
    QCOMPARE(conc.value(QStringLiteral("A5")).toObject().value(QStringLiteral("v")).toString(),
             QStringLiteral("CURSO ESCOLAR 2024-2025"));
}

void TstExportRegistroModal::onlyTheGroupsStudents() {
    // The schools screen left another group in the student store.
    AppStores::current().alumnos().loadAlumnos(QStringLiteral("g2"));
    ExportRegistroModal* dlg = open();
    dlg->chooseFolder(m_dir->path());
    // Unchecking attendance and evaluation (which takes the concentrate with it) leaves students
    // alone, so Word can be chosen.
    click(dlg, "seccionAsistencia");
    click(dlg, "seccionEvaluacion");
    radio(dlg, "formatoWord")->click();
    save(dlg);
    const QJsonObject doc = readBack(QStringLiteral("read_docx.py"),
                                     m_dir->filePath(QStringLiteral("Registro_2° B - 2024-2025_T2.docx")));
    // The first table has only its header row: none of g2's students from the store reach g1's
    // list.
    QCOMPARE(doc.value(QStringLiteral("tables")).toArray().at(0).toArray().size(), 1); // the header row alone
}

void TstExportRegistroModal::failedExportKeepsTheDialog() {
    // An ordinary file given as the folder makes the export fail when it writes.
    const QString file = m_dir->filePath(QStringLiteral("archivo"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    ExportRegistroModal* dlg = open();
    dlg->chooseFolder(file);
    click(dlg, "seccionAsistencia");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error al exportar: ")));
    save(dlg);
    QVERIFY(dlg->isVisible());
    QCOMPARE(MessageBarHost::of(dlg)->currentText(),
             QStringLiteral("Error al generar el registro trimestral."));
    QVERIFY(dlg->findChild<BusyButton*>(QStringLiteral("guardarReporteButton"))->isEnabled());
    // After the failure the user's choices stay as they were: attendance still off, folder
    // unchanged, and nothing opened.
    QVERIFY(!dlg->state().asistencia);
    QCOMPARE(dlg->state().carpeta, std::optional<QString>(file));
    QVERIFY(m_opened.isEmpty());
}

void TstExportRegistroModal::fullFolderKeepsTheDialog() {
    // The disk fills up while the list is written: the teacher is told, and
    // nothing half written stays in the folder.
    FullFolder full(0);
    ExportRegistroModal* dlg = open();
    dlg->chooseFolder(full.path());
    // These clicks leave only students, so PDF can be chosen.
    click(dlg, "seccionConcentrado");
    click(dlg, "seccionEvaluacion");
    click(dlg, "seccionAsistencia");
    radio(dlg, "formatoPdf")->click();
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Error al exportar: No se pudo escribir")));
    {
        // The value from limit() is scoped to this block, so it spans only the save call.
        const auto limit = full.limit();
        save(dlg);
    }
    QVERIFY(dlg->isVisible());
    QCOMPARE(MessageBarHost::of(dlg)->currentText(),
             QStringLiteral("Error al generar el registro trimestral."));
    QVERIFY(dlg->findChild<BusyButton*>(QStringLiteral("guardarReporteButton"))->isEnabled());
    QVERIFY(m_opened.isEmpty());
    // The folder must be completely empty, including hidden and system entries.
    QCOMPARE(
        QDir(full.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList());
}

void TstExportRegistroModal::evaluationOffTouchesNoTraitStore() {
    int gradeSignals = 0;
    // Counts change signals from the grade store for the whole test, across both exports.
    connect(&AppStores::current().calificaciones(), &CalificacionProvider::changed, this,
            [&] { ++gradeSignals; });
    ExportRegistroModal* dlg = open();
    dlg->chooseFolder(m_dir->path());
    // Evaluation off; the concentrate goes with it.
    click(dlg, "seccionEvaluacion");
    save(dlg);
    // No trait record is stored for g1, and the trait store stays empty.
    QVERIFY(!m_ui->onDisk(LocalRasgoEvaluacionRepository::keyPrefix + QStringLiteral("g1")));
    QVERIFY(AppStores::current().rasgos().allRasgos().isEmpty());

    // With the evaluation on but no activities, the grade store is not asked.
    dlg = open();
    dlg->chooseFolder(m_dir->path());
    // This export is expected to warn with that text; the warning is consumed here.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("CONCENTRADO_IDENTIFICACION_ESCUELA")));
    save(dlg);
    // With the evaluation on, the trait record for g1 gets stored, yet the grade store never
    // signals.
    QVERIFY(m_ui->onDisk(LocalRasgoEvaluacionRepository::keyPrefix + QStringLiteral("g1")));
    QCOMPARE(gradeSignals, 0);
}

void TstExportRegistroModal::unreadableTraitsEndTheWait() {
    // Stores unparseable text under g1's trait key before the dialog opens.
    m_ui->store(LocalRasgoEvaluacionRepository::keyPrefix + QStringLiteral("g1"),
                QStringLiteral("{no es json"));
    ExportRegistroModal* dlg = open();
    dlg->chooseFolder(m_dir->path());
    save(dlg);
    QVERIFY(dlg->isVisible());
    // Generation still ends: the flag is cleared, the error is shown, the dialog stays open and no
    // folder is opened.
    QVERIFY(!dlg->state().generating);
    QCOMPARE(MessageBarHost::of(dlg)->currentText(),
             QStringLiteral("Error al generar el registro trimestral."));
    QVERIFY(m_opened.isEmpty());
}

// Widgets are shown, so the full application main is used.
QTEST_MAIN(TstExportRegistroModal)
#include "tst_export_registro_modal.moc"
