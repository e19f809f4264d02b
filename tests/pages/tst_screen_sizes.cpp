// Every screen and dialog at the smallest window the app allows and at the
// size it usually starts with: what each shows fits where it is shown, and
// only the parts meant to scroll sideways do. Each case is also saved as a
// picture under /tmp/screen-sizes for a look by eye.

#include "fixtures/fit_check.h"
#include "fixtures/screen_support.h"
#include "fixtures/sync/await_task.h"
#include "fixtures/ui_fixture.h"
#include "fixtures/waits.h"

#include "models/calificacion.h"
#include "models/evidencia.h"
#include "models/rasgo_evaluacion.h"
#include "pages/account/editar_perfil_page.h"
#include "pages/account/login_page.h"
#include "pages/account/perfil_setup_page.h"
#include "pages/account/update_password_page.h"
#include "pages/ajustes/ajustes_page.h"
#include "pages/ajustes/storage_dialog.h"
#include "pages/ajustes/trimestre_dates_dialog.h"
#include "pages/asistencia_mensual/asistencia_completa_page.h"
#include "pages/asistencia_mensual/asistencia_grid_view.h"
#include "pages/centros/centros_trabajo_page.h"
#include "pages/centros/escuela_detalle_page.h"
#include "pages/centros/grupo_detalle_page.h"
#include "pages/dashboard/dashboard_page.h"
#include "pages/dashboard/quick_roll_call_dialog.h"
#include "pages/dashboard/suspend_dialog.h"
#include "pages/exportacion/export_registro_modal.h"
#include "pages/herramientas/cara_cruz_page.h"
#include "pages/herramientas/equipos_page.h"
#include "pages/herramientas/ruleta_page.h"
#include "pages/rasgos/rasgos_evaluacion_tab_view.h"
#include "pages/routes.h"
#include "pages/trimestre/trimestre_page.h"
#include "pages/trimestre/trimestre_tab_bar.h"
#include "pages/videoteca/grade_content_page.h"
#include "pages/videoteca/videoteca_nem_page.h"
#include "pages/videoteca/videoteca_test_support.h"
#include "providers/alumno_provider.h"
#include "providers/app_stores.h"
#include "providers/campos_formativos.h"
#include "providers/centro_trabajo_provider.h"
#include "repositories/local_calificacion_repository.h"
#include "repositories/local_evidencia_repository.h"
#include "repositories/local_rasgo_evaluacion_repository.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/eliding_label.h"
#include "widgets/outlined_dropdown.h"
#include "widgets/outlined_text_area.h"
#include "widgets/pill.h"

#include "widgets/confirm_dialog.h"

#include <QApplication>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace screentest;

