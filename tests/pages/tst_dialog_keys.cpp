// Enter and Escape in every dialog of the app, as a teacher types in it:
// Enter in a field runs the dialog's main action with its checks, makes a
// new line inside a multi-line field and answers nothing in a question
// before a delete; Enter on a focused button presses that button ("Cancelar"
// and × close without storing), except in such a question; Escape closes the
// dialog and stores nothing. A dialog opens with focus on its first field,
// else on its main button, and a question on its safe answer.
#include "fixtures/screen_support.h"
#include "fixtures/ui_fixture.h"
#include "fixtures/waits.h"

#include "models/asistencia.h"
#include "pages/ajustes/storage_dialog.h"
#include "pages/ajustes/trimestre_dates_dialog.h"
#include "pages/centros/record_forms.h"
#include "pages/dashboard/quick_roll_call_dialog.h"
#include "pages/dashboard/suspend_dialog.h"
#include "pages/exportacion/export_registro_modal.h"
#include "pages/rasgos/rasgos_evaluacion_tab_view.h"
#include "pages/trimestre/actividad_dialogs.h"
#include "pages/trimestre/calificacion_dialog.h"
#include "pages/trimestre/trimestre_rasgo_dialog.h"
#include "providers/alumno_provider.h"
#include "providers/centro_trabajo_provider.h"
#include "providers/rasgo_evaluacion_provider.h"
#include "widgets/busy_button.h"
#include "widgets/confirm_dialog.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/icon_button.h"
#include "widgets/outlined_dropdown.h"
#include "widgets/outlined_text_area.h"
#include "widgets/outlined_text_field.h"
#include "widgets/unsent_changes_dialog.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace {

using namespace screentest;

// What Enter does in a dialog.
enum class OnEnter {
    // Each value picks one branch of enterRunsTheMainAction; only nothing also changes
    // enterOnAFocusedButton, where a dialog so marked must give no click at all and stay open.
    primary,  // the main button is pressed (its checks run)
    newLine,  // the multi-line field takes it
    nothing,  // a question before a delete: no button is pressed
    // Only the date-range picker uses this: after Enter the test ends the range with arrow keys
    // and Space, then reaches the main button with Tab and presses Enter there.
    picksDay, // a calendar of a range: the focused day is picked, as by a click
};

// One dialog of the app, opened over a window holding the stores.
struct Opened {
    // Held as QPointer so that, once a dialog deleted on close is gone, the checks after Escape or
    // Cancel read null instead of a dangling pointer.
    QPointer<QDialog> dialog;
    // The button whose clicked signal counts as the main action; enterOnAFocusedButton compares it
    // by identity with the focused button.
    QPointer<QAbstractButton> primary;
    // Where the teacher types; none for a dialog without a text field.
    QPointer<QWidget> input;
    // Where the focus is when the dialog opens.
    QPointer<QWidget> opensOn;
    // After Enter: the main action got where it should (a record stored,
    // a signal given) or its check's message shows. Empty: pressing the
    // main button is all there is to see.
    std::function<bool()> reached;
    // What the dialog would store, counted; unchanged by Escape.
    std::function<int()> stored = [] { return 0; };
    // Keeps what the dialog needs while it is open (the screen it belongs
    // to, a folder).
    std::shared_ptr<void> keep;
};

// Covers the common case: focus is expected on the text field when there is one, else on the main
// button. Cases that open elsewhere overwrite opensOn after the call, and reached stays empty
// unless set.
Opened make(QDialog* dialog, QAbstractButton* primary, QWidget* input = nullptr) {
    Opened o;
    o.dialog = dialog;
    o.primary = primary;
    o.input = input;
    o.opensOn = input ? input : static_cast<QWidget*>(primary);
    return o;
}

// The school, group and student a case may open its dialog over, made fresh for each test row by
// someRecords.
struct Records {
    CentroTrabajo centro;
    Grupo grupo;
    Alumno alumno;
};

// One school, a group in it and one student in that group; the group feeds the student, roll call,
// export and traits cases, and the school feeds the group form.
Records someRecords() {
    Records r;
    r.centro = addCentro(QStringLiteral("Telesecundaria Benito Juárez"));
    r.grupo = addGrupo(r.centro, QStringLiteral("Primer grado"), QStringLiteral("A"));
    r.alumno = addAlumno(r.grupo, QStringLiteral("López"), QStringLiteral("Ana"), QStringLiteral("Femenino"));
    return r;
}

// Counts stored schools with exactly this name, so two saves from one Enter would give 2 and fail
// the == 1 check in reached.
int centrosNamed(const QString& nombre) {
    int n = 0;
    for (const CentroTrabajo& c : AppStores::current().centros().centros())
        n += c.nombre == nombre;
    return n;
}

