// The schools screen and its forms under the offscreen platform, through
// the real stores and repositories over a temporary preference store.

#include "pages/centros/records_test_support.h"

#include "pages/centros/centros_trabajo_page.h"
#include "pages/centros/escuela_detalle_page.h"
#include "pages/centros/grupo_detalle_page.h"
#include "pages/centros/record_forms.h"
#include "providers/alumno_provider.h"
#include "providers/centro_trabajo_provider.h"
#include "providers/grupo_provider.h"
#include "widgets/app_bar.h"
#include "widgets/busy_button.h"
#include "widgets/confirm_dialog.h"
#include "widgets/outlined_dropdown.h"
#include "widgets/outlined_text_area.h"
#include "widgets/outlined_text_field.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

using namespace rectest;

namespace {

// Each test opens the screen this way, on the fixture's navigator, and waits on settle() before
// handing the page back, so callers can read its rows straight away.
CentrosTrabajoPage* openPage(Fixture& f) {
    auto* page = new CentrosTrabajoPage;
    f.navigator->push(page);
    settle();
    return page;
}

QStringList names(const QList<QWidget*>& cards, const QString& labelName) {
    QStringList result;
    for (QWidget* card : cards)
        if (auto* l = card->findChild<QLabel*>(labelName))
            result.append(l->text());
    return result;
}

void type(OutlinedField* field, const QString& text) {
    auto* t = qobject_cast<OutlinedTextField*>(field);
    QVERIFY(t);
    // Select all, then Delete, clears what the field already held, so the text typed next replaces
    // it instead of adding to it.
    t->lineEdit()->selectAll();
    QTest::keyClick(t->lineEdit(), Qt::Key_Delete);
    // Key by key, as typed (QTest::keyClicks takes Latin-1 only).
    for (const QChar ch : text) {
        // A press alone makes QLineEdit insert the event's text, so no release is sent.
        // Key_unknown with the character as text lets "º" or "Á" through.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(t->lineEdit(), &press);
    }
}

// Returns null for a null dialog, otherwise the first RecordFormPage inside it.
RecordFormPage* formIn(QDialog* dialog) {
    return dialog ? dialog->findChild<RecordFormPage*>() : nullptr;
}

// Clicks the form's own save button and settles, so validation, the write and any closing of the
// dialog have run before the test checks them.
void save(RecordFormPage* form) {
    click(form->saveButton());
    settle();
}

// Reads straight from the repository, not from the store, so checks see what was written and not
// what the screen holds.
QList<Alumno> storedAlumnos(const Grupo& grupo) {
    return LocalAlumnoRepository().getAlumnos(grupo.id);
}

} // namespace

class TestCentrosPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The app's look is installed once, before the first test slot runs.
    void initTestCase() { installLook(); }

    void selectionMovesBetweenThePanels() {
        Fixture f;
        const CentroTrabajo uno = addCentro(QStringLiteral("Escuela Uno"), QStringLiteral("23DTV0001K"));
        const CentroTrabajo dos = addCentro(QStringLiteral("Escuela Dos"));
        addGrupo(uno, QStringLiteral("1º"), QStringLiteral("A"));
        const Grupo dosB = addGrupo(dos, QStringLiteral("2º"), QStringLiteral("B"));
        CentrosTrabajoPage* page = openPage(f);
        // With no school selected, the right side shows the prompt panel.
        QCOMPARE(page->rightPanel()->objectName(), QStringLiteral("centrosPrompt"));
        // A school's row shows its clave, or "Sin clave registrada" when it has none. The rows are
        // expected in the order the schools were added.
        QCOMPARE(names(page->centroRows(), QStringLiteral("centroClave")),
                 QStringList({QStringLiteral("23DTV0001K"), QStringLiteral("Sin clave registrada")}));

        click(page->centroRows().at(0));
        settle();
        QVERIFY(page->escuelaPanel());
        QCOMPARE(page->escuelaPanel()->titleLabel()->text(), uno.nombre);
        // Only the one group of "Escuela Uno" is listed, not the group of the other school.
        QCOMPARE(names(page->escuelaPanel()->grupoCards(), QStringLiteral("grupoNombre")).size(), 1);

        click(page->centroRows().at(1));
        settle();
        QCOMPARE(page->escuelaPanel()->titleLabel()->text(), dos.nombre);
        QCOMPARE(names(page->escuelaPanel()->grupoCards(), QStringLiteral("grupoNombre")),
                 QStringList{dosB.nombreGenerado()});

        // Opening a group puts its panel on the first tab, which for a group with no students
        // shows the empty state and the enrol button.
        click(page->escuelaPanel()->grupoCards().at(0));
        settle();
        QVERIFY(page->grupoPanel());
        QCOMPARE(page->grupoPanel()->tabs()->currentIndex(), 0);
        QVERIFY(child(page->grupoPanel(), QStringLiteral("alumnosEmpty")));
        QVERIFY(child(page->grupoPanel(), QStringLiteral("inscribirAlumnoButton")));

        // "volverButton" goes back to the school panel, which still lists that school's single
        // group.
        click(child(page->grupoPanel(), QStringLiteral("volverButton")));
        settle();
        QVERIFY(page->escuelaPanel());
        QCOMPARE(page->escuelaPanel()->grupoCards().size(), 1);
    }

    void emptyStates() {
        Fixture f;
        CentrosTrabajoPage* page = openPage(f);
        // With no schools at all, the list shows its empty state.
        QVERIFY(child(page, QStringLiteral("centrosEmpty")));
        // The school is added after the page opened. Only the reload of the store on the next line
        // brings its row onto the page.
        const CentroTrabajo c = addCentro(QStringLiteral("Sin Grupos"));
        AppStores::current().centros().loadCentros();
        settle();
        click(page->centroRows().at(0));
        settle();
        // A school with no groups shows the empty state and the button to add one.
        QVERIFY(child(page->escuelaPanel(), QStringLiteral("gruposEmpty")));
        QVERIFY(child(page->escuelaPanel(), QStringLiteral("agregarGrupoButton")));
    }

    void countAndDeleteOfAStudent() {
        Fixture f;
        const CentroTrabajo c = addCentro(QStringLiteral("Escuela"));
        const Grupo g = addGrupo(c, QStringLiteral("1º"), QStringLiteral("A"));
        const Alumno a = addAlumno(g, QStringLiteral("Aké"), QStringLiteral("Ana"), QStringLiteral("Femenino"));
        const Alumno b = addAlumno(g, QStringLiteral("Balam"), QStringLiteral("Beto"));
        Alumno gone = addAlumno(g, QStringLiteral("Cab"), QStringLiteral("Caro"));
        LocalAlumnoRepository().deleteAlumno(gone.id);
        CentrosTrabajoPage* page = openPage(f);
        page->selectCentro(c);
        settle();
        page->selectGrupo(g);
        settle();
        GrupoDetallePage* panel = page->grupoPanel();
        QCOMPARE(panel->countLabel()->text(), QStringLiteral("Alumnos Matriculados (2)"));

        // "Cancelar" changes nothing.
        ConfirmDialog* dialog = panel->confirmDeleteAlumno(a);
        // "Cancelar" closes the dialog with both students still listed.
        click(dialog->cancelButton());
        settle();
        QCOMPARE(panel->alumnoCards().size(), 2);

        dialog = panel->confirmDeleteAlumno(a);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Revocar Alumno"));
        click(dialog->confirmButton());
        settle();
        QCOMPARE(names(panel->alumnoCards(), QStringLiteral("alumnoNombre")), QStringList{b.nombreCompleto()});
        QCOMPARE(panel->countLabel()->text(), QStringLiteral("Alumnos Matriculados (1)"));
        // The message bar is read on the page after the confirm, and the count label drops from 2
        // to 1.
        QCOMPARE(barText(page), QStringLiteral("Estudiante descartado"));
        // Revoking a student leaves its group in place.
        QCOMPARE(LocalGrupoRepository().getGrupos(c.id).size(), 1);
    }

    void deleteOfAGroupKeepsItsAttendance() {
        Fixture f;
        const CentroTrabajo c = addCentro(QStringLiteral("Escuela"));
        const Grupo g = addGrupo(c, QStringLiteral("1º"), QStringLiteral("A"));
        const Grupo otro = addGrupo(c, QStringLiteral("2º"), QStringLiteral("A"));
        const Alumno a = addAlumno(g, QStringLiteral("Aké"), QStringLiteral("Ana"));
        saveMarks({mark(g, a, QDate(2025, 3, 10), EstadoAsistencia::falta)});
        CentrosTrabajoPage* page = openPage(f);
        page->selectCentro(c);
        settle();
        // The confirm dialog is taken straight from confirmDeleteGrupo and confirmed without a
        // cancel first.
        click(page->escuelaPanel()->confirmDeleteGrupo(g)->confirmButton());
        settle();
        QCOMPARE(names(page->escuelaPanel()->grupoCards(), QStringLiteral("grupoNombre")),
                 QStringList{otro.nombreGenerado()});
        QCOMPARE(barText(page), QStringLiteral("Grupo eliminado"));
        // The group's students go with it, but its one attendance mark from 10 March stays stored.
        QVERIFY(LocalAlumnoRepository().getAlumnos(g.id).isEmpty());
        QCOMPARE(marksOf(g).size(), 1);
    }

    void cascadeDeleteOfASchool() {
        Fixture f;
        const CentroTrabajo c = addCentro(QStringLiteral("Escuela"));
        const CentroTrabajo keep = addCentro(QStringLiteral("Otra"));
        const Grupo g1 = addGrupo(c, QStringLiteral("1º"), QStringLiteral("A"));
        const Grupo g2 = addGrupo(c, QStringLiteral("2º"), QStringLiteral("A"));
        const Grupo g3 = addGrupo(keep, QStringLiteral("3º"), QStringLiteral("A"));
        addAlumno(g1, QStringLiteral("Aké"), QStringLiteral("Ana"));
        addAlumno(g2, QStringLiteral("Balam"), QStringLiteral("Beto"));
        addAlumno(g2, QStringLiteral("Cab"), QStringLiteral("Caro"));
        const Alumno kept = addAlumno(g3, QStringLiteral("Dzul"), QStringLiteral("Dani"));
        CentrosTrabajoPage* page = openPage(f);
        page->selectCentro(c);
        settle();
        // The group store holds another school's groups when the delete runs.
        AppStores::current().grupos().loadGrupos(keep.id);
        ConfirmDialog* dialog = page->escuelaPanel()->confirmDeleteCentro();
        // The confirm button's text warns that the school's groups and students go too.
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Eliminar Todo"));
        click(dialog->confirmButton());
        settle();
        // Once the selected school is gone, the right side falls back to the prompt and one row is
        // left.
        QCOMPARE(page->rightPanel()->objectName(), QStringLiteral("centrosPrompt"));
        QCOMPARE(page->centroRows().size(), 1);
        QCOMPARE(barText(page), QStringLiteral("Escuela eliminada exitosamente"));
        // The delete reaches every group of c and the students of both groups, three students in
        // all. The other school's group and its student "Dani" stay.
        QVERIFY(LocalGrupoRepository().getGrupos(c.id).isEmpty());
        QVERIFY(LocalAlumnoRepository().getAlumnos(g1.id).isEmpty());
        QVERIFY(LocalAlumnoRepository().getAlumnos(g2.id).isEmpty());
        QCOMPARE(LocalGrupoRepository().getGrupos(keep.id).size(), 1);
        QCOMPARE(LocalAlumnoRepository().getAlumnos(g3.id).first().id, kept.id);
    }

    void failedCascadeKeepsTheSelection() {
        Fixture f;
        const CentroTrabajo c = addCentro(QStringLiteral("Escuela"));
        addGrupo(c, QStringLiteral("1º"), QStringLiteral("A"));
        CentrosTrabajoPage* page = openPage(f);
        page->selectCentro(c);
        settle();
        // Writes fail from here on, so the cascade delete cannot complete.
        f.breakWrites();
        click(page->escuelaPanel()->confirmDeleteCentro()->confirmButton());
        settle();
        // After the failure, the school panel and the selected school stay, and the bar shows the
        // error.
        QVERIFY(page->escuelaPanel());
        QCOMPARE(page->selectedCentro()->id, c.id);
        QCOMPARE(barText(page), QStringLiteral("No se pudo eliminar la escuela."));
    }

    void panelsListOnlyTheirOwnRecords() {
        Fixture f;
        const CentroTrabajo c = addCentro(QStringLiteral("Escuela"));
        const CentroTrabajo otra = addCentro(QStringLiteral("Otra"));
        const Grupo g = addGrupo(c, QStringLiteral("1º"), QStringLiteral("A"));
        const Grupo h = addGrupo(otra, QStringLiteral("1º"), QStringLiteral("B"));
        addAlumno(g, QStringLiteral("Aké"), QStringLiteral("Ana"));
        addAlumno(h, QStringLiteral("Balam"), QStringLiteral("Beto"));
        CentrosTrabajoPage* page = openPage(f);
        page->selectCentro(c);
        settle();
        // The group store is loaded with the other school's group only. The panel of c must not
        // list it, so it shows its empty state, though c has group g stored.
        AppStores::current().grupos().loadGrupos(otra.id);
        QVERIFY(child(page->escuelaPanel(), QStringLiteral("gruposEmpty")));
        page->selectGrupo(g);
        settle();
        // In the same way, the student store is loaded with h's student. The panel of g lists none
        // of them and shows its empty state.
        AppStores::current().alumnos().loadAlumnos(h.id);
        QVERIFY(child(page->grupoPanel(), QStringLiteral("alumnosEmpty")));
    }

    // A second "Ajustes" starts from what the first one saved.
    void secondAjustesStartsFromTheSavedSchool() {
        Fixture f;
        const CentroTrabajo c = addCentro(QStringLiteral("Escuela Vieja"), QStringLiteral("CLAVE1"));
        CentrosTrabajoPage* page = openPage(f);
        page->selectCentro(c);
        settle();
        // openAjustes returns the dialog, and the form inside it edits the selected school.
        RecordFormPage* form = formIn(page->escuelaPanel()->openAjustes());
        QCOMPARE(form->appBar()->title(), QStringLiteral("Editar Escuela"));
        type(form->field(QStringLiteral("nombre")), QStringLiteral("Escuela Nueva"));
        save(form);
        QCOMPARE(barText(page), QStringLiteral("Escuela actualizada"));
        // The panel's title follows the saved name without reopening the school.
        QCOMPARE(page->escuelaPanel()->titleLabel()->text(), QStringLiteral("Escuela Nueva"));
        // The reopened form is filled from the saved school, so it shows "Escuela Nueva" and not
        // "Escuela Vieja".
        form = formIn(page->escuelaPanel()->openAjustes());
        QCOMPARE(qobject_cast<OutlinedTextField*>(form->field(QStringLiteral("nombre")))->text(),
                 QStringLiteral("Escuela Nueva"));
        type(form->field(QStringLiteral("clave")), QStringLiteral("CLAVE2"));
        save(form);
        const CentroTrabajo stored = LocalCentroTrabajoRepository().getCentros().first();
        QCOMPARE(stored.nombre, QStringLiteral("Escuela Nueva"));
        QCOMPARE(stored.clave, std::optional<QString>(QStringLiteral("CLAVE2")));
        // Both edits land on the same record: the name from the first save, the clave from the
        // second, and the id unchanged.
        QCOMPARE(stored.id, c.id);
    }

    void schoolFormValidatesAndAdds() {
        Fixture f;
        CentrosTrabajoPage* page = openPage(f);
        QDialog* dialog = page->openAddCentro();
        // The add dialog opens at a fixed 500×600.
        QCOMPARE(dialog->size(), QSize(500, 600));
        RecordFormPage* form = formIn(dialog);
        QCOMPARE(form->appBar()->title(), QStringLiteral("Agregar Escuela"));
        // "Ab", two characters, is too short. The 16-character clave is one over the limit of 15.
        type(form->field(QStringLiteral("nombre")), QStringLiteral("Ab"));
        type(form->field(QStringLiteral("clave")), QStringLiteral("1234567890123456"));
        save(form);
        QCOMPARE(form->field(QStringLiteral("nombre"))->errorText(), QStringLiteral("El nombre debe ser más largo"));
        QCOMPARE(form->field(QStringLiteral("clave"))->errorText(),
                 QStringLiteral("La clave no puede exceder 15 caracteres"));
        // With errors, the dialog stays open and nothing is stored.
        QVERIFY(dialog->isVisible());
        type(form->field(QStringLiteral("nombre")), QStringLiteral(" Ab"));
        type(form->field(QStringLiteral("clave")), QString()); // typed, then emptied
        save(form);
        QCOMPARE(barText(page), QStringLiteral("Escuela registrada correctamente"));
        const QList<CentroTrabajo> stored = LocalCentroTrabajoRepository().getCentros();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().nombre, QStringLiteral(" Ab"));
        // A clave that was typed and then emptied is stored as an empty string, not as absent. The
        // sector, never touched, stays absent.
        QCOMPARE(stored.first().clave, std::optional<QString>(QString()));
        QCOMPARE(stored.first().sector, std::optional<QString>());
        // An empty clave still shows as "Sin clave registrada" in the list.
        QCOMPARE(names(page->centroRows(), QStringLiteral("centroClave")),
                 QStringList{QStringLiteral("Sin clave registrada")});
    }

    void editingTheDemoGroupKeepsItsGrade() {
        Fixture f;
        const CentroTrabajo c = addCentro(QStringLiteral("Escuela"));
        const Grupo demo = addGrupo(c, QStringLiteral("1º"), QStringLiteral("A"));
        CentrosTrabajoPage* page = openPage(f);
        page->selectCentro(c);
        settle();
        RecordFormPage* form = formIn(page->escuelaPanel()->openEditGrupo(demo));
        auto* grado = qobject_cast<OutlinedDropdown*>(form->field(QStringLiteral("grado")));
        // The grade dropdown starts with no selection for this group, yet saving keeps its stored
        // grade "1º".
        QCOMPARE(grado->currentIndex(), -1);
        // The letter " c " is trimmed and stored upper-case, as "C".
        type(form->field(QStringLiteral("grupoLetra")), QStringLiteral(" c "));
        save(form);
        QCOMPARE(barText(page), QStringLiteral("Grupo actualizado"));
        const Grupo stored = LocalGrupoRepository().getGrupos(c.id).first();
        QCOMPARE(stored.id, demo.id);
        QCOMPARE(stored.grado, QStringLiteral("1º"));
        QCOMPARE(stored.grupoLetra, QStringLiteral("C"));
    }

    void groupFormNeedsGradeAndYear() {
        Fixture f;
        const CentroTrabajo c = addCentro(QStringLiteral("Escuela"));
        CentrosTrabajoPage* page = openPage(f);
        page->selectCentro(c);
        settle();
        RecordFormPage* form = formIn(page->escuelaPanel()->openAddGrupo());
        // Only the letter is filled in. Grade and school year both report errors, and no group is
        // stored.
        type(form->field(QStringLiteral("grupoLetra")), QStringLiteral("A"));
        save(form);
        QCOMPARE(form->field(QStringLiteral("grado"))->errorText(), QStringLiteral("Selecciona un grado"));
        QCOMPARE(form->field(QStringLiteral("cicloEscolar"))->errorText(), QStringLiteral("Selecciona un ciclo"));
        QVERIFY(LocalGrupoRepository().getGrupos(c.id).isEmpty());
    }

    void editingAStudentKeepsTheCurp() {
        Fixture f;
        const CentroTrabajo c = addCentro(QStringLiteral("Escuela"));
        const Grupo g = addGrupo(c, QStringLiteral("1º"), QStringLiteral("A"));
        // The student is built with a CURP and an age of 12 and without a maternal surname. The
        // form's edit must carry all three through unchanged.
        Alumno a(newId(), g.id, QStringLiteral("Pech"), std::nullopt, QStringLiteral("Luis"),
                 QStringLiteral("Masculino"), std::nullopt, 12, std::nullopt, QStringLiteral("PEEL100101HQRCKS09"));
        LocalAlumnoRepository().addAlumno(a);
        CentrosTrabajoPage* page = openPage(f);
        page->selectCentro(c);
        settle();
        page->selectGrupo(g);
        settle();
        RecordFormPage* form = formIn(page->grupoPanel()->openEditAlumno(a));
        // The names are stored trimmed, as "Luis Ángel".
        type(form->field(QStringLiteral("nombres")), QStringLiteral(" Luis Ángel "));
        save(form);
        QCOMPARE(barText(page), QStringLiteral("Alumno actualizado"));
        const Alumno stored = storedAlumnos(g).first();
        QCOMPARE(stored.id, a.id);
        QCOMPARE(stored.nombres, QStringLiteral("Luis Ángel"));
        // The CURP is not a field this edit changes, yet it comes through the save intact, as do
        // the age and the absent maternal surname.
        QCOMPARE(stored.curp, a.curp);
        QCOMPARE(stored.edad, std::optional<int>(12));
        QCOMPARE(stored.apellidoMaterno, std::optional<QString>());
    }

    // The notes take two lines and more: a note over several lines is
    // stored whole (trimmed at its ends only), the field two lines tall.
    void notesKeepTheirLines() {
        Fixture f;
        const CentroTrabajo c = addCentro(QStringLiteral("Escuela"));
        const Grupo g = addGrupo(c, QStringLiteral("1º"), QStringLiteral("A"));
        const Alumno a = addAlumno(g, QStringLiteral("Pech"), QStringLiteral("Luis"));
        CentrosTrabajoPage* page = openPage(f);
        page->selectCentro(c);
        settle();
        page->selectGrupo(g);
        settle();
        RecordFormPage* form = formIn(page->grupoPanel()->openEditAlumno(a));
        auto* notas = qobject_cast<OutlinedTextArea*>(form->field(QStringLiteral("observaciones")));
        QVERIFY(notas);
        // The notes field must be at least two lines of its font tall, and less than three.
        const int line = QFontMetrics(notas->textEdit()->font()).lineSpacing();
        QVERIFY(notas->textEdit()->height() >= 2 * line);
        QVERIFY(notas->textEdit()->height() < 3 * line);
        // QTest::keyClicks is enough here because the text is plain ASCII. Return starts a new
        // line in the notes.
        QTest::keyClicks(notas->textEdit(), QStringLiteral("Usa lentes"));
        QTest::keyClick(notas->textEdit(), Qt::Key_Return);
        QTest::keyClicks(notas->textEdit(), QStringLiteral("Se sienta adelante"));
        QTest::keyClick(notas->textEdit(), Qt::Key_Return);
        QTest::keyClicks(notas->textEdit(), QStringLiteral("Alergia al polen "));
        save(form);
        QCOMPARE(barText(page), QStringLiteral("Alumno actualizado"));
        // The inner line breaks are kept. Only the trailing space of the last line is trimmed.
        QCOMPARE(storedAlumnos(g).first().observaciones,
                 std::optional<QString>(QStringLiteral("Usa lentes\nSe sienta adelante\nAlergia al polen")));
    }

    void aDoubleClickAddsOnce() {
        Fixture f;
        const CentroTrabajo c = addCentro(QStringLiteral("Escuela"));
        const Grupo g = addGrupo(c, QStringLiteral("1º"), QStringLiteral("A"));
        CentrosTrabajoPage* page = openPage(f);
        page->selectCentro(c);
        settle();
        page->selectGrupo(g);
        settle();
        RecordFormPage* form = formIn(page->grupoPanel()->openAddAlumno());
        type(form->field(QStringLiteral("nombres")), QStringLiteral("Ana"));
        type(form->field(QStringLiteral("apellidoPaterno")), QStringLiteral("Aké"));
        qobject_cast<OutlinedDropdown*>(form->field(QStringLiteral("genero")))->setValue(QStringLiteral("Femenino"));
        // The write blocks the event loop: the busy button is on the screen
        // before it, and a second press that reaches the form meanwhile
        // (the store notifies from inside the write) adds nothing.
        QVERIFY(QTest::qWaitForWindowExposed(form->window()));
        // The button sits below the two-line notes: in view, as when pressed.
        form->findChild<QScrollArea*>()->ensureWidgetVisible(form->saveButton());
        settle();
        // Counts the paint events of the save button from here on.
        screentest::PaintCounter paints(form->saveButton());
        // -1 means the store has not notified yet. The handler acts on its first call only, so its
        // own second save cannot recurse through it.
        int paintsAtWrite = -1;
        bool busyAtWrite = false;
        bool enabledAtWrite = true;
        // Runs inside the write, when the student store emits changed. It records how often the
        // button was painted and whether it was busy and disabled at that moment, then presses
        // save a second time. The form is the context object, so the connection ends with the
        // form.
        connect(&AppStores::current().alumnos(), &AlumnoProvider::changed, form, [&] {
            if (paintsAtWrite >= 0)
                return;
            paintsAtWrite = paints.count();
            busyAtWrite = form->saveButton()->isBusy();
            enabledAtWrite = form->saveButton()->isEnabled();
            form->guardar();
        });
        // The first save. The checks after it use what the handler recorded during the write.
        form->guardar();
        QVERIFY2(paintsAtWrite >= 1, "the busy button was not painted before the write");
        QVERIFY(busyAtWrite);
        QVERIFY(!enabledAtWrite);
        settle();
        // Two presses, one stored student, one card.
        QCOMPARE(storedAlumnos(g).size(), 1);
        QCOMPARE(barText(page), QStringLiteral("Alumno matriculado correctamente"));
        QCOMPARE(page->grupoPanel()->alumnoCards().size(), 1);
    }

    void aFailedSaveKeepsTheDialogOpen() {
        Fixture f;
        const CentroTrabajo c = addCentro(QStringLiteral("Escuela"));
        CentrosTrabajoPage* page = openPage(f);
        QDialog* dialog = page->openAddCentro();
        RecordFormPage* form = formIn(dialog);
        type(form->field(QStringLiteral("nombre")), QStringLiteral("Escuela Dos"));
        // Writes fail from here on, so the save on the next line cannot store the school.
        f.breakWrites();
        save(form);
        QVERIFY(dialog->isVisible());
        // After the failure, the form is no longer saving, the button can be pressed again, and
        // the typed name is kept for a retry.
        QVERIFY(!form->isSaving());
        QVERIFY(form->saveButton()->isEnabled());
        QCOMPARE(qobject_cast<OutlinedTextField*>(form->field(QStringLiteral("nombre")))->text(),
                 QStringLiteral("Escuela Dos"));
        QCOMPARE(barText(dialog), QStringLiteral("No se pudo guardar."));
        // The error bar shows inside the dialog's own window, not on the page behind it.
        QCOMPARE(MessageBarHost::of(form)->currentBar()->window(), dialog);
    }
};

// Runs each private slot in declaration order, with initTestCase first.
QTEST_MAIN(TestCentrosPage)
#include "tst_centros_page.moc"