namespace {

// Passed to pinToday by every test before it opens a screen, so each run starts from one fixed day
// rather than from the clock's.
const QDate kToday(2025, 3, 12);
// longSchoolNameIsCut expects this name to be cut with an ellipsis at both of its sizes, so it has
// to be wider than any place that shows it, even at the largest size.
const QString kLongSchool = QStringLiteral("Telesecundaria Benito Juárez García de la Península de Yucatán");

// Runs a local event loop for `ms` milliseconds. Timers, paints and layouts keep being handled
// during the wait, unlike a blocking sleep. The single-shot timer quits the loop when the time is
// up.
void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// What a case leaves on screen: the window, or a dialog open over it.
struct Shown {
    // The window whose contents are checked. Every case in this file sets it to the fixture's
    // window.
    QWidget* widget = nullptr;
    // Null when a case opens no dialog. When it is set, fits also saves the dialog's picture and
    // runs dialogMisfits and asksForMore on it.
    QDialog* dialog = nullptr;
};

// What seedRecord saved, kept so that a case can open screens for the same group and pick students
// by their position in `alumnos`.
struct Record {
    CentroTrabajo centro;
    Grupo grupo;
    QList<Alumno> alumnos;
};

// A school with a long name, a second school, a group of a dozen students
// with an activity graded in the second trimester.
Record seedRecord() {
    // Every case that calls this gets a fresh fixture, so the same records are added to an empty
    // store each time.
    Record r;
    r.centro = addCentro(kLongSchool, QStringLiteral("23DTV0001K"));
    // The second school and the extra groups give selectors and panels more than one entry to lay
    // out.
    const CentroTrabajo otra = addCentro(QStringLiteral("Telesecundaria Lázaro Cárdenas"));
    r.grupo = addGrupo(r.centro, QStringLiteral("2º"), QStringLiteral("A"));
    addGrupo(r.centro, QStringLiteral("3º"), QStringLiteral("B"));
    addGrupo(otra, QStringLiteral("1º"), QStringLiteral("A"));
    // Twelve surnames, one per student. The one at index 7 is long and has spaces, so a long name
    // shows even in the short-name record.
    const QStringList apellidos{
        QStringLiteral("Aguilar"), QStringLiteral("Balam"),
        QStringLiteral("Canul"),   QStringLiteral("Dzul"),
        QStringLiteral("Ek"),      QStringLiteral("Flores"),
        QStringLiteral("Góngora"), QStringLiteral("Herrera de la Concepción Villanueva"),
        QStringLiteral("Itzá"),    QStringLiteral("Jiménez"),
        QStringLiteral("Kú"),      QStringLiteral("López")};
    // Given names and genders alternate with the parity of i: even indexes get the first pair, odd
    // ones the second. For example, i = 0 gets the first pair and i = 1 the second.
    for (int i = 0; i < apellidos.size(); ++i)
        r.alumnos.append(addAlumno(r.grupo, apellidos.at(i),
                                   i % 2 ? QStringLiteral("María José") : QStringLiteral("Luis Ángel"),
                                   i % 2 ? QStringLiteral("Femenino") : QStringLiteral("Masculino")));
    // Each student gets one mark, all on the same day and all the same state, so the attendance
    // screens have data to lay out.
    QList<Asistencia> marks;
    for (const Alumno& a : r.alumnos)
        marks.append(mark(r.grupo, a, QDate(2025, 3, 10), EstadoAsistencia::presente));
    saveMarks(marks);
    // Each campo gets two traits with weights 40 and 60, which add to 100.
    const QStringList campos = camposFormativos();
    QList<RasgoEvaluacion> rasgos;
    for (const QString& campo : campos) {
        rasgos.append(RasgoEvaluacion(newId(), r.grupo.id, campo, QStringLiteral("Examen"), 40));
        rasgos.append(RasgoEvaluacion(newId(), r.grupo.id, campo, QStringLiteral("Proyectos y tareas"), 60));
    }
    LocalRasgoEvaluacionRepository().saveRasgos(rasgos);
    // The evidence belongs to the first trait saved and to trimester 2, the trimester that
    // openTrimestre opens.
    const Evidencia e(newId(), rasgos.first().id, r.grupo.id, 2,
                      QStringLiteral("Exposición oral del proyecto"), std::nullopt,
                      QDateTime(QDate(2025, 2, 10), QTime(9, 0)));
    LocalEvidenciaRepository().saveEvidencia(e);
    // Only the first four students are graded, with 6.0, 7.0, 8.0 and 9.0 (i = 0 to 3). The other
    // eight stay ungraded, so the grade screens show both graded and empty boxes.
    for (int i = 0; i < 4; ++i)
        LocalCalificacionRepository().saveCalificacion(
            Calificacion(newId(), e.id, r.alumnos.at(i).id, 6.0 + i));
    return r;
}

// The settings screen pushed over a page of its own and settled, for its dialogs.
AjustesPage* settingsOverAPage(UiFixture& ui) {
    // The returned record is not needed here; seeding only fills the store that the settings page
    // and its dialogs read.
    seedRecord();
    ui.navigator->push(new QWidget);
    auto* page = new AjustesPage;
    ui.navigator->push(page);
    // Settled before it is returned, so the callers open their dialogs over a page whose layout
    // events have already been handled.
    settle();
    return page;
}

// Waits, for at most waits::kMs, until the page stops loading, then settles. The dashboard cases
// differ only in what they seed before calling this.
DashboardPage* openDashboard(UiFixture& ui) {
    auto* page = new DashboardPage;
    ui.navigator->push(page);
    synctest::spinUntil([page] { return !page->isLoading(); }, waits::kMs);
    settle();
    return page;
}

TrimestrePage* openTrimestre(UiFixture& ui, const Grupo& grupo) {
    // Opens trimester 2, where seedRecord put its graded activity. The case is ready only once
    // isLoadFinished turns true and the extra settling is done.
    auto* page = new TrimestrePage(grupo.id, grupo.nombreGenerado(), 2);
    ui.navigator->push(page);
    synctest::spinUntil([page] { return page->isLoadFinished(); }, waits::kMs);
    settle(8);
    return page;
}

// Tab 0 is the tab the page starts on, so it needs no click. Any other tab is reached by clicking
// the button named "tab" plus the number; for example, tab 2 clicks "tab2".
Shown trimestreTab(UiFixture& ui, int tab) {
    const Record r = seedRecord();
    TrimestrePage* page = openTrimestre(ui, r.grupo);
    if (tab > 0)
        click(page->findChild<TrimestreTabButton*>(QStringLiteral("tab%1").arg(tab)));
    return {&ui.window};
}

// How far openCentros goes: prompt stops at the list of schools, escuela also selects the
// long-named school, and grupo also selects its first group.
enum class Panel { prompt, escuela, grupo };

// Each selection waits for the cards it loads before the next one starts. Selecting a group before
// the school's group cards exist would act on a panel that is not filled yet.
CentrosTrabajoPage* openCentros(UiFixture& ui, const Record& r, Panel panel) {
    auto* page = new CentrosTrabajoPage;
    ui.navigator->push(page);
    settle();
    if (panel == Panel::prompt)
        return page;
    page->selectCentro(r.centro);
    synctest::spinUntil([page] { return !page->escuelaPanel()->grupoCards().isEmpty(); }, waits::kMs);
    if (panel == Panel::grupo) {
        page->selectGrupo(r.grupo);
        synctest::spinUntil([page] { return !page->grupoPanel()->alumnoCards().isEmpty(); }, waits::kMs);
    }
    settle();
    return page;
}

// The student form opened for editing, its notes already holding `notes`.
Shown studentWithNotes(UiFixture& ui, const QString& notes) {
    // The notes are saved through the repository before the page opens, so the form loads them as
    // stored text rather than as typing.
    Record r = seedRecord();
    Alumno alumno = r.alumnos.first();
    alumno.observaciones = notes;
    LocalAlumnoRepository().updateAlumno(alumno);
    QDialog* d = openCentros(ui, r, Panel::grupo)->grupoPanel()->openEditAlumno(alumno);
    // The form is scrolled so that its text area is in view, because the notes are what these
    // cases look at. A form without a scroll area is left as it opened.
    if (auto* scroll = d->findChild<QScrollArea*>())
        scroll->ensureWidgetVisible(d->findChild<OutlinedTextArea*>());
    return Shown{&ui.window, d};
}

// Returns the first visible top-level widget of type T, in the order QApplication lists them, or
// null when none is visible.
template <typename T> T* topDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

using Opener = std::function<Shown(UiFixture&)>;

// The case names and their openers, built once. fits_data refers to an entry by its index, so the
// order of the entries fixes the row indexes, and a new entry adds one row at each size.
const QList<QPair<QString, Opener>>& screens() {
    static const QList<QPair<QString, Opener>> list{
        {QStringLiteral("dashboard"),
         [](UiFixture& ui) {
             seedRecord();
             openDashboard(ui);
             return Shown{&ui.window};
         }},
        {QStringLiteral("dashboard-one-group"),
         [](UiFixture& ui) {
             // Only one school, one group and one student, with no gender given, for a dashboard
             // that has a single choice.
             const CentroTrabajo c = addCentro(QStringLiteral("Telesecundaria Benito Juárez"));
             const Grupo g = addGrupo(c, QStringLiteral("2º"), QStringLiteral("A"));
             addAlumno(g, QStringLiteral("Aguilar"), QStringLiteral("Luis"));
             openDashboard(ui);
             return Shown{&ui.window};
         }},
        {QStringLiteral("dashboard-no-groups"),
         [](UiFixture& ui) {
             // A school with no groups at all, so the dashboard has nothing to list.
             addCentro(QStringLiteral("Telesecundaria Benito Juárez"));
             openDashboard(ui);
             return Shown{&ui.window};
         }},
        {QStringLiteral("drawer"),
         [](UiFixture& ui) {
             seedRecord();
             DashboardPage* page = openDashboard(ui);
             // After settling, a fixed wait lets the drawer finish opening before the picture is
             // taken.
             Routes::openDrawer(page);
             settle();
             wait(400);
             return Shown{&ui.window};
         }},
        {QStringLiteral("roll-call"),
         [](UiFixture& ui) {
             seedRecord();
             // The dialog is returned as well as the window, so fits checks both.
             QuickRollCallDialog* d = openDashboard(ui)->showTomarAsistenciaModal();
             return Shown{&ui.window, d};
         }},
        {QStringLiteral("suspend"),
         [](UiFixture& ui) {
             seedRecord();
             SuspendDialog* d = openDashboard(ui)->showSuspenderClaseModal();
             return Shown{&ui.window, d};
         }},
        {QStringLiteral("schools"),
         [](UiFixture& ui) {
             // The seeded record is a temporary; it lives until openCentros returns, which is as
             // long as it is used.
             openCentros(ui, seedRecord(), Panel::prompt);
             return Shown{&ui.window};
         }},
        {QStringLiteral("school-panel"),
         [](UiFixture& ui) {
             openCentros(ui, seedRecord(), Panel::escuela);
             return Shown{&ui.window};
         }},
        {QStringLiteral("group-panel"),
         [](UiFixture& ui) {
             openCentros(ui, seedRecord(), Panel::grupo);
             return Shown{&ui.window};
         }},
        {QStringLiteral("traits-matrix"),
         [](UiFixture& ui) {
             CentrosTrabajoPage* page = openCentros(ui, seedRecord(), Panel::grupo);
             // Switches the group panel to its second tab, the one this case is named for.
             page->grupoPanel()->tabs()->setCurrentIndex(1);
             return Shown{&ui.window};
         }},
        {QStringLiteral("school-form"),
         [](UiFixture& ui) {
             const Record r = seedRecord();
             QDialog* d = openCentros(ui, r, Panel::escuela)->escuelaPanel()->openAjustes();
             return Shown{&ui.window, d};
         }},
        {QStringLiteral("group-form"),
         [](UiFixture& ui) {
             const Record r = seedRecord();
             QDialog* d = openCentros(ui, r, Panel::escuela)->escuelaPanel()->openEditGrupo(r.grupo);
             return Shown{&ui.window, d};
         }},
        {QStringLiteral("student-form"),
         [](UiFixture& ui) {
             const Record r = seedRecord();
             QDialog* d = openCentros(ui, r, Panel::grupo)->grupoPanel()->openEditAlumno(r.alumnos.first());
             return Shown{&ui.window, d};
         }},
        {QStringLiteral("student-form-two-line-notes"),
         [](UiFixture& ui) {
             // Notes of two lines and of six lines, so the notes area is checked with a little
             // text and with more text.
             return studentWithNotes(ui, QStringLiteral("Usa lentes\nSe sienta adelante"));
         }},
        {QStringLiteral("student-form-six-line-notes"),
         [](UiFixture& ui) {
             return studentWithNotes(ui, QStringLiteral("Uno\nDos\nTres\nCuatro\nCinco\nSeis"));
         }},
        {QStringLiteral("attendance-grid"),
         [](UiFixture& ui) {
             const Record r = seedRecord();
             // The group's students are loaded into the app's store before the page is pushed. The
             // attendance case in nameLists does the same.
             AppStores::current().alumnos().loadAlumnos(r.grupo.id);
             ui.navigator->push(new AsistenciaCompletaPage(r.grupo.id, r.grupo.nombreGenerado()));
             return Shown{&ui.window};
         }},
        {QStringLiteral("trimester-activities"), [](UiFixture& ui) { return trimestreTab(ui, 0); }},
        {QStringLiteral("trimester-traits"), [](UiFixture& ui) { return trimestreTab(ui, 1); }},
        {QStringLiteral("trimester-grades"), [](UiFixture& ui) { return trimestreTab(ui, 2); }},
        {QStringLiteral("trimester-stats"), [](UiFixture& ui) { return trimestreTab(ui, 3); }},
        {QStringLiteral("export"),
         [](UiFixture& ui) {
             const Record r = seedRecord();
             AppStores::current().alumnos().loadAlumnos(r.grupo.id);
             // The dialog is parented to the window and opens trimester 2. open() shows it without
             // blocking, so the lambda returns while the dialog is still on screen.
             auto* d = new ExportRegistroModal(r.grupo.id, r.grupo.nombreGenerado(), 2, &ui.window);
             d->open();
             return Shown{&ui.window, d};
         }},
        {QStringLiteral("settings"),
         [](UiFixture& ui) {
             seedRecord();
             ui.navigator->push(new QWidget);
             // No settle here; fits settles and waits after every opener returns.
             ui.navigator->push(new AjustesPage);
             return Shown{&ui.window};
         }},
        {QStringLiteral("settings-dates"),
         [](UiFixture& ui) {
             seedRecord();
             // Unlike settingsOverAPage, this loads the schools into the store before the page is
             // built, and opens the dates dialog only after settling.
             AppStores::current().centros().loadCentros();
             ui.navigator->push(new QWidget);
             auto* page = new AjustesPage;
             ui.navigator->push(page);
             settle();
             page->openDatesDialog();
             return Shown{&ui.window, page->datesDialog()};
         }},
        {QStringLiteral("settings-storage"),
         [](UiFixture& ui) {
             AjustesPage* page = settingsOverAPage(ui);
             page->openStorageDialog();
             return Shown{&ui.window, page->storageDialog()};
         }},
        {QStringLiteral("settings-download"),
         [](UiFixture& ui) {
             AjustesPage* page = settingsOverAPage(ui);
             page->askDownload();
             return Shown{&ui.window, page->downloadDialog()};
         }},
        {QStringLiteral("range-picker"),
         [](UiFixture& ui) {
             // The first two dates are the selected range and the last two are the bounds the
             // picker allows. The dialog opens without blocking.
             auto* d = new SpanishDateRangePickerDialog(&ui.window, QDate(2025, 3, 3), QDate(2025, 3, 14),
                                                        QDate(2020, 1, 1), QDate(2100, 1, 1));
             d->open();
             return Shown{&ui.window, d};
         }},
        {QStringLiteral("video-library"),
         [](UiFixture& ui) {
             ui.navigator->push(new VideotecaNemPage);
             settle();
             // A fixed wait after settling, before the picture is taken.
             wait(200);
             return Shown{&ui.window};
         }},
        {QStringLiteral("grade-content"),
         [](UiFixture& ui) {
             VideotecaLogic::VideoServiceSettings hosts;
             hosts.domain = QStringLiteral("video.example.org");
             hosts.shortLinkHost = QStringLiteral("v.example.org");
             hosts.thumbnailHost = QStringLiteral("http://127.0.0.1:9");
             // The page is built from the sample grade and from the host settings above, with no
             // network setup of its own.
             auto* page = new GradeContentPage(videotest::sampleGrade(), QStringLiteral("1er Grado"),
                                               QColor(0xFF8B2B3F), hosts);
             ui.navigator->push(page);
             settle();
             // Each choice is followed by settle(), so the next choice picks from what the
             // previous one built: period, then campo, then category, each at index 0.
             page->onPeriodSelected(VideotecaLogic::PeriodKind::trimestre, 0,
                                    QStringLiteral("1er Trimestre"));
             settle();
             page->onCampoSelected(0);
             settle();
             page->onCategorySelected(0);
             return Shown{&ui.window};
         }},
        {QStringLiteral("team-maker"),
         [](UiFixture& ui) {
             const Record r = seedRecord();
             auto* page = new EquiposPage(r.grupo.id, r.grupo.nombreGenerado());
             ui.navigator->push(page);
             settle();
             // Four is passed to choose() and teams are generated. Setting the fade animation to
             // its duration puts it at its end value, so the picture shows the finished teams and
             // not a frame of the fade.
             page->choose(4);
             page->generateTeams();
             page->fadeAnimation()->setCurrentTime(page->fadeAnimation()->duration());
             return Shown{&ui.window};
         }},
        {QStringLiteral("team-maker-settings"),
         [](UiFixture& ui) {
             const Record r = seedRecord();
             // The same page without generating teams, so the screen still shows its settings.
             ui.navigator->push(new EquiposPage(r.grupo.id, r.grupo.nombreGenerado()));
             return Shown{&ui.window};
         }},
        {QStringLiteral("wheel"),
         [](UiFixture& ui) {
             const Record r = seedRecord();
             ui.navigator->push(new RuletaPage(r.grupo.id, r.grupo.nombreGenerado()));
             return Shown{&ui.window};
         }},
        {QStringLiteral("wheel-excluded"),
         [](UiFixture& ui) {
             const Record r = seedRecord();
             auto* page = new RuletaPage(r.grupo.id, r.grupo.nombreGenerado());
             ui.navigator->push(page);
             // Participants load after the push, so the case waits for them before excluding
             // anyone.
             synctest::spinUntil([page] { return !page->participants().isEmpty(); }, waits::kMs);
             // More than the restore list shows without scrolling.
             for (int i = 0; i < 5; ++i)
                 page->excludeAt(0);
             return Shown{&ui.window};
         }},
        {QStringLiteral("coin"),
         [](UiFixture& ui) {
             ui.navigator->push(new CaraCruzPage);
             return Shown{&ui.window};
         }},
        {QStringLiteral("sign-in"),
         [](UiFixture& ui) {
             ui.navigator->push(new LoginPage);
             // Each account page gets a fixed one-second wait before the picture; none of them
             // waits on a condition.
             wait(1000);
             return Shown{&ui.window};
         }},
        {QStringLiteral("sign-up"),
         [](UiFixture& ui) {
             auto* page = new LoginPage;
             ui.navigator->push(page);
             // The mode switch is clicked to show the sign-up form on the same page.
             click(page->findChild<QPushButton*>(QStringLiteral("modeSwitch")));
             wait(1000);
             return Shown{&ui.window};
         }},
        {QStringLiteral("new-password"),
         [](UiFixture& ui) {
             ui.navigator->push(new UpdatePasswordPage({}));
             wait(1000);
             return Shown{&ui.window};
         }},
        {QStringLiteral("profile-setup"),
         [](UiFixture& ui) {
             ui.navigator->push(new PerfilSetupPage);
             wait(1000);
             return Shown{&ui.window};
         }},
        {QStringLiteral("profile-edit"),
         [](UiFixture& ui) {
             // Pushed over a plain page, as the settings cases are.
             ui.navigator->push(new QWidget);
             ui.navigator->push(new EditarPerfilPage);
             wait(1000);
             return Shown{&ui.window};
         }},
    };
    return list;
}

// The same record with long names, as teachers enter them: two that share
// their first thirty-odd letters, and one long word without a space.
const QString kLongWord =
    QStringLiteral("Xochiquetzalcihuatlmaquiztliyolotzinmaztlitonantzinyohualtepetlicue");

// Renames students 1, 2 and 3, the same indexes that longStudentNamesKeepRowsInPlace counts as the
// long names. Students 1 and 2 share both surnames and the start of their given names, so their
// cut forms can look alike.
Record seedLongNames() {
    Record r = seedRecord();
    const auto rename = [&r](int i, const QString& paterno, const QString& materno, const QString& nombres) {
        Alumno& a = r.alumnos[i];
        a.apellidoPaterno = paterno;
        // An empty string is stored as no second surname (nullopt), not as an empty value.
        a.apellidoMaterno = materno.isEmpty() ? std::nullopt : std::optional<QString>(materno);
        a.nombres = nombres;
        // Each rename is saved right away, so screens opened later read the long names from the
        // store.
        LocalAlumnoRepository().updateAlumno(a);
    };
    rename(1, QStringLiteral("Hernández"), QStringLiteral("de la Concepción Domínguez"),
           QStringLiteral("María Guadalupe del Carmen Esperanza"));
    rename(2, QStringLiteral("Hernández"), QStringLiteral("de la Concepción Domínguez"),
           QStringLiteral("María Fernanda de los Ángeles"));
    rename(3, kLongWord, QString(), QStringLiteral("Ana"));
    return r;
}

// A screen that lists students, opened over a record, and the row controls
// whose places must not depend on how long the names are.
struct NameList {
    // Used in the row tag and in the names of the saved pictures.
    QString screen;
    // Opens the screen against the record it is given, which holds either short or long names.
    std::function<Shown(UiFixture&, const Record&)> open;
    // Object names that placesOf looks up, under the dialog when one is shown and otherwise under
    // the window.
    QStringList controls;
};

// Expands the activity when its button exists. With `dialog` set, it clicks the visible grade box
// in the row whose label's full text is student 3's name, then returns the visible dialog. If no
// box matches, topDialog returns null and the caller checks the window instead.
Shown openTrimestreGrades(UiFixture& ui, const Record& r, bool dialog) {
    TrimestrePage* page = openTrimestre(ui, r.grupo);
    if (auto* expandir = page->findChild<QWidget*>(QStringLiteral("expandirActividadButton")))
        click(expandir);
    settle();
    if (!dialog)
        return {&ui.window};
    QList<Pill*> boxes = page->findChildren<Pill*>(QStringLiteral("gradeBox"));
    for (Pill* box : boxes)
        if (box->isVisibleTo(page) &&
            box->parentWidget()->findChild<ElidingLabel*>()->fullText() == r.alumnos.at(3).nombreCompleto())
            click(box);
    settle();
    return {&ui.window, topDialog<QDialog>()};
}

// Each entry's controls are compared between a short-name run and a long-name run. The rows refer
// to entries by index, as fits does with screens().
const QList<NameList>& nameLists() {
    static const QList<NameList> list{
        {QStringLiteral("roll-call"),
         [](UiFixture& ui, const Record&) {
             // The record is ignored here; the dashboard reads whatever was seeded.
             QuickRollCallDialog* d = openDashboard(ui)->showTomarAsistenciaModal();
             return Shown{&ui.window, d};
         },
         {QStringLiteral("estadoChip")}},
        {QStringLiteral("group-panel"),
         [](UiFixture& ui, const Record& r) {
             openCentros(ui, r, Panel::grupo);
             return Shown{&ui.window};
         },
         {QStringLiteral("editarAlumnoButton"), QStringLiteral("bajaAlumnoButton")}},
        {QStringLiteral("attendance-grid"),
         [](UiFixture& ui, const Record& r) {
             AppStores::current().alumnos().loadAlumnos(r.grupo.id);
             ui.navigator->push(new AsistenciaCompletaPage(r.grupo.id, r.grupo.nombreGenerado()));
             return Shown{&ui.window};
         },
         {QStringLiteral("asistenciaGrid")}},
        {QStringLiteral("trimester-activities"),
         [](UiFixture& ui, const Record& r) { return openTrimestreGrades(ui, r, false); },
         {QStringLiteral("gradeBox")}},
        {QStringLiteral("grade-dialog"),
         [](UiFixture& ui, const Record& r) { return openTrimestreGrades(ui, r, true); },
         {QStringLiteral("calificacionField")}},
        {QStringLiteral("trimester-grades"),
         [](UiFixture& ui, const Record& r) {
             TrimestrePage* page = openTrimestre(ui, r.grupo);
             click(page->findChild<TrimestreTabButton*>(QStringLiteral("tab2")));
             return Shown{&ui.window};
         },
         {QStringLiteral("campoChip")}},
        {QStringLiteral("team-maker"),
         [](UiFixture& ui, const Record& r) {
             // The same steps as the team-maker case in screens(), so the teams are finished
             // before their controls are measured.
             auto* page = new EquiposPage(r.grupo.id, r.grupo.nombreGenerado());
             ui.navigator->push(page);
             settle();
             page->choose(4);
             page->generateTeams();
             page->fadeAnimation()->setCurrentTime(page->fadeAnimation()->duration());
             return Shown{&ui.window};
         },
         {QStringLiteral("teamCard"), QStringLiteral("memberName")}},
        {QStringLiteral("wheel"),
         [](UiFixture& ui, const Record& r) {
             auto* page = new RuletaPage(r.grupo.id, r.grupo.nombreGenerado());
             ui.navigator->push(page);
             synctest::spinUntil([page] { return !page->participants().isEmpty(); }, waits::kMs);
             // The long word off the wheel, into the excluded list.
             for (int i = 0; i < page->participants().size(); ++i)
                 if (page->participants().at(i).id == r.alumnos.at(3).id)
                     page->excludeAt(i);
             // Settled so that the excluded list has been laid out when the places are read.
             settle();
             return Shown{&ui.window};
         },
         {QStringLiteral("excludeButton"), QStringLiteral("restaurarChip")}},
    };
    return list;
}

// Where each control of those names stands, left edge and width in the
// window, in the order found.
QStringList placesOf(QWidget* root, const QStringList& controls) {
    // Each entry reads like "gradeBox at x 312, 48 wide". Duplicates are removed and the list is
    // sorted, so it records the distinct positions of the controls and not how many rows there
    // are. Ten boxes in one column at the same x and width become one line.
    QStringList out;
    for (const QString& name : controls) {
        for (QWidget* w : root->findChildren<QWidget*>(name))
            if (w->isVisibleTo(root))
                out << QStringLiteral("%1 at x %2, %3 wide")
                           .arg(name)
                           .arg(w->mapTo(root, QPoint(0, 0)).x())
                           .arg(w->width());
    }
    // Because of this, the comparison of places does not depend on the order findChildren returns
    // the widgets in.
    out.removeDuplicates();
    out.sort();
    return out;
}

// Every name of `names` shown in a label under `root`: shown whole when it
// fits the label's real width, else cut with an ellipsis to that width and
// whole in a plain tooltip. Returns the faults and counts the names shown.
QStringList nameFaults(QWidget* root, const QStringList& names, int* shown) {
    // Only labels whose full text is exactly one of `names` are checked. `shown` goes up once for
    // each matching label, so the same name in two labels counts twice.
    QStringList faults;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(root))
            continue;
        auto* eliding = qobject_cast<ElidingLabel*>(label);
        const QString full = eliding ? eliding->fullText() : label->text();
        if (!names.contains(full))
            continue;
        ++*shown;
        // The room is the label's contents width, so margins do not count. For example, with 120
        // px of room, a name that needs 200 px must be shown cut and carry the whole name as its
        // tooltip.
        const int room = label->contentsRect().width();
        const QFontMetrics fm(label->font());
        // Text wider than its room is a fault whether it is cut or not, which catches a cut made
        // to the wrong width.
        if (fm.horizontalAdvance(label->text()) > room)
            faults << QStringLiteral("\"%1\" needs %2 px in a label %3 wide")
                          .arg(label->text())
                          .arg(fm.horizontalAdvance(label->text()))
                          .arg(room);
        if (fm.horizontalAdvance(full) <= room) {
            if (!label->toolTip().isEmpty())
                faults << QStringLiteral("\"%1\", shown whole, has a tooltip").arg(full);
            continue;
        }
        // The last character must be the ellipsis (U+2026). chopped(1) removes it, and what
        // remains must be the start of the full name.
        if (!label->text().endsWith(QChar(0x2026)) || !full.startsWith(label->text().chopped(1)))
            faults << QStringLiteral("\"%1\" is shown as \"%2\"").arg(full, label->text());
        if (shownToolTip(label) != full)
            faults << QStringLiteral("\"%1\" has the tooltip \"%2\"").arg(full, shownToolTip(label));
    }
    return faults;
}