// Matches on the given names only, which is the one field the student cases type into.
int alumnosNamed(const QString& nombres) {
    int n = 0;
    for (const Alumno& a : AppStores::current().alumnos().alumnos())
        n += a.nombres == nombres;
    return n;
}

// Traits with deletedAt set do not count, so a removed trait drops out of the count even if
// allRasgos still lists it.
int rasgosNamed(const QString& nombre) {
    int n = 0;
    for (const RasgoEvaluacion& r : AppStores::current().rasgos().allRasgos())
        n += r.nombre == nombre && !r.deletedAt;
    return n;
}

// The inner widget named outlinedEditor is what takes focus and keys, not the field wrapper; a
// missing field gives null, which later fails the focus or input checks.
QWidget* editorOf(RecordFormPage* form, const QString& name) {
    QWidget* field = form->field(name);
    return field ? field->findChild<QWidget*>(QStringLiteral("outlinedEditor")) : nullptr;
}

// typedInto and first can differ: the student form is typed into nombres but is expected to open
// on matricula, and the group form opens on grado.
Opened recordForm(QWidget* window, RecordFormPage* form, const QString& typedInto, const QString& first) {
    Opened o;
    o.dialog = openRecordForm(window, form);
    o.primary = form->saveButton();
    o.input = editorOf(form, typedInto);
    o.opensOn = editorOf(form, first);
    return o;
}

// The traits matrix of the group, loaded, with its dialogs opened from it.
std::shared_ptr<RasgosEvaluacionTabView> traitsMatrix(QWidget* window, const Grupo& grupo) {
    // Shared so an Opened can hold the view through keep while its dialogs are open; settle lets
    // the view load before a dialog is asked of it.
    auto view = std::make_shared<RasgosEvaluacionTabView>(grupo.id, window);
    view->show();
    settle();
    return view;
}

// Both the add and the edit dialog open on the name field, which is also where the text is typed.
Opened rasgoDialog(RasgoDialog* dialog, std::shared_ptr<RasgosEvaluacionTabView> view) {
    Opened o;
    o.dialog = dialog;
    o.primary = dialog->confirmButton();
    o.input = dialog->nombreField()->lineEdit();
    o.opensOn = o.input;
    o.keep = std::move(view);
    return o;
}

// A dialog whose opener does the work on a signal: reached when it came,
// once.
template <typename Sender, typename Signal> void reachedBy(Opened& o, Sender* sender, Signal signal) {
    // The spy counts from now, before any key is sent, and lives in a shared_ptr so copies of
    // reached keep it alive. Exactly one emission is needed, so a dialog that fires its signal
    // twice fails.
    auto spy = std::make_shared<QSignalSpy>(sender, signal);
    o.reached = [spy] { return spy->count() == 1; };
}

// Asks the sign-out question and keeps the answer.
QCoro::Task<void> ask(QWidget* context, std::shared_ptr<std::optional<bool>> answer) {
    // The caller looks for the question's box right after starting this task, so the box has to be
    // shown before the task first suspends; answer stays empty until the question is answered.
    auto question = askDiscardUnsentChanges(context);
    *answer = co_await std::move(question);
}

using Opener = std::function<Opened(QWidget* window, const Records& r)>;

// One test row: how to open the dialog, what to type into its input (empty for nothing), and what
// Enter should then do.
struct Case {
    Opener open;
    QString text;
    OnEnter onEnter;
};

