// The trimester screen's traits tab over the real stores: the input rule
// of its dialogs, the sum chips, and what deleting a trait does to the
// activities and averages.

#include "pages/trimestre/trimestre_test_support.h"

#include "pages/trimestre/actividades_tab.h"
#include "pages/trimestre/trimestre_rasgo_dialog.h"
#include "pages/trimestre/trimestre_tab_bar.h"
#include "providers/calificacion_provider.h"
#include "providers/rasgo_evaluacion_provider.h"
#include "widgets/busy_button.h"
#include "widgets/confirm_dialog.h"
#include "widgets/outlined_text_field.h"

#include <QLineEdit>

using namespace tritest;

namespace {

const QDate kToday(2025, 3, 12);

// Tab buttons are found by the object name "tab" plus the index; these tests use 0 for the
// activities list, 1 for the traits cards and 2 for the averages chips, and settle after the click
// before anything is read.
void selectTab(QWidget* page, int index) {
    click(page->findChild<TrimestreTabButton*>(QStringLiteral("tab%1").arg(index)));
    settle();
}

// The box around one field's sum chip in the traits tab; its "completa" property is what the tests
// compare against whether the sum is exactly 100.
QWidget* sumaBox(QWidget* page, const QString& campo) {
    return child(campoCard(page, QStringLiteral("campoRasgos"), campo), QStringLiteral("sumaChipBox"));
}

// The chip's text for one field, such as "Suma: 140%" after adding 40 to the default 50 + 50.
QString suma(QWidget* page, const QString& campo) {
    return text(campoCard(page, QStringLiteral("campoRasgos"), campo), QStringLiteral("sumaChip"));
}

// Rejects every visible top-level dialog. Run from cleanup, so a dialog that a refusing row leaves
// open can't be found by openDialog in the next row or test.
void closeDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            d->reject();
    settle();
}

// Reads through a fresh repository rather than the page, so checks see what was written to
// storage. Deleted traits are still returned, with deletedAt set.
QList<RasgoEvaluacion> storedRasgos(const Grupo& g) {
    return LocalRasgoEvaluacionRepository().getRasgos(g.id);
}

} // namespace