// Where a Part asks for sideways scrolling: the week strip of the dashboard
// and the day columns of the attendance grid.
const QStringList kSideways{QStringLiteral("weekStripScroller"), QStringLiteral("asistenciaGrid")};

// The smallest window the app allows: no screen or dialog may ask for more,
// or the window grows past the size it was given.
const QSize kSmallestWindow(800, 600);

// What makes a top-level widget larger than the smallest window, one line
// each.
QStringList asksForMore(const QWidget* top) {
    // Both minimumSizeHint and minimumSize are checked, and one line is added for each that is too
    // large in either dimension. For example, a hint of 820 x 560 fails on its width alone.
    QStringList faults;
    // `what` is a plain C string, converted with fromLatin1 when the fault line is built.
    for (const auto& [what, asked] :
         {std::pair{"minimumSizeHint", top->minimumSizeHint()}, std::pair{"minimumSize", top->minimumSize()}})
        if (asked.width() > kSmallestWindow.width() || asked.height() > kSmallestWindow.height())
            faults.append(QStringLiteral("%1 asks for a %2 of %3 x %4")
                              .arg(fitcheck::describe(top), QString::fromLatin1(what))
                              .arg(asked.width())
                              .arg(asked.height()));
    return faults;
}

} // namespace

class TestScreenSizes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first row of any test.
    void initTestCase() { installLook(); }
    void fits_data();
    void fits();
    void longSchoolNameIsCut_data();
    void longSchoolNameIsCut();
    void longStudentNamesKeepRowsInPlace_data();
    void longStudentNamesKeepRowsInPlace();
};