// Filled once into a function-local static and returned as is after that; the openers themselves
// run only when a row calls them, so every dialog is made over that row's own UiFixture and
// records.
QHash<QString, Case>& cases() {
    static QHash<QString, Case> all;
    if (!all.isEmpty())
        return all;
    // Enter in the name field has to store exactly one school with the typed name.
    all.insert(QStringLiteral("school form saves"),
               {[](QWidget* w, const Records&) {
                    Opened o = recordForm(w, new AddCentroTrabajoPage, QStringLiteral("nombre"),
                                          QStringLiteral("nombre"));
                    o.reached = [] { return centrosNamed(QStringLiteral("Escuela del Valle")) == 1; };
                    o.stored = [] { return centrosNamed(QStringLiteral("Escuela del Valle")); };
                    return o;
                },
                QStringLiteral("Escuela del Valle"), OnEnter::primary});
    // A two-letter name: Enter presses the main button, but its check must keep the dialog open
    // with the error under the name and store no school called ab.
    all.insert(QStringLiteral("school form, a name too short"),
               {[](QWidget* w, const Records&) {
                    auto* form = new AddCentroTrabajoPage;
                    Opened o = recordForm(w, form, QStringLiteral("nombre"), QStringLiteral("nombre"));
                    // Captured as QPointers so reached returns false instead of reading a form or
                    // dialog already deleted.
                    o.reached = [form = QPointer<RecordFormPage>(form), dialog = o.dialog] {
                        return form && dialog && dialog->isVisible() &&
                               form->field(QStringLiteral("nombre"))->errorText() ==
                                   QStringLiteral("El nombre debe ser más largo") &&
                               centrosNamed(QStringLiteral("ab")) == 0;
                    };
                    o.stored = [] { return centrosNamed(QStringLiteral("ab")); };
                    return o;
                },
                QStringLiteral("ab"), OnEnter::primary});
    // The letter is typed while no grade is chosen, so the save is refused with the grade's error;
    // focus opens on grado, the form's first field.
    all.insert(QStringLiteral("group form, no grade chosen"),
               {[](QWidget* w, const Records& r) {
                    auto* form = new AddGrupoPage(r.centro.id);
                    Opened o = recordForm(w, form, QStringLiteral("grupoLetra"), QStringLiteral("grado"));
                    o.reached = [form = QPointer<RecordFormPage>(form), dialog = o.dialog] {
                        return form && dialog && dialog->isVisible() &&
                               form->field(QStringLiteral("grado"))->errorText() ==
                                   QStringLiteral("Selecciona un grado");
                    };
                    return o;
                },
                QStringLiteral("B"), OnEnter::primary});
    all.insert(QStringLiteral("student form saves"),
               {[](QWidget* w, const Records& r) {
                    // Surname and gender are filled beforehand so that, once the given name is
                    // typed, Enter passes the form's checks and saves.
                    auto* form = new AddAlumnoPage(r.grupo.id);
                    static_cast<OutlinedTextField*>(form->field(QStringLiteral("apellidoPaterno")))
                        ->setText(QStringLiteral("Ruiz"));
                    static_cast<OutlinedDropdown*>(form->field(QStringLiteral("genero")))
                        ->setValue(QStringLiteral("Femenino"));
                    Opened o = recordForm(w, form, QStringLiteral("nombres"), QStringLiteral("matricula"));
                    o.reached = [] { return alumnosNamed(QStringLiteral("Lupita")) == 1; };
                    o.stored = [] { return alumnosNamed(QStringLiteral("Lupita")); };
                    return o;
                },
                QStringLiteral("Lupita"), OnEnter::primary});
    all.insert(QStringLiteral("student form, Enter in the notes"),
               {[](QWidget* w, const Records& r) {
                    auto* form = new AddAlumnoPage(r.grupo.id);
                    Opened o =
                        recordForm(w, form, QStringLiteral("observaciones"), QStringLiteral("matricula"));
                    // Counts every student, so a save caused by the Enter in the notes would raise
                    // it and fail the comparison with before.
                    o.stored = [] { return int(AppStores::current().alumnos().alumnos().size()); };
                    return o;
                },
                QStringLiteral("Usa lentes"), OnEnter::newLine});
    all.insert(QStringLiteral("traits matrix, add"),
               {[](QWidget* w, const Records& r) {
                    auto view = traitsMatrix(w, r.grupo);
                    // The dialog is opened to add a trait under the field named Inglés; Enter
                    // after typing the name must store one trait of that name.
                    Opened o = rasgoDialog(view->showAddDialog(QStringLiteral("Inglés")), view);
                    o.reached = [] { return rasgosNamed(QStringLiteral("Proyecto final")) == 1; };
                    o.stored = [] { return rasgosNamed(QStringLiteral("Proyecto final")); };
                    return o;
                },
                QStringLiteral("Proyecto final"), OnEnter::primary});
    all.insert(QStringLiteral("traits matrix, add without a name"),
               {[](QWidget* w, const Records& r) {
                    auto view = traitsMatrix(w, r.grupo);
                    // Only spaces are typed, and the name check must answer with Requerido while
                    // the dialog stays open.
                    RasgoDialog* dialog = view->showAddDialog(QStringLiteral("Inglés"));
                    Opened o = rasgoDialog(dialog, view);
                    o.reached = [dialog = QPointer<RasgoDialog>(dialog)] {
                        return dialog && dialog->isVisible() &&
                               dialog->nombreField()->errorText() == QStringLiteral("Requerido");
                    };
                    return o;
                },
                QStringLiteral("   "), OnEnter::primary});
    all.insert(QStringLiteral("traits matrix, edit"),
               {[](QWidget* w, const Records& r) {
                    auto view = traitsMatrix(w, r.grupo);
                    // The first stored trait is the one edited; reached expects the typed text to
                    // end up after its current name.
                    const RasgoEvaluacion first = AppStores::current().rasgos().allRasgos().constFirst();
                    Opened o = rasgoDialog(view->showEditDialog(first), view);
                    const QString renamed = first.nombre + QStringLiteral(" final");
                    o.reached = [renamed] { return rasgosNamed(renamed) == 1; };
                    o.stored = [renamed] { return rasgosNamed(renamed); };
                    return o;
                },
                QStringLiteral(" final"), OnEnter::primary});
    all.insert(QStringLiteral("traits matrix, remove"),
               {[](QWidget* w, const Records& r) {
                    auto view = traitsMatrix(w, r.grupo);
                    const RasgoEvaluacion first = AppStores::current().rasgos().allRasgos().constFirst();
                    Opened o;
                    // The deletion question opens on its cancel button; stored counts the trait by
                    // name, so any Enter that confirmed the deletion would lower the count.
                    ConfirmDialog* dialog = view->confirmDelete(first);
                    o.dialog = dialog;
                    o.primary = dialog->confirmButton();
                    o.opensOn = dialog->findChild<QPushButton*>(QStringLiteral("confirmCancel"));
                    o.stored = [nombre = first.nombre] { return rasgosNamed(nombre); };
                    o.keep = view;
                    return o;
                },
                QString(), OnEnter::nothing});
    all.insert(QStringLiteral("trimester, new activity"),
               {[](QWidget* w, const Records&) {
                    // The opener does the saving on confirmar, so reached only asks that the
                    // signal came once.
                    auto* dialog = new NuevaActividadDialog(QStringLiteral("Lenguajes"), {},
                                                            QDateTime::currentDateTime(), w);
                    dialog->open();
                    Opened o = make(dialog, dialog->confirmButton(), dialog->nombreField()->lineEdit());
                    reachedBy(o, dialog, &FormDialog::confirmar);
                    return o;
                },
                QStringLiteral("Tarea 1"), OnEnter::primary});
    all.insert(QStringLiteral("trimester, a field without traits"),
               {[](QWidget* w, const Records&) {
                    // No text field here: focus opens on the configure button and Enter goes to
                    // the dialog itself.
                    auto* dialog = new SinRasgosDialog(QStringLiteral("Lenguajes"), w);
                    dialog->open();
                    Opened o = make(dialog, dialog->configurarButton());
                    reachedBy(o, dialog, &SinRasgosDialog::configurarRasgos);
                    return o;
                },
                QString(), OnEnter::primary});
    all.insert(QStringLiteral("trimester, rename an activity"),
               {[](QWidget* w, const Records&) {
                    auto* dialog = new RenombrarActividadDialog(QStringLiteral("Tarea"), w);
                    dialog->open();
                    Opened o = make(dialog, dialog->confirmButton(), dialog->nombreField()->lineEdit());
                    reachedBy(o, dialog, &FormDialog::confirmar);
                    return o;
                },
                QStringLiteral(" 2"), OnEnter::primary});
    all.insert(QStringLiteral("trimester, a grade (saved once)"),
               {[](QWidget* w, const Records&) {
                    // std::nullopt gives a student with no grade yet; confirmar must come exactly
                    // once for one Enter.
                    auto* dialog = new CalificacionDialog(QStringLiteral("Ana López"),
                                                          QStringLiteral("Tarea 1"), std::nullopt, w);
                    dialog->open();
                    Opened o = make(dialog, dialog->confirmButton(), dialog->calificacionField()->lineEdit());
                    reachedBy(o, dialog, &FormDialog::confirmar);
                    return o;
                },
                QStringLiteral("8.5"), OnEnter::primary});
    all.insert(QStringLiteral("trimester, new trait"),
               {[](QWidget* w, const Records&) {
                    auto* dialog = new TrimestreRasgoDialog(TrimestreRasgoDialog::Modo::nuevo,
                                                            QColor(Qt::darkBlue), {}, 0, w);
                    dialog->open();
                    Opened o = make(dialog, dialog->confirmButton(), dialog->nombreField()->lineEdit());
                    reachedBy(o, dialog, &FormDialog::confirmar);
                    return o;
                },
                QStringLiteral("Examen"), OnEnter::primary});
    all.insert(QStringLiteral("settings, trimester dates"),
               {[](QWidget* w, const Records&) {
                    const std::array<AjustesLogic::RangoFechas, 3> rangos{
                        AjustesLogic::RangoFechas{QDate(2025, 8, 28), QDate(2025, 11, 30)},
                        AjustesLogic::RangoFechas{QDate(2025, 12, 1), QDate(2026, 3, 13)},
                        AjustesLogic::RangoFechas{QDate(2026, 3, 16), QDate(2026, 7, 15)}};
                    // Three ranges for the three trimesters; with WA_DeleteOnClose the dialog is
                    // deleted after closing, which the QPointers in Opened turn into null.
                    auto* dialog = new TrimestreDatesDialog(rangos, w);
                    dialog->setAttribute(Qt::WA_DeleteOnClose);
                    dialog->open();
                    Opened o = make(dialog, dialog->saveButton());
                    reachedBy(o, dialog, &TrimestreDatesDialog::saveRequested);
                    return o;
                },
                QString(), OnEnter::primary});
    all.insert(QStringLiteral("settings, clearing local storage"),
               {[](QWidget* w, const Records&) {
                    auto* dialog = new StorageDialog(w);
                    dialog->setAttribute(Qt::WA_DeleteOnClose);
                    dialog->open();
                    // The main button here is the one that clears storage, so Enter must press
                    // nothing; stored keeps its default of 0.
                    Opened o = make(dialog, dialog->clearButton());
                    // Its first choice; never the button that deletes.
                    o.opensOn = dialog->findChild<QWidget*>(QStringLiteral("videoCacheBox"));
                    return o;
                },
                QString(), OnEnter::nothing});
    all.insert(QStringLiteral("dashboard, suspending a day"),
               {[](QWidget* w, const Records&) {
                    auto* dialog = new SuspendDialog(QDate(2025, 10, 6), w);
                    dialog->open();
                    Opened o = make(
                        dialog, dialog->findChild<QPushButton*>(QStringLiteral("guardarSuspensionButton")),
                        dialog->reasonField()->lineEdit());
                    // reached waits for suspender once after the reason is typed.
                    reachedBy(o, dialog, &SuspendDialog::suspender);
                    return o;
                },
                QStringLiteral("Lluvia intensa"), OnEnter::primary});
    all.insert(QStringLiteral("dashboard, quick roll call"),
               {[](QWidget* w, const Records& r) {
                    auto* dialog = new QuickRollCallDialog(r.grupo, QDate(2025, 10, 6), {r.alumno}, {}, w);
                    dialog->open();
                    Opened o =
                        make(dialog, dialog->findChild<QPushButton*>(QStringLiteral("guardarPaseButton")));
                    reachedBy(o, dialog, &QuickRollCallDialog::saved);
                    // Counts the group's attendance marks, so Escape or a non-main button must
                    // leave the number as it was.
                    o.stored = [g = r.grupo] { return int(marksOf(g).size()); };
                    return o;
                },
                QString(), OnEnter::primary});
    all.insert(QStringLiteral("export of the record"),
               {[](QWidget* w, const Records& r) {
                    auto* dialog = new ExportRegistroModal(r.grupo.id, r.grupo.nombreGenerado(), 1, w);
                    auto folder = std::make_shared<QTemporaryDir>();
                    // A folder is chosen beforehand so saving needs no folder prompt; the
                    // temporary directory lives in keep and is removed when the last holder lets
                    // it go.
                    dialog->chooseFolder(folder->path());
                    dialog->open();
                    Opened o =
                        make(dialog, dialog->findChild<QPushButton*>(QStringLiteral("guardarReporteButton")));
                    // The first section's box.
                    o.opensOn = dialog->findChild<QCheckBox*>(QStringLiteral("sectionCheck"));
                    o.keep = folder;
                    return o;
                },
                QString(), OnEnter::primary});
    all.insert(QStringLiteral("date picker"),
               {[](QWidget* w, const Records&) {
                    auto* dialog = SpanishDatePickerDialog::pick(w, QDate(1990, 1, 1), QDate(1940, 1, 1),
                                                                 QDate(2025, 6, 1), w, {});
                    Opened o = make(dialog, dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")));
                    // Focus is expected on the calendar's focus proxy, the widget that receives
                    // the key presses; reached waits for accepted once.
                    o.opensOn = dialog->findChild<QCalendarWidget*>()->focusProxy();
                    reachedBy(o, static_cast<QDialog*>(dialog), &QDialog::accepted);
                    return o;
                },
                QString(), OnEnter::primary});
    all.insert(QStringLiteral("date-range picker"),
               {[](QWidget* w, const Records&) {
                    // The callback writes the chosen range here; reached needs both ends valid,
                    // and stored becomes 1 as soon as a start is set.
                    auto chosen = std::make_shared<QPair<QDate, QDate>>();
                    auto* dialog = SpanishDateRangePickerDialog::pick(
                        w, QDate(2025, 10, 6), QDate(2025, 10, 17), QDate(2020, 1, 1), QDate(2100, 1, 1), w,
                        [chosen](const QDate& start, const QDate& end) {
                            *chosen = {start, end};
                        });
                    QCalendarWidget* calendar = dialog->calendar();
                    Opened o = make(dialog, dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")),
                                    calendar->focusProxy());
                    o.reached = [chosen] { return chosen->first.isValid() && chosen->second.isValid(); };
                    o.stored = [chosen] { return chosen->first.isValid() ? 1 : 0; };
                    o.keep = chosen;
                    return o;
                },
                QString(), OnEnter::picksDay});
    all.insert(QStringLiteral("signing out with changes not uploaded"),
               {[](QWidget* w, const Records&) {
                    auto answer = std::make_shared<std::optional<bool>>();
                    auto task = std::make_shared<QCoro::Task<void>>(ask(w, answer));
                    QMessageBox* box = nullptr;
                    // The question is a top-level message box, found among visible top-level
                    // widgets by its object name; if it did not show, box stays null and the first
                    // check of every test fails.
                    for (QWidget* top : QApplication::topLevelWidgets())
                        if (top->objectName() == QStringLiteral("unsentChangesDialog") && top->isVisible())
                            box = qobject_cast<QMessageBox*>(top);
                    Opened o;
                    o.dialog = box;
                    if (box)
                        for (QAbstractButton* b : box->buttons()) {
                            // Buttons are told apart by their texts: signOutAnyway is the main
                            // one, stay is where focus must open.
                            if (b->text() == UnsentChangesTexts::signOutAnyway)
                                o.primary = b;
                            if (b->text() == UnsentChangesTexts::stay)
                                o.opensOn = b;
                        }
                    // Escape answers "stay": nothing is discarded.
                    o.stored = [answer] { return answer->value_or(false) ? 1 : 0; };
                    // The task is held so the coroutine waiting for the answer lives as long as
                    // the Opened.
                    o.keep = task;
                    return o;
                },
                QString(), OnEnter::nothing});
    return all;
}

void rows() {
    QTest::addColumn<QString>("dialog");
    // Sorted because QHash keys come in no set order, and the rows need stable names and order.
    QStringList names = cases().keys();
    names.sort();
    for (const QString& name : std::as_const(names))
        QTest::newRow(qPrintable(name)) << name;
}

// Every push button of the dialog but the main one, each with its clicks.
std::vector<std::unique_ptr<QSignalSpy>> otherButtons(const Opened& o) {
    // Only push buttons are spied; each must show zero clicks after Enter, whatever Enter did to
    // the main button.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QAbstractButton* b : o.dialog->findChildren<QAbstractButton*>())
        if (b != o.primary && qobject_cast<QPushButton*>(b))
            spies.push_back(std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked));
    return spies;
}