class TestTrimestreRasgos : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installLook(); }
    // Runs after every row, including rows that fail midway with a dialog still open.
    void cleanup() { closeDialogs(); }

    // The field's sum is not checked: 50 + 50 + 60 is taken, and shows 160.
    void addTrait_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("storedName"); // empty: refused
        QTest::addColumn<int>("storedPercent");
        QTest::addColumn<QString>("sum");
        // Each row types a name and a percent into the add dialog of the Inglés card. An empty
        // storedName means the input must be refused: 0, 101, a blank name and the decimal 10.5
        // all are, so only whole numbers from 1 to 100 pass.
        QTest::newRow("trimmed name and number") << QStringLiteral("  Participación ") << QStringLiteral(" 40 ")
                                                 << QStringLiteral("Participación") << 40 << QStringLiteral("Suma: 140%");
        QTest::newRow("past 100") << QStringLiteral("Extra") << QStringLiteral("60") << QStringLiteral("Extra") << 60
                                  << QStringLiteral("Suma: 160%");
        QTest::newRow("zero") << QStringLiteral("Extra") << QStringLiteral("0") << QString() << 0
                              << QStringLiteral("Suma: 100%");
        QTest::newRow("101") << QStringLiteral("Extra") << QStringLiteral("101") << QString() << 0
                             << QStringLiteral("Suma: 100%");
        QTest::newRow("blank name") << QStringLiteral("   ") << QStringLiteral("10") << QString() << 0
                                    << QStringLiteral("Suma: 100%");
        QTest::newRow("decimal") << QStringLiteral("Extra") << QStringLiteral("10.5") << QString() << 0
                                 << QStringLiteral("Suma: 100%");
    }
    void addTrait() {
        QFETCH(QString, name);
        QFETCH(QString, percent);
        QFETCH(QString, storedName);
        QFETCH(int, storedPercent);
        QFETCH(QString, sum);
        UiFixture ui;
        pinToday(kToday);
        const Grupo g = addGrupo();
        // A fresh group has ten stored traits before anything is added, two per field.
        TrimestrePage* page = openTrimestre(ui, g, 2); // the default traits: 50 + 50 per field
        selectTab(page, 1);
        // Checked first, so a wrong sum afterwards comes from the new trait and not from the
        // starting state.
        QCOMPARE(suma(page, kIngles), QStringLiteral("Suma: 100%"));
        click(child(campoCard(page, QStringLiteral("campoRasgos"), kIngles), QStringLiteral("agregarRasgoButton")));
        settle();
        auto* dialog = openDialog<TrimestreRasgoDialog>();
        QVERIFY(dialog);
        // The add button opens the dialog in its "nuevo" mode, unlike the edit button in
        // editTrait.
        QCOMPARE(dialog->modo(), TrimestreRasgoDialog::Modo::nuevo);
        dialog->nombreField()->lineEdit()->setText(name);
        dialog->porcentajeField()->lineEdit()->setText(percent);
        dialog->confirmButton()->click();
        settle();
        const QList<RasgoEvaluacion> stored = storedRasgos(g);
        // Refused: the same dialog stays open, the bar names the allowed range, and the count
        // stays at ten.
        if (storedName.isEmpty()) {
            QCOMPARE(openDialog<TrimestreRasgoDialog>(), dialog);
            QCOMPARE(barText(ui), QStringLiteral("Ingresa un nombre y un porcentaje válido entre 1 y 100"));
            QCOMPARE(stored.size(), 10);
        } else {
            // Accepted: the dialog closes and the trait is appended last, already trimmed, under
            // the card's field.
            QVERIFY(!openDialog<TrimestreRasgoDialog>());
            QCOMPARE(stored.size(), 11);
            QCOMPARE(stored.last().nombre, storedName);
            QCOMPARE(stored.last().porcentaje, storedPercent);
            QCOMPARE(stored.last().campoFormativo, kIngles);
        }
        QCOMPARE(suma(page, kIngles), sum);
        // Only exactly 100 marks the box complete; the "past 100" row shows 160 with completa
        // false.
        QCOMPARE(sumaBox(page, kIngles)->property("completa").toBool(), sum == QStringLiteral("Suma: 100%"));
    }

    void sumChips_data() {
        QTest::addColumn<QList<int>>("weights");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<bool>("complete");
        // 99 and 101 test both sides of 100, and neither side counts as complete.
        QTest::newRow("99") << QList<int>{50, 49} << QStringLiteral("Suma: 99%") << false;
        QTest::newRow("100") << QList<int>{60, 40} << QStringLiteral("Suma: 100%") << true;
        QTest::newRow("101") << QList<int>{101} << QStringLiteral("Suma: 101%") << false;
        QTest::newRow("no traits") << QList<int>{} << QStringLiteral("Suma: 0%") << false;
    }
    void sumChips() {
        QFETCH(QList<int>, weights);
        QFETCH(QString, sum);
        QFETCH(bool, complete);
        UiFixture ui;
        pinToday(kToday);
        const Grupo g = addGrupo();
        // The Lenguajes trait keeps the stored list from being empty, so the "no traits" row shows
        // an empty Saberes card instead of the defaults a fresh group gets in addTrait.
        QList<RasgoEvaluacion> rasgos{rasgo(g, kLenguajes, QStringLiteral("Todo"), 100)};
        for (int w : weights)
            rasgos << rasgo(g, kSaberes, QStringLiteral("R%1").arg(w), w);
        saveRasgos(rasgos);
        TrimestrePage* page = openTrimestre(ui, g, 2);
        selectTab(page, 1);
        QCOMPARE(suma(page, kSaberes), sum);
        QCOMPARE(sumaBox(page, kSaberes)->property("completa").toBool(), complete);
        QWidget* card = campoCard(page, QStringLiteral("campoRasgos"), kSaberes);
        // One weight label per saved trait, and the "sinRasgos" placeholder only when the field
        // has none.
        QCOMPARE(texts(card, QStringLiteral("rasgoPonderacion")).size(), weights.size());
        QCOMPARE(child(card, QStringLiteral("sinRasgos")) != nullptr, weights.isEmpty());
    }

    // The edit dialog: its own message, the copy stored trimmed, and the
    // grades reloaded afterwards.
    void editTrait() {
        UiFixture ui;
        pinToday(kToday);
        const Grupo g = addGrupo();
        const Alumno a = addAlumno(g, QStringLiteral("Aguilar"), QStringLiteral("Ana"));
        const RasgoEvaluacion examen = rasgo(g, kLenguajes, QStringLiteral("Examen"), 100);
        saveRasgos({examen});
        const Evidencia e = addEvidencia(g, examen, QStringLiteral("Parcial"), QDate(2025, 3, 3), 2);
        TrimestrePage* page = openTrimestre(ui, g, 2);
        // Because the grade is written after the page has loaded, the has_value check at the end
        // can only pass if the grades are read again after the save.
        addCalificacion(e, a, 7.0); // behind the store's back
        selectTab(page, 1);
        click(child(campoCard(page, QStringLiteral("campoRasgos"), kLenguajes), QStringLiteral("editarRasgoButton")));
        settle();
        auto* dialog = openDialog<TrimestreRasgoDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->nombre(), QStringLiteral("Examen"));
        QCOMPARE(dialog->porcentaje(), QStringLiteral("100"));
        // An edit with 0 is refused with the edit dialog's shorter message, and the dialog stays
        // open for a second try.
        dialog->porcentajeField()->lineEdit()->setText(QStringLiteral("0"));
        dialog->confirmButton()->click();
        settle();
        QCOMPARE(barText(ui), QStringLiteral("Ingresa datos válidos"));
        QCOMPARE(openDialog<TrimestreRasgoDialog>(), dialog);
        // Spaces on both values are trimmed on save, and the same id comes back, so the trait is
        // changed in place rather than added.
        dialog->nombreField()->lineEdit()->setText(QStringLiteral(" Examen final "));
        dialog->porcentajeField()->lineEdit()->setText(QStringLiteral("80 "));
        dialog->confirmButton()->click();
        settle();
        QVERIFY(!openDialog<TrimestreRasgoDialog>());
        const QList<RasgoEvaluacion> stored = storedRasgos(g);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().id, examen.id);
        QCOMPARE(stored.first().nombre, QStringLiteral("Examen final"));
        QCOMPARE(stored.first().porcentaje, 80);
        // The sum drops from 100 to 80 at once, with no reload of the page.
        QCOMPARE(suma(page, kLenguajes), QStringLiteral("Suma: 80%"));
        QVERIFY(ui.stores->calificaciones().getCalificacion(e.id, a.id).has_value());
    }

    // Deleting a trait orphans its activities: they leave the activities
    // tab and the averages, and show up under no other trait.
    void deleteTraitWithActivities() {
        UiFixture ui;
        pinToday(kToday);
        const Grupo g = addGrupo();
        const Alumno a = addAlumno(g, QStringLiteral("Aguilar"), QStringLiteral("Ana"));
        const RasgoEvaluacion examen = rasgo(g, kLenguajes, QStringLiteral("Examen"), 50);
        const RasgoEvaluacion tareas = rasgo(g, kLenguajes, QStringLiteral("Tareas"), 50);
        saveRasgos({examen, tareas});
        const Evidencia parcial = addEvidencia(g, examen, QStringLiteral("Parcial"), QDate(2025, 3, 3), 2);
        const Evidencia tarea = addEvidencia(g, tareas, QStringLiteral("Tarea"), QDate(2025, 3, 4), 2);
        // Worked average before the delete: both traits weigh 50, so 10 × 0.5 + 6 × 0.5 = 8.0, as
        // the Lenguajes chip shows.
        addCalificacion(parcial, a, 10.0);
        addCalificacion(tarea, a, 6.0);
        TrimestrePage* page = openTrimestre(ui, g, 2);
        selectTab(page, 2);
        QCOMPARE(child(page, QStringLiteral("campoChip"))->accessibleName(), QStringLiteral("Lenguajes: 8.0"));

        selectTab(page, 1);
        const QList<QWidget*> deletes =
            all(campoCard(page, QStringLiteral("campoRasgos"), kLenguajes), QStringLiteral("eliminarRasgoButton"));
        // One delete button per trait; the first belongs to Examen, as the confirm text shows.
        QCOMPARE(deletes.size(), 2);
        click(deletes.first());
        settle();
        auto* confirm = openDialog<ConfirmDialog>();
        QVERIFY(confirm);
        QCOMPARE(confirm->text(), QStringLiteral("¿Estás seguro de eliminar el rasgo \"Examen\"? Las actividades "
                                                 "asociadas bajo este rasgo quedarán huérfanas o se perderán."));
        confirm->confirmButton()->click();
        settle();
        QVERIFY(!openDialog<ConfirmDialog>());
        // A soft delete: the trait is still first in storage, with deletedAt set, and it no longer
        // counts toward the sum.
        QVERIFY(storedRasgos(g).first().deletedAt.has_value());
        QCOMPARE(suma(page, kLenguajes), QStringLiteral("Suma: 50%"));

        selectTab(page, 0);
        // The orphaned Parcial is gone from the activities list, and Tarea is the only one left.
        QCOMPARE(texts(page, QStringLiteral("actividadNombre")), QStringList{QStringLiteral("Tarea")});
        selectTab(page, 2);
        // Only Tarea's 6 counts now, and the result is 6.0 rather than 3.0, so the missing 50%
        // does not pull the average down.
        QCOMPARE(child(page, QStringLiteral("campoChip"))->accessibleName(), QStringLiteral("Lenguajes: 6.0"));
        // The activity keeps its trait id and its grade.
        QCOMPARE(LocalEvidenciaRepository().getEvidenciasPorGrupoTrimestre(g.id, 2).first().rasgoId, examen.id);
        // The orphan's grade is still in storage even though no tab shows it.
        QCOMPARE(storedGrades(parcial).size(), 1);
    }

    // A trait write that fails keeps its dialog open, without a message.
    void failedTraitWriteKeepsTheDialog() {
        UiFixture ui;
        pinToday(kToday);
        const Grupo g = addGrupo();
        // The page is opened before the stored entry is damaged, so it loads normally and only the
        // later write meets the bad data.
        TrimestrePage* page = openTrimestre(ui, g, 2);
        selectTab(page, 1);
        // Text the repository can't read replaces the group's traits entry, which makes the next
        // trait write fail.
        ui.store(LocalRasgoEvaluacionRepository::keyPrefix + g.id, QStringLiteral("{roto"));
        click(child(campoCard(page, QStringLiteral("campoRasgos"), kEtica), QStringLiteral("agregarRasgoButton")));
        settle();
        auto* dialog = openDialog<TrimestreRasgoDialog>();
        QVERIFY(dialog);
        dialog->nombreField()->lineEdit()->setText(QStringLiteral("Debates"));
        dialog->porcentajeField()->lineEdit()->setText(QStringLiteral("30"));
        dialog->confirmButton()->click();
        settle();
        QCOMPARE(openDialog<TrimestreRasgoDialog>(), dialog);
        // After the failure the dialog is no longer busy, so its button can be pressed again.
        QVERIFY(!dialog->isBusy());
        QCOMPARE(barText(ui), QString());
        // The damaged entry is left on disk as it was; the failed write did not replace it.
        QCOMPARE(ui.onDisk(LocalRasgoEvaluacionRepository::keyPrefix + g.id), QStringLiteral("{roto"));
    }
};

QTEST_MAIN(TestTrimestreRasgos)
#include "tst_trimestre_rasgos.moc"
