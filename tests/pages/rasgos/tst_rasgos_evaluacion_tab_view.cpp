// The evaluation-traits matrix under the offscreen platform, over the real
// traits store and repository in a temporary preference store.

#include "pages/centros/records_test_support.h"

#include "pages/rasgos/rasgos_evaluacion_tab_view.h"
#include "providers/campos_formativos.h"
#include "providers/rasgo_evaluacion_provider.h"
#include "repositories/local_rasgo_evaluacion_repository.h"
#include "widgets/confirm_dialog.h"
#include "widgets/outlined_text_field.h"
#include "widgets/pill.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace rectest;

namespace {

// kGrupo is the same id for the stored traits, for the view and for storedIngles(), so all three
// see one group.
const QString kGrupo = QStringLiteral("grupo-1");
const QString kIngles = QStringLiteral("Inglés");

// The group's traits: every field at 50 + 50 but English, which gets `ingles`.
void storeTraits(const QList<int>& ingles, const QString& grupo = kGrupo) {
    QList<RasgoEvaluacion> list;
    // Every field but English gets Examen and Tareas at 50 each, so those fields always sum to
    // exactly 100 and only English varies.
    for (const QString& campo : camposFormativos()) {
        if (campo == kIngles) {
            // English gets one trait per weight, named after its weight: {60, 50} yields "Rasgo
            // 60" and "Rasgo 50". An empty list leaves English without traits.
            for (int w : ingles)
                list.append(RasgoEvaluacion(newId(), grupo, campo, QStringLiteral("Rasgo %1").arg(w), w));
        } else {
            list.append(RasgoEvaluacion(newId(), grupo, campo, QStringLiteral("Examen"), 50));
            list.append(RasgoEvaluacion(newId(), grupo, campo, QStringLiteral("Tareas"), 50));
        }
    }
    // Written before open(), so the view's first load reads them.
    LocalRasgoEvaluacionRepository().saveRasgos(list);
}

// Settling after the push lets the view finish loading, so its field cards exist when the caller
// looks them up.
RasgosEvaluacionTabView* open(Fixture& f) {
    auto* view = new RasgosEvaluacionTabView(kGrupo);
    f.navigator->push(view);
    settle();
    return view;
}

// Gives an empty string when the card has no sumaPill child, so a missing pill fails the
// comparison instead of crashing.
QString pillText(RasgosEvaluacionTabView* view, const QString& campo) {
    auto* pill = child<Pill>(view->campoCard(campo), QStringLiteral("sumaPill"));
    return pill ? pill->text() : QString();
}

// A field counts as warned only while its card holds a child named sumaWarning.
bool warned(RasgosEvaluacionTabView* view, const QString& campo) {
    return child(view->campoCard(campo), QStringLiteral("sumaWarning")) != nullptr;
}

void fill(RasgoDialog* dialog, const QString& nombre, const QString& porcentaje) {
    dialog->nombreField()->lineEdit()->setText(nombre);
    dialog->porcentajeField()->lineEdit()->setText(porcentaje);
}

// Reads the repository directly rather than the view, keeping English traits that are active;
// deleted ones are dropped.
QList<RasgoEvaluacion> storedIngles() {
    QList<RasgoEvaluacion> result;
    for (const RasgoEvaluacion& r : LocalRasgoEvaluacionRepository().getRasgos(kGrupo))
        if (r.campoFormativo == kIngles && r.isActive())
            result.append(r);
    return result;
}

} // namespace