QWidget* keyTarget(const Opened& o) {
    // Keys go to the text field when there is one, else to the dialog itself.
    return o.input ? o.input.data() : o.dialog.data();
}

// The push buttons and icon buttons of the dialog that Tab reaches, in the
// order they were made.
QList<QAbstractButton*> focusableButtons(QDialog* dialog) {
    // The order is that of findChildren; buttonRows and enterOnAFocusedButton build this list
    // separately, so a row's index reaches the same button only while a dialog creates its buttons
    // in the same order on each opening.
    QList<QAbstractButton*> out;
    if (!dialog)
        return out;
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if ((qobject_cast<QPushButton*>(b) || qobject_cast<IconButton*>(b)) && b->isVisibleTo(dialog) &&
            (b->focusPolicy() & Qt::TabFocus))
            out.append(b);
    return out;
}

// Focus checks compare these strings, so a failure names both widgets by class, object name and
// button text.
QString describe(const QWidget* w) {
    if (!w)
        return QStringLiteral("nothing");
    QString text;
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName() +
           (text.isEmpty() ? QString() : QStringLiteral(" \"") + text + QLatin1Char('"'));
}

// A row for every button of every dialog, named by the dialog and the
// button's text (or name, for an icon).
void buttonRows() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("button");
    QStringList names = cases().keys();
    names.sort();
    for (const QString& name : std::as_const(names)) {
        // Each dialog is opened once in its own fixture only to count and name its buttons, then
        // closed and settled before the next.
        UiFixture ui;
        const Records records = someRecords();
        Opened o = cases().value(name).open(&ui.window, records);
        const QList<QAbstractButton*> buttons = focusableButtons(o.dialog);
        for (int i = 0; i < buttons.size(); ++i) {
            const QAbstractButton* b = buttons.at(i);
            // Icon buttons have no text, so their object name names the row.
            const QString label = b->text().isEmpty() ? b->objectName() : b->text();
            QTest::newRow(qPrintable(name + QStringLiteral(" / ") + label)) << name << i;
        }
        if (o.dialog)
            o.dialog->close();
        settle();
    }
}

} // namespace

class TestDialogKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        installLook();
        // Pins today's date so dialogs that start on today open on the same day in every run.
        pinToday(QDate(2025, 10, 6));
        // An export started by Enter shows no folder.
        ExportRegistroModal::setFolderOpener([](const QUrl&) {});
    }
    // Lets deferred deletions and pending events from a closed dialog finish before the next row
    // opens another.
    void cleanup() { settle(); }

    void enterRunsTheMainAction_data() { rows(); }
    void enterRunsTheMainAction() {
        QFETCH(QString, dialog);
        UiFixture ui;
        const Records records = someRecords();
        const Case c = cases().value(dialog);
        Opened o = c.open(&ui.window, records);
        QVERIFY(o.dialog && o.dialog->isVisible());
        QVERIFY(o.primary);
        // The spy exists before anything is typed, so any click caused by typing would show as
        // well.
        QSignalSpy primary(o.primary.data(), &QAbstractButton::clicked);
        const auto others = otherButtons(o);
        // Read before typing, so both the count and the comparison after the key see only what the
        // key changed.
        const int before = o.stored();
        if (o.input && !c.text.isEmpty())
            QTest::keyClicks(o.input, c.text);

        // Return is sent to the field the teacher types in, or to the dialog when it has none.
        QTest::keyClick(keyTarget(o), Qt::Key_Return);
        switch (c.onEnter) {
        case OnEnter::primary:
            QCOMPARE(primary.count(), 1);
            // Cases without reached only need the single click; the others wait for the stored
            // record, the signal or the error message.
            if (o.reached)
                QTRY_VERIFY_WITH_TIMEOUT(o.reached(), waits::kMs);
            break;
        case OnEnter::newLine: {
            QCOMPARE(primary.count(), 0);
            QVERIFY(o.dialog && o.dialog->isVisible());
            auto* area = qobject_cast<QPlainTextEdit*>(o.input.data());
            QVERIFY(area);
            // The text area must hold the typed text plus one newline, with the dialog still open
            // and the button unpressed.
            QCOMPARE(area->toPlainText(), c.text + QLatin1Char('\n'));
            settle();
            QCOMPARE(o.stored(), before);
            break;
        }
        case OnEnter::picksDay: {
            // Enter began a new range on the focused day; Space two days on
            // ends it; Tab then reaches the main button, and Enter there saves.
            auto* picker = qobject_cast<SpanishDateRangePickerDialog*>(o.dialog.data());
            QVERIFY(picker && picker->isVisible());
            QCOMPARE(primary.count(), 0);
            // The range starts on the calendar's current day, because Enter picked the focused day
            // without closing the dialog.
            const QDate start = picker->calendar()->selectedDate();
            QCOMPARE(picker->startDate(), start);
            QVERIFY(!picker->endDate().isValid());
            QTest::keyClick(o.input, Qt::Key_Right);
            QTest::keyClick(o.input, Qt::Key_Right);
            QTest::keyClick(o.input, Qt::Key_Space);
            QCOMPARE(picker->startDate(), start);
            // Two Right presses move two days on, so Space there makes the range start plus two
            // days.
            QCOMPARE(picker->endDate(), start.addDays(2));
            QCOMPARE(primary.count(), 0);
            // Focus only moves by Tab in an active window, so the test waits for activation first.
            QVERIFY(QTest::qWaitForWindowActive(o.dialog, waits::kMs));
            o.input->setFocus(Qt::OtherFocusReason);
            // At most twelve Tab presses, so a main button outside the tab chain ends the loop and
            // fails the describe comparison below.
            for (int i = 0; i < 12 && QApplication::focusWidget() != o.primary; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(describe(QApplication::focusWidget()), describe(o.primary));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(primary.count(), 1);
            QTRY_VERIFY_WITH_TIMEOUT(o.reached(), waits::kMs);
            break;
        }
        case OnEnter::nothing:
            // Not even with the pointer gone and a button holding focus.
            for (QPushButton* b : o.dialog->findChildren<QPushButton*>()) {
                if (!o.dialog->isVisible())
                    break;
                QTest::keyClick(b, Qt::Key_Return);
            }
            settle();
            QCOMPARE(primary.count(), 0);
            QVERIFY(o.dialog && o.dialog->isVisible());
            QCOMPARE(o.stored(), before);
            break;
        }
        // Whatever the branch, no other push button may have been clicked by the keys sent.
        for (const auto& spy : others)
            QCOMPARE(spy->count(), 0);
        if (o.dialog)
            o.dialog->close();
    }

    void opensOnItsFirstField_data() { rows(); }
    // Checks only where focus lands after the dialog opens; nothing is typed.
    void opensOnItsFirstField() {
        QFETCH(QString, dialog);
        UiFixture ui;
        const Records records = someRecords();
        Opened o = cases().value(dialog).open(&ui.window, records);
        QVERIFY(o.dialog && o.dialog->isVisible());
        QVERIFY(o.opensOn);
        QVERIFY(QTest::qWaitForWindowActive(o.dialog, waits::kMs));
        // Polled, because focus may be placed a moment after the window turns active.
        QTRY_COMPARE_WITH_TIMEOUT(describe(QApplication::focusWidget()), describe(o.opensOn), waits::kMs);
        o.dialog->close();
    }

    // The teacher types, moves to a button and presses Enter.
    void enterOnAFocusedButton_data() { buttonRows(); }
    void enterOnAFocusedButton() {
        QFETCH(QString, dialog);
        QFETCH(int, button);
        UiFixture ui;
        const Records records = someRecords();
        const Case c = cases().value(dialog);
        Opened o = c.open(&ui.window, records);
        QVERIFY(o.dialog && o.dialog->isVisible());
        // The window has to be active before setFocus can give a button keyboard focus.
        QVERIFY(QTest::qWaitForWindowActive(o.dialog, waits::kMs));
        // The dialog has placed its focus.
        settle();
        const QList<QAbstractButton*> buttons = focusableButtons(o.dialog);
        // The list is rebuilt here; an index from buttonRows beyond its end means the dialog's
        // buttons changed between openings.
        QVERIFY(button < buttons.size());
        QPointer<QAbstractButton> focused = buttons.at(button);
        std::vector<std::unique_ptr<QSignalSpy>> clicks;
        for (QAbstractButton* b : buttons)
            clicks.push_back(std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked));
        const int before = o.stored();
        if (o.input && !c.text.isEmpty())
            QTest::keyClicks(o.input, c.text);
        // TabFocusReason stands in for reaching the button by Tab after typing.
        focused->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), focused.data(), waits::kMs);

        QTest::keyClick(focused, Qt::Key_Return);
        const bool isPrimary = focused == o.primary;
        const bool answersNothing = c.onEnter == OnEnter::nothing;
        for (int i = 0; i < buttons.size(); ++i)
            QCOMPARE(clicks.at(std::size_t(i))->count(), i == button && !answersNothing ? 1 : 0);
        // Enter on the main button runs the main action; any other button must leave the stored
        // count unchanged.
        if (isPrimary && !answersNothing) {
            if (o.reached)
                QTRY_VERIFY_WITH_TIMEOUT(o.reached(), waits::kMs);
        } else {
            settle();
            QCOMPARE(o.stored(), before);
        }
        if (answersNothing)
            QVERIFY(o.dialog && o.dialog->isVisible());
        const QString text = focused ? focused->text() : QString();
        // Cancelar and icon buttons have to close the dialog, except in a question before a
        // delete, which stays open.
        if (text == QStringLiteral("Cancelar") || qobject_cast<IconButton*>(focused.data()))
            if (!answersNothing)
                QTRY_VERIFY_WITH_TIMEOUT(!o.dialog || !o.dialog->isVisible(), waits::kMs);
        if (o.dialog)
            o.dialog->close();
    }

    void escapeClosesAndStoresNothing_data() { rows(); }
    // Escape is sent after typing, so a half-filled dialog is closed without storing anything.
    void escapeClosesAndStoresNothing() {
        QFETCH(QString, dialog);
        UiFixture ui;
        const Records records = someRecords();
        const Case c = cases().value(dialog);
        Opened o = c.open(&ui.window, records);
        QVERIFY(o.dialog && o.dialog->isVisible());
        QSignalSpy primary(o.primary.data(), &QAbstractButton::clicked);
        const int before = o.stored();
        if (o.input && !c.text.isEmpty())
            QTest::keyClicks(o.input, c.text);

        QTest::keyClick(keyTarget(o), Qt::Key_Escape);
        // Passes both when the dialog was deleted on close and when it was only hidden.
        QTRY_VERIFY_WITH_TIMEOUT(!o.dialog || !o.dialog->isVisible(), waits::kMs);
        settle();
        // Escape must never go through the main button, even when the dialog's own handling of
        // Escape is what closes it.
        QCOMPARE(primary.count(), 0);
        QCOMPARE(o.stored(), before);
    }
};

QTEST_MAIN(TestDialogKeys)
#include "tst_dialog_keys.moc"