// There is one row for each size and screen, tagged like "dashboard 800x600". The index column
// points into screens().
void TestScreenSizes::fits_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("size");
    // The smallest window, and the start size on a 1280 x 800 and on a
    // 1920 x 1080 display.
    for (QSize size : {QSize(800, 600), QSize(1088, 680), QSize(1100, 900)})
        for (int i = 0; i < screens().size(); ++i)
            QTest::addRow("%s %dx%d", qPrintable(screens().at(i).first), size.width(), size.height())
                << i << size;
}

void TestScreenSizes::fits() {
    QFETCH(int, index);
    QFETCH(QSize, size);
    // Each row gets its own fixture at the requested size, and the day is pinned before the opener
    // seeds anything or opens a screen.
    UiFixture ui(size);
    pinToday(kToday);
    const Shown shown = screens().at(index).second(ui);
    settle();
    // The picture is taken only after settling and a short wait, so layout and delayed updates
    // have been handled.
    wait(50);
    const QString name =
        QStringLiteral("%1-%2x%3").arg(screens().at(index).first).arg(size.width()).arg(size.height());
    fitcheck::save(&ui.window, QStringLiteral("screen-sizes"), name);
    // The page's scrolled content as a whole, for the look below the fold.
    QScrollArea* page = nullptr;
    // Picks the largest visible scroll area by the product of width and height, taken to be the
    // page's main content.
    for (QScrollArea* area : ui.window.findChildren<QScrollArea*>())
        if (area->isVisibleTo(&ui.window) && area->widget() &&
            (!page || area->width() * area->height() > page->width() * page->height()))
            page = area;
    // The whole content is saved only when it is taller than what shows, that is, when part of it
    // lies below the fold.
    if (page && page->widget()->height() > page->viewport()->height())
        fitcheck::save(page->widget(), QStringLiteral("screen-sizes"), name + QStringLiteral("-content"));
    QStringList faults = fitcheck::misfits(&ui.window, kSideways);
    // A layout that demands more than the window was given makes the window grow, so a changed
    // size is listed first among the faults.
    if (ui.window.size() != size)
        faults.prepend(QStringLiteral("the window grew from %1 x %2 to %3 x %4")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(ui.window.width())
                           .arg(ui.window.height()));
    faults += asksForMore(&ui.window);
    if (shown.dialog) {
        fitcheck::save(shown.dialog, QStringLiteral("screen-sizes"), name + QStringLiteral("-dialog"));
        faults += fitcheck::dialogMisfits(shown.dialog, &ui.window, kSideways);
        faults += asksForMore(shown.dialog);
    }
    // Dialogs are cleaned up before the verdict, so a row that fails still removes the dialogs it
    // opened.
    for (QDialog* d : ui.window.findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        d->deleteLater();
    settle();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// Wherever the school's name stands in a box of its own width, a long one
// is cut with an ellipsis and shown whole in its tooltip, as written.
void TestScreenSizes::longSchoolNameIsCut_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<QSize>("size");
    for (QSize size : {QSize(800, 600), QSize(1100, 900)})
        for (const char* place : {"schoolSelector", "escuelaTitle", "centroNombre"})
            QTest::addRow("%s %dx%d", place, size.width(), size.height())
                << QString::fromLatin1(place) << size;
}

// The school selector is found on the dashboard. The two labels are found on the school panel,
// where only visible ElidingLabels whose full text is the long name count.
void TestScreenSizes::longSchoolNameIsCut() {
    QFETCH(QString, place);
    QFETCH(QSize, size);
    UiFixture ui(size);
    pinToday(kToday);
    const Record r = seedRecord();
    QWidget* holder = nullptr;
    QString shown;
    if (place == QLatin1String("schoolSelector")) {
        openDashboard(ui);
        auto* selector = ui.window.findChild<OutlinedDropdown*>(place);
        QVERIFY(selector);
        holder = selector;
        shown = selector->shownText();
    } else {
        openCentros(ui, r, Panel::escuela);
        QList<ElidingLabel*> labels;
        for (ElidingLabel* l : ui.window.findChildren<ElidingLabel*>(place))
            if (l->isVisibleTo(&ui.window) && l->fullText() == kLongSchool)
                labels.append(l);
        // Exactly one is required, so a missing label and a duplicate visible one both fail.
        QCOMPARE(labels.size(), 1);
        holder = labels.first();
        shown = labels.first()->text();
    }
    // The shown text must end with the ellipsis, must be the start of the long name once that is
    // removed, and the tooltip must hold the whole name.
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    QVERIFY(kLongSchool.startsWith(shown.chopped(1)));
    QCOMPARE(shownToolTip(holder), kLongSchool);
}

// In every list of students a long name is cut to the width its row leaves
// it and shown whole in its tooltip, and the rows' controls stand where they
// stand with short names; nothing scrolls sideways but what is meant to.
void TestScreenSizes::longStudentNamesKeepRowsInPlace_data() {
    // There is one row for each size and name list. The index column points into nameLists().
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("size");
    for (QSize size : {QSize(800, 600), QSize(1100, 850)})
        for (int i = 0; i < nameLists().size(); ++i)
            QTest::addRow("%s %dx%d", qPrintable(nameLists().at(i).screen), size.width(), size.height())
                << i << size;
}

void TestScreenSizes::longStudentNamesKeepRowsInPlace() {
    QFETCH(int, index);
    QFETCH(QSize, size);
    const NameList& list = nameLists().at(index);
    // Opens the screen in a fresh fixture, hands it to `look`, then removes the window's dialogs
    // and settles before that fixture goes out of scope.
    const auto showing = [&](bool longNames,
                             const std::function<void(UiFixture&, const Record&, const Shown&)>& look) {
        UiFixture ui(size);
        pinToday(kToday);
        const Record r = longNames ? seedLongNames() : seedRecord();
        const Shown shown = list.open(ui, r);
        settle();
        wait(50);
        look(ui, r, shown);
        for (QDialog* d : ui.window.findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
            d->deleteLater();
        settle();
    };
    QStringList shortPlaces;
    // The first run, with short names, only records where the controls stand.
    showing(false, [&](UiFixture& ui, const Record&, const Shown& shown) {
        shortPlaces =
            placesOf(shown.dialog ? static_cast<QWidget*>(shown.dialog) : &ui.window, list.controls);
    });
    // At least one control must be found, so two empty lists cannot match and pass without
    // measuring anything.
    QVERIFY(!shortPlaces.isEmpty());
    showing(true, [&](UiFixture& ui, const Record& r, const Shown& shown) {
        const QString name =
            QStringLiteral("long-names-%1-%2x%3").arg(list.screen).arg(size.width()).arg(size.height());
        QWidget* root = shown.dialog ? static_cast<QWidget*>(shown.dialog) : &ui.window;
        fitcheck::save(root, QStringLiteral("screen-sizes"), name);
        // Saves the content of each visible scroll area that is taller than its viewport and wider
        // than half the root, which leaves out small inner lists.
        for (QScrollArea* area : root->findChildren<QScrollArea*>())
            if (area->isVisibleTo(root) && area->widget() &&
                area->widget()->height() > area->viewport()->height() && area->width() > root->width() / 2)
                fitcheck::save(area->widget(), QStringLiteral("screen-sizes"),
                               name + QStringLiteral("-content"));
        QStringList faults = shown.dialog ? fitcheck::dialogMisfits(shown.dialog, &ui.window, kSideways)
                                          : fitcheck::misfits(&ui.window, kSideways);
        QStringList names;
        // The full names of all twelve students, where indexes 1 to 3 are the long ones
        // seedLongNames wrote.
        for (const Alumno& a : r.alumnos)
            names << a.nombreCompleto();
        // How many of the long names show, and the faults of every name.
        int longShown = 0;
        // The grid paints its names rather than putting them in QLabels, so it is asked for each
        // row's shown name and for its tooltip at a point on that row's name cell.
        if (auto* grid = ui.window.findChild<AsistenciaGridView*>()) {
            // The grid paints its names; each cut one shows whole under the pointer.
            for (int row = 0; row < r.alumnos.size(); ++row) {
                const QPoint onName(150, grid->cellRect(row, 0).center().y());
                const QString tip = grid->toolTipAt(onName);
                const QString shownName = grid->shownName(row);
                if (shownName.endsWith(QChar(0x2026))) {
                    if (!names.contains(tip) || !tip.startsWith(shownName.chopped(1)))
                        faults << QStringLiteral("\"%1\" has the tooltip \"%2\"").arg(shownName, tip);
                    // A tooltip that matches student 1, 2 or 3 counts as a long name shown.
                    const qsizetype which = names.indexOf(tip);
                    if (which >= 1 && which <= 3)
                        ++longShown;
                } else if (!tip.isEmpty()) {
                    faults
                        << QStringLiteral("\"%1\", shown whole, has the tooltip \"%2\"").arg(shownName, tip);
                }
            }
        } else {
            // The first call records the faults of every name and throws away its count. The
            // second call counts only the long names, and its faults are dropped because the first
            // call already found them.
            int all = 0;
            faults += nameFaults(root, names, &all);
            nameFaults(root, names.mid(1, 3), &longShown);
        }
        // At least one long name must be on screen, or the checks above would pass without looking
        // at any long name.
        QVERIFY2(longShown > 0, "no long name is shown");
        const QStringList longPlaces = placesOf(root, list.controls);
        // When the places differ, both lists go into the faults, one control per line, so the
        // failure shows which control moved.
        if (longPlaces != shortPlaces)
            faults << QStringLiteral("with short names:\n  ") + shortPlaces.join(QStringLiteral("\n  ")) +
                          QStringLiteral("\nwith long names:\n  ") + longPlaces.join(QStringLiteral("\n  "));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    });
}

QTEST_MAIN(TestScreenSizes)
#include "tst_screen_sizes.moc"
