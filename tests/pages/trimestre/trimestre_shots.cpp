// Renders the trimester screen offscreen in its main states, so its look
// can be checked by eye:
//   QT_QPA_PLATFORM=offscreen trimestre_shots
// The pictures land in /tmp/trimestre-shots/*.png ("-full" ones show the
// whole scrolled content).

#include "pages/trimestre/trimestre_test_support.h"

#include "pages/trimestre/actividad_dialogs.h"
#include "pages/trimestre/calificacion_dialog.h"
#include "pages/trimestre/estadisticas_tab.h"
#include "pages/trimestre/trimestre_rasgo_dialog.h"
#include "pages/trimestre/summary_cards.h"
#include "pages/trimestre/trimestre_logic.h"
#include "pages/trimestre/trimestre_tab_bar.h"
#include "providers/campos_formativos.h"
#include "widgets/busy_button.h"
#include "widgets/confirm_dialog.h"
#include "widgets/outlined_text_field.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>

using namespace tritest;

namespace {

// Each fixture pins this day, so date-dependent parts render the same on every run.
const QDate kToday(2025, 3, 12);

// Runs a nested event loop for `ms` milliseconds so pending timers and events are processed.
void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString shotDir() {
    return QDir::temp().filePath(QStringLiteral("trimestre-shots"));
}

// This does no settling itself; callers settle or wait first.
void save(QWidget* w, const QString& name) {
    QDir().mkpath(shotDir());
    w->grab().save(QDir(shotDir()).filePath(name + QStringLiteral(".png")));
}

// Settles and waits 260 ms, then pictures the window. When the page has a trimestreHolder, that
// widget is also grabbed alone under a "-full" name.
void saveFull(UiFixture& ui, TrimestrePage* page, const QString& name) {
    settle();
    wait(260);
    save(&ui.window, name);
    if (QWidget* holder = page->findChild<QWidget*>(QStringLiteral("trimestreHolder")))
        save(holder, name + QStringLiteral("-full"));
}

// Tab buttons are found by object name "tab" plus the index, e.g. "tab3".
void selectTab(TrimestrePage* page, int index) {
    click(page->findChild<TrimestreTabButton*>(QStringLiteral("tab%1").arg(index)));
    settle();
}

// Keeps what fullRecord() seeded, so the statistics can later be recomputed from the same data.
struct Record {
    Grupo grupo;
    QList<Alumno> alumnos;
    QList<RasgoEvaluacion> rasgos;
    QList<Evidencia> evidencias;
};

// Eight students, traits in four fields (Inglés without any, and the
// Humano traits deleted with an activity left under them), activities
// with grades in three fields and attendance marks.
Record fullRecord() {
    Record r;
    r.grupo = addGrupo();
    const QStringList apellidos{QStringLiteral("Aguilar"), QStringLiteral("Balam"),   QStringLiteral("Canul"),
                                QStringLiteral("Dzul"),    QStringLiteral("Ek"),      QStringLiteral("Flores"),
                                QStringLiteral("Góngora"), QStringLiteral("Herrera de la Concepción Villanueva")};
    for (int i = 0; i < apellidos.size(); ++i)
        r.alumnos.append(addAlumno(r.grupo, apellidos.at(i),
                                   i % 2 ? QStringLiteral("María José") : QStringLiteral("Luis Ángel"),
                                   i % 2 ? QStringLiteral("Femenino") : QStringLiteral("Masculino")));
    // The fields are set up to differ: Lenguajes is 40 + 60 = 100, Saberes is 50 + 49 = 99 and
    // Ética is 101 alone. Humano has 100 that is then deleted, and Inglés has none.
    const RasgoEvaluacion lenExamen = rasgo(r.grupo, kLenguajes, QStringLiteral("Examen"), 40);
    const RasgoEvaluacion lenTareas = rasgo(r.grupo, kLenguajes, QStringLiteral("Tareas y <b>proyectos</b>"), 60);
    const RasgoEvaluacion sabExamen = rasgo(r.grupo, kSaberes, QStringLiteral("Examen"), 50);
    const RasgoEvaluacion sabPract = rasgo(r.grupo, kSaberes, QStringLiteral("Prácticas"), 49);
    const RasgoEvaluacion etica = rasgo(r.grupo, kEtica, QStringLiteral("Participación"), 101);
    RasgoEvaluacion humano = rasgo(r.grupo, kHumano, QStringLiteral("Proyecto comunitario"), 100);
    // Setting deletedAt marks the Humano trait deleted, while an activity is still created under
    // it below.
    humano.deletedAt = QDateTime(QDate(2025, 2, 1), QTime(9, 0));
    r.rasgos = {lenExamen, lenTareas, sabExamen, sabPract, etica, humano};
    saveRasgos(r.rasgos);
    r.evidencias = {addEvidencia(r.grupo, lenExamen, QStringLiteral("Examen parcial"), QDate(2025, 3, 5), 2),
                    addEvidencia(r.grupo, lenTareas, QStringLiteral("Tarea 1: cuento"), QDate(2025, 2, 24), 2),
                    addEvidencia(r.grupo, sabPract, QStringLiteral("Práctica de laboratorio"), QDate(2025, 1, 13), 2),
                    addEvidencia(r.grupo, etica, QStringLiteral("Debate"), QDate(2025, 3, 10), 2),
                    addEvidencia(r.grupo, humano, QStringLiteral("Huerto escolar"), QDate(2025, 2, 3), 2)};
    const QList<double> notas{10, 8.25, 5.96, 7.5, 9, 6, 4.5, 8.95};
    // Every student is graded in the first and third activities, but only the first six in the
    // second, so two grades are missing. The second uses notas[(i+3)%8] and the third
    // notas[(i+5)%8]; student 0 gets 7.5 and 6.
    for (int i = 0; i < r.alumnos.size(); ++i) {
        addCalificacion(r.evidencias.at(0), r.alumnos.at(i), notas.at(i));
        if (i < 6)
            addCalificacion(r.evidencias.at(1), r.alumnos.at(i), notas.at((i + 3) % notas.size()));
        addCalificacion(r.evidencias.at(2), r.alumnos.at(i), notas.at((i + 5) % notas.size()));
    }
    // Left by another source: counts in the mean chip only.
    addCalificacion(r.evidencias.at(3), r.alumnos.at(0), -1);
    addCalificacion(r.evidencias.at(3), r.alumnos.at(1), 9);
    // Each student gets a mark on days 10 to 12, and a mark is falta when (i + d) % 7 == 0. That
    // happens for (4,10), (3,11) and (2,12), so 21 of 24 marks are presente, which is 87.5 %.
    QList<Asistencia> marks;
    for (int i = 0; i < r.alumnos.size(); ++i)
        for (int d = 10; d <= 12; ++d)
            marks.append(mark(r.grupo, r.alumnos.at(i), QDate(2025, 3, d),
                              (i + d) % 7 == 0 ? EstadoAsistencia::falta : EstadoAsistencia::presente));
    saveMarks(marks);
    return r;
}

// Types a grade into the first grade box's dialog and saves it.
void saveGrade(TrimestrePage* page, const QString& typed) {
    // Only the first gradeBox is clicked. If no CalificacionDialog opens, nothing is typed.
    click(child(page, QStringLiteral("gradeBox")));
    settle();
    if (auto* d = openDialog<CalificacionDialog>()) {
        d->calificacionField()->lineEdit()->setText(typed);
        d->confirmButton()->click();
    }
    settle();
}

void expandFirstRows(TrimestrePage* page, int count) {
    // Clicks at most `count` arrows, fewer when the page has fewer.
    const QList<QWidget*> arrows = all(page, QStringLiteral("expandirActividadButton"));
    for (int i = 0; i < count && i < arrows.size(); ++i)
        click(arrows.at(i));
    settle();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installLook();

    {
        // A new group: default traits, no activities, students.
        UiFixture ui(QSize(1100, 850));
        // Pinned before any data is added.
        pinToday(kToday);
        const Grupo g = addGrupo();
        addAlumno(g, QStringLiteral("Aguilar"), QStringLiteral("Luis"));
        TrimestrePage* page = openTrimestre(ui, g, 2);
        saveFull(ui, page, QStringLiteral("01-no-activities"));
        // Index 1 pictures the traits tab and index 3 the statistics tab.
        selectTab(page, 1);
        saveFull(ui, page, QStringLiteral("02-default-traits"));
        selectTab(page, 3);
        saveFull(ui, page, QStringLiteral("03-stats-no-grades"));
    }
    {
        // No students at all.
        UiFixture ui(QSize(1100, 850));
        pinToday(kToday);
        const Grupo g = addGrupo();
        TrimestrePage* page = openTrimestre(ui, g, 1);
        selectTab(page, 2);
        saveFull(ui, page, QStringLiteral("04-no-students-grades"));
        selectTab(page, 3);
        saveFull(ui, page, QStringLiteral("05-no-students-stats"));
    }
    {
        UiFixture ui(QSize(1100, 850));
        pinToday(kToday);
        // Each full-record fixture seeds its own copy of the record.
        const Record r = fullRecord();
        TrimestrePage* page = openTrimestre(ui, r.grupo, 2);
        saveFull(ui, page, QStringLiteral("06-activities"));
        expandFirstRows(page, 2);
        saveFull(ui, page, QStringLiteral("07-expanded-rows"));
        // A valid grade typed into the first box, pictured after saving.
        saveGrade(page, QStringLiteral("3.5"));
        saveFull(ui, page, QStringLiteral("07b-grade-saved"));

        // The field whose traits were all deleted: the warning dialog.
        QWidget* humano = campoCard(page, QStringLiteral("campoActividades"), kHumano);
        click(child(humano, QStringLiteral("nuevaActividadButton")));
        settle();
        if (auto* d = openDialog<SinRasgosDialog>()) {
            wait(100);
            save(d, QStringLiteral("08-sin-rasgos-dialog"));
            d->reject();
        }
        settle();

        click(child(campoCard(page, QStringLiteral("campoActividades"), kLenguajes),
                    QStringLiteral("nuevaActividadButton")));
        settle();
        if (auto* d = openDialog<NuevaActividadDialog>()) {
            d->nombreField()->lineEdit()->setText(QStringLiteral("Exposición oral"));
            wait(100);
            save(d, QStringLiteral("09-new-activity-dialog"));
            d->reject();
        }
        settle();

        click(child(page, QStringLiteral("gradeBox")));
        settle();
        if (auto* d = openDialog<CalificacionDialog>()) {
            wait(100);
            save(d, QStringLiteral("10-grade-dialog"));
            // A comma decimal is typed. The window picture that follows captures the invalid-grade
            // bar, and the dialog is then rejected because it stays open.
            d->calificacionField()->lineEdit()->setText(QStringLiteral("8,5"));
            d->confirmButton()->click();
            settle();
            saveFull(ui, page, QStringLiteral("11-grade-invalid-bar"));
            d->reject();
        }
        settle();

        click(child(page, QStringLiteral("renombrarActividadButton")));
        settle();
        if (auto* d = openDialog<RenombrarActividadDialog>()) {
            wait(100);
            save(d, QStringLiteral("12-rename-dialog"));
            d->reject();
        }
        click(child(page, QStringLiteral("eliminarActividadButton")));
        settle();
        if (auto* d = openDialog<ConfirmDialog>()) {
            wait(100);
            save(d, QStringLiteral("13-delete-activity-dialog"));
            d->reject();
        }
        settle();
        // The trait menu is pictured only when an activity shows a trait pill and a QMenu opens
        // from it.
        if (auto* trait = child<Pill>(page, QStringLiteral("actividadRasgo"))) {
            click(trait);
            settle();
            if (auto* menu = openDialog<QMenu>()) {
                wait(100);
                save(menu, QStringLiteral("14-trait-menu"));
                menu->close();
            }
        }

        selectTab(page, 1);
        saveFull(ui, page, QStringLiteral("15-traits"));
        // Inglés has no traits, and its add button opens the empty new-trait dialog.
        click(child(campoCard(page, QStringLiteral("campoRasgos"), kIngles), QStringLiteral("agregarRasgoButton")));
        settle();
        if (auto* d = openDialog<TrimestreRasgoDialog>()) {
            wait(100);
            save(d, QStringLiteral("16-new-trait-dialog"));
            d->reject();
        }
        settle();
        click(child(page, QStringLiteral("editarRasgoButton")));
        settle();
        if (auto* d = openDialog<TrimestreRasgoDialog>()) {
            wait(100);
            save(d, QStringLiteral("17-edit-trait-dialog"));
            d->reject();
        }
        settle();
        click(child(page, QStringLiteral("eliminarRasgoButton")));
        settle();
        if (auto* d = openDialog<ConfirmDialog>()) {
            wait(100);
            save(d, QStringLiteral("18-delete-trait-dialog"));
            d->reject();
        }
        settle();

        selectTab(page, 2);
        saveFull(ui, page, QStringLiteral("19-grades-tab"));
        selectTab(page, 3);
        saveFull(ui, page, QStringLiteral("20-stats-1100"));

        // The statistics and the summary cards alone, at the widths where
        // their layouts change.
        TrimestreLogic::EstadisticasGrupo e;
        {
            QList<RasgoEvaluacion> activos;
            for (const RasgoEvaluacion& x : r.rasgos)
                if (x.isActive())
                    activos.append(x);
            TablaCalificaciones t;
            for (const Evidencia& ev : r.evidencias)
                for (const Calificacion& c : storedGrades(ev))
                    t.insert(c);
            e = TrimestreLogic::calcularEstadisticas(r.alumnos, activos, r.evidencias, t);
        }
        for (int width : {800, 801, 1000}) {
            EstadisticasTab stats;
            // 87.5 is the attendance figure of the seeded marks.
            stats.set({e, 87.5, false});
            // The widget is first sized by heightForWidth, or 900 when that gives no height. After
            // it is shown, it is resized to the layout's total height for that width, so the
            // picture holds all its content.
            stats.resize(width, stats.heightForWidth(width) > 0 ? stats.heightForWidth(width) : 900);
            stats.show();
            settle();
            stats.resize(width, stats.layout()->totalHeightForWidth(width));
            settle();
            save(&stats, QStringLiteral("21-stats-%1").arg(width));
        }
        for (int width : {850, 851, 1100}) {
            SummaryCards cards;
            SummaryState s;
            s.alumnos = 8;
            s.rasgos = 5;
            s.asistenciaCargando = false;
            s.porcentajeAsistencia = 91.666;
            s.trimestre = 1;
            cards.set(s);
            cards.resize(width, 600);
            cards.show();
            settle();
            cards.resize(width, cards.layout()->totalHeightForWidth(width));
            settle();
            save(&cards, QStringLiteral("22-cards-%1").arg(width));
        }
    }
    {
        // Attendance 0.0 %: every mark falta.
        UiFixture ui(QSize(1100, 850));
        pinToday(kToday);
        const Grupo g = addGrupo();
        const Alumno a = addAlumno(g, QStringLiteral("Aguilar"), QStringLiteral("Luis"));
        const Alumno b = addAlumno(g, QStringLiteral("Balam"), QStringLiteral("Ana"), QStringLiteral("Femenino"));
        // Every mark is falta, so attendance is 0 of 2 present.
        saveMarks({mark(g, a, QDate(2025, 3, 10), EstadoAsistencia::falta),
                   mark(g, b, QDate(2025, 3, 10), EstadoAsistencia::falta)});
        TrimestrePage* page = openTrimestre(ui, g, 2);
        saveFull(ui, page, QStringLiteral("23-attendance-zero"));
        selectTab(page, 3);
        saveFull(ui, page, QStringLiteral("24-attendance-zero-stats"));
    }
    {
        // The activities could not be read.
        UiFixture ui(QSize(1100, 850));
        pinToday(kToday);
        const Grupo g = addGrupo();
        addAlumno(g, QStringLiteral("Aguilar"), QStringLiteral("Luis"));
        // Unparseable text under the activities' storage key makes their load fail.
        ui.store(LocalEvidenciaRepository::storageKey, QStringLiteral("{roto"));
        TrimestrePage* page = openTrimestre(ui, g, 1);
        saveFull(ui, page, QStringLiteral("25-load-failed"));
    }
    {
        // Loading: the first frame.
        UiFixture ui(QSize(1100, 700));
        pinToday(kToday);
        const Grupo g = addGrupo();
        // The page is pushed directly and pictured before any settle, so the shot shows its first
        // frame while still loading.
        auto* page = new TrimestrePage(g.id, g.nombreGenerado(), 1);
        ui.navigator->push(page);
        save(&ui.window, QStringLiteral("26-loading"));
        settle();
    }
    {
        // The smallest window: folded, one activity unfolded, a grade saved.
        UiFixture ui(QSize(800, 600));
        pinToday(kToday);
        // The same record at 800 by 600 shows the layout at its smallest window.
        const Record r = fullRecord();
        TrimestrePage* page = openTrimestre(ui, r.grupo, 2);
        saveFull(ui, page, QStringLiteral("28-800x600-folded"));
        expandFirstRows(page, 1);
        saveFull(ui, page, QStringLiteral("29-800x600-unfolded"));
        saveGrade(page, QStringLiteral("9.5"));
        saveFull(ui, page, QStringLiteral("30-800x600-grade-saved"));
    }
    {
        // The narrowest window.
        UiFixture ui(QSize(800, 700));
        pinToday(kToday);
        const Record r = fullRecord();
        TrimestrePage* page = openTrimestre(ui, r.grupo, 2);
        saveFull(ui, page, QStringLiteral("27-window-800"));
    }
    return 0;
}