class TestRasgosView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { installLook(); }

    // Cases: at 100 there is no warning and the suggestion is 0. Above 100 (110) the field warns
    // and the suggestion stays 0, not negative. Below (40) it suggests 100 - 40 = 60. Two weights
    // of 2000000000 sum to 4000000000, past 32 bits, and the suggestion is 0.
    void sumsBelowAtAndAbove100_data() {
        QTest::addColumn<QList<int>>("weights");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("50 and 50") << QList<int>{50, 50} << "Σ 100 / 100 %" << false << "0";
        QTest::newRow("60 and 50") << QList<int>{60, 50} << "Σ 110 / 100 %" << true << "0";
        QTest::newRow("40") << QList<int>{40} << "Σ 40 / 100 %" << true << "60";
        QTest::newRow("2000000000 twice") << QList<int>{2000000000, 2000000000} << "Σ 4000000000 / 100 %" << true
                                          << "0";
    }
    void sumsBelowAtAndAbove100() {
        QFETCH(QList<int>, weights);
        QFETCH(QString, pill);
        QFETCH(bool, warning);
        QFETCH(QString, suggested);
        Fixture f;
        storeTraits(weights);
        RasgosEvaluacionTabView* view = open(f);
        QCOMPARE(pillText(view, kIngles), pill);
        QCOMPARE(warned(view, kIngles), warning);
        QCOMPARE(pillText(view, QStringLiteral("Lenguajes")), QStringLiteral("Σ 100 / 100 %"));
        // The card's "suma" property, read as a long long, must equal the store's sum, so the card
        // carries the full 64-bit total.
        QCOMPARE(AppStores::current().rasgos().sumPuntosCampo(kIngles), view->campoCard(kIngles)->property("suma").toLongLong());
        RasgoDialog* dialog = view->showAddDialog(kIngles);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Añadir a Inglés"));
        // The add dialog pre-fills the weight with the suggestion and repeats it in its help
        // label.
        QCOMPARE(dialog->porcentajeField()->text(), suggested);
        QCOMPARE(dialog->helpLabel()->text(), QStringLiteral("Puntos restantes sugeridos: ") + suggested);
        dialog->reject();
    }

    // With no English traits, the card shows the sinRasgos placeholder, Σ 0 and the warning.
    void aFieldWithoutTraits() {
        Fixture f;
        storeTraits({});
        RasgosEvaluacionTabView* view = open(f);
        QVERIFY(child(view->campoCard(kIngles), QStringLiteral("sinRasgos")));
        QCOMPARE(pillText(view, kIngles), QStringLiteral("Σ 0 / 100 %"));
        QVERIFY(warned(view, kIngles));
    }

    // English is 60 + 50 = 110. Editing the 60 trait offers 110 - 60 = 50 available points, and
    // saving it at 50 brings the sum to 100.
    void editingShowsAvailablePoints() {
        Fixture f;
        storeTraits({60, 50});
        RasgosEvaluacionTabView* view = open(f);
        const RasgoEvaluacion sesenta = storedIngles().first();
        RasgoDialog* dialog = view->showEditDialog(sesenta);
        QCOMPARE(dialog->helpLabel()->text(), QStringLiteral("Puntos disponibles en este campo: 50"));
        fill(dialog, QStringLiteral(" Oral "), QStringLiteral("50"));
        // The QPointer turns null once the dialog is deleted, which shows that a successful submit
        // closes and destroys it.
        const QPointer<RasgoDialog> guard(dialog);
        dialog->submit();
        settle();
        QVERIFY(!guard); // closed and gone
        // The name is stored with its blanks, and the edited trait keeps its id.
        QCOMPARE(storedIngles().first().nombre, QStringLiteral(" Oral "));
        QCOMPARE(storedIngles().first().id, sesenta.id);
        QCOMPARE(pillText(view, kIngles), QStringLiteral("Σ 100 / 100 %"));
        // Reaching 100 through an edit leaves no message bar here.
        QVERIFY(barText(view).isEmpty());
    }

    // Each case starts from 60. Adding 40 reaches 100 and shows the notice. 30 ends at 90, 0 at 60
    // and 150 at 210, and none of these shows it. " 40 " is trimmed and still counts.
    void addingCompletesTheFieldOrNot_data() {
        QTest::addColumn<QString>("weight");
        QTest::addColumn<bool>("notice");
        QTest::newRow("40 to 60") << "40" << true;
        QTest::newRow("30 to 60") << "30" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("150") << "150" << false;
        QTest::newRow(" 40  with blanks") << " 40 " << true;
    }
    void addingCompletesTheFieldOrNot() {
        QFETCH(QString, weight);
        QFETCH(bool, notice);
        Fixture f;
        storeTraits({60});
        RasgosEvaluacionTabView* view = open(f);
        RasgoDialog* dialog = view->showAddDialog(kIngles);
        fill(dialog, QStringLiteral("  Proyecto  "), weight);
        dialog->submit();
        settle();
        // Every case saves, including 0 and 150, since the weight rule has no upper bound. The
        // name is stored untrimmed.
        QCOMPARE(storedIngles().size(), 2);
        QCOMPARE(storedIngles().last().nombre, QStringLiteral("  Proyecto  "));
        QCOMPARE(storedIngles().last().porcentaje, weight.trimmed().toInt());
        QCOMPARE(barText(view), notice ? QStringLiteral("¡Excelente! Este campo formativo ha completado su 100%")
                                       : QString());
    }

    // "-5" and "3000000000" (past the int maximum 2147483647) both get the lower-bound message. An
    // empty weight and an all-blank name get "Requerido".
    void theFormRulesKeepTheDialogOpen_data() {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("nombreError");
        QTest::addColumn<QString>("weightError");
        QTest::newRow("negative") << "Oral" << "-5" << "" << "Debe ser mayor o igual a 0";
        QTest::newRow("empty weight") << "Oral" << "" << "" << "Requerido";
        QTest::newRow("blank name") << "   " << "10" << "Requerido" << "";
        QTest::newRow("beyond 32 bits") << "Oral" << "3000000000" << "" << "Debe ser mayor o igual a 0";
    }
    void theFormRulesKeepTheDialogOpen() {
        QFETCH(QString, nombre);
        QFETCH(QString, weight);
        QFETCH(QString, nombreError);
        QFETCH(QString, weightError);
        Fixture f;
        storeTraits({60});
        RasgosEvaluacionTabView* view = open(f);
        RasgoDialog* dialog = view->showAddDialog(kIngles);
        fill(dialog, nombre, weight);
        // The confirm button is clicked rather than calling submit(), so the button's path runs
        // the same checks.
        click(dialog->confirmButton());
        settle();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->nombreField()->errorText(), nombreError);
        QCOMPARE(dialog->porcentajeField()->errorText(), weightError);
        // Still only the original trait, so a rejected form writes nothing.
        QCOMPARE(storedIngles().size(), 1);
    }

    // A single trait at 100 leaves the field complete without a warning. Confirming its removal
    // drops the sum to 0 and brings the warning back.
    void removingTheOnlyTraitOfACompleteField() {
        Fixture f;
        storeTraits({100});
        RasgosEvaluacionTabView* view = open(f);
        QVERIFY(!warned(view, kIngles));
        ConfirmDialog* dialog = view->confirmDelete(storedIngles().first());
        QCOMPARE(dialog->text(), QStringLiteral("¿Deseas remover \"Rasgo 100\" (100%)? Esta acción no sumará estos "
                                                "puntos de inmediato hasta que agregues uno nuevo."));
        click(dialog->confirmButton());
        settle();
        QVERIFY(warned(view, kIngles));
        QCOMPARE(pillText(view, kIngles), QStringLiteral("Σ 0 / 100 %"));
        QVERIFY(storedIngles().isEmpty());
    }

    // breakWrites() makes saving fail. The dialog stays open and the error bar is hosted in the
    // dialog's own window, not the view's. The pill still shows 60.
    void aFailedAddKeepsTheDialogOpen() {
        Fixture f;
        storeTraits({60});
        RasgosEvaluacionTabView* view = open(f);
        RasgoDialog* dialog = view->showAddDialog(kIngles);
        fill(dialog, QStringLiteral("Oral"), QStringLiteral("40"));
        f.breakWrites();
        dialog->submit();
        settle();
        QVERIFY(dialog->isVisible());
        QCOMPARE(barText(dialog), QStringLiteral("No se pudo guardar el rasgo."));
        QCOMPARE(MessageBarHost::of(dialog)->currentBar()->window(), dialog);
        QCOMPARE(pillText(view, kIngles), QStringLiteral("Σ 60 / 100 %"));
    }

    // A failed edit keeps the dialog open with the typed name and shows no bar inside the dialog.
    void aFailedEditKeepsTheDialogOpen() {
        Fixture f;
        storeTraits({60});
        RasgosEvaluacionTabView* view = open(f);
        RasgoDialog* dialog = view->showEditDialog(storedIngles().first());
        fill(dialog, QStringLiteral("Oral"), QStringLiteral("40"));
        f.breakWrites();
        dialog->submit();
        settle();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->nombreField()->text(), QStringLiteral("Oral"));
        QVERIFY(barText(dialog).isEmpty());
    }

    // Another group's traits are loaded into the shared store first. This group's key then gets
    // unparseable text. The view must report the failure, stop loading, and leave every card empty
    // at Σ 0 with its add button disabled, so nothing of otro-grupo shows through.
    void aFailedLoadShowsNoOtherGroupsTraits() {
        Fixture f;
        storeTraits({60, 50}, QStringLiteral("otro-grupo"));
        AppStores::current().rasgos().loadRasgos(QStringLiteral("otro-grupo"));
        // The storage key is "rasgos_evaluacion_" followed by the group id.
        f.store(QStringLiteral("rasgos_evaluacion_") + kGrupo, QStringLiteral("{no es json"));
        RasgosEvaluacionTabView* view = open(f);
        QVERIFY(view->loadFailed());
        QVERIFY(!view->isLoading());
        QCOMPARE(barText(view), QStringLiteral("No se pudieron cargar los rasgos."));
        for (const QString& campo : camposFormativos()) {
            QWidget* card = view->campoCard(campo);
            QVERIFY(child(card, QStringLiteral("sinRasgos")));
            QCOMPARE(pillText(view, campo), QStringLiteral("Σ 0 / 100 %"));
            QVERIFY(!child<QPushButton>(card, QStringLiteral("anadirRasgo"))->isEnabled());
        }
    }
};

QTEST_MAIN(TestRasgosView)
#include "tst_rasgos_evaluacion_tab_view.moc"
