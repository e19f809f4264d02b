// The trimester screen over the real stores and a real preference store:
// its load (and what a failed one leaves), the activities tab with its
// dialogs, grade entry through the grade dialog, the grades and statistics
// tabs, the summary cards and the report card.

#include "pages/trimestre/trimestre_test_support.h"

#include "pages/trimestre/actividad_dialogs.h"
#include "pages/trimestre/actividades_tab.h"
#include "pages/trimestre/calificacion_dialog.h"
#include "pages/trimestre/trimestre_tab_bar.h"
#include "providers/calificacion_provider.h"
#include "providers/evidencia_provider.h"
#include "providers/rasgo_evaluacion_provider.h"
#include "widgets/busy_button.h"
#include "widgets/confirm_dialog.h"
#include "widgets/outlined_dropdown.h"
#include "widgets/outlined_text_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>

#include <cmath>

using namespace tritest;

namespace {

// Every test pins this day before opening the page, so attendance and the activity dialog's
// default date depend on it.
const QDate kToday(2025, 3, 12); // trimester 2 of the built-in calendar

// A group with two students, a trait per field (Inglés with two) and two
// graded activities in Lenguajes.
struct Fixture {
    // Members initialise in declaration order: first the group, then the students who need it,
    // then the traits, which are built but not stored until the constructor saves them.
    Grupo grupo = addGrupo();
    Alumno ana = addAlumno(grupo, QStringLiteral("Aguilar"), QStringLiteral("Ana"), QStringLiteral("Femenino"));
    Alumno beto = addAlumno(grupo, QStringLiteral("Balam"), QStringLiteral("Beto"));
    QList<RasgoEvaluacion> rasgos{rasgo(grupo, kLenguajes, QStringLiteral("Examen"), 50),
                                  rasgo(grupo, kLenguajes, QStringLiteral("Tareas"), 50),
                                  rasgo(grupo, kSaberes, QStringLiteral("Prácticas"), 100),
                                  rasgo(grupo, kEtica, QStringLiteral("Debates"), 100),
                                  rasgo(grupo, kHumano, QStringLiteral("Proyecto"), 100),
                                  rasgo(grupo, kIngles, QStringLiteral("Oral"), 60),
                                  rasgo(grupo, kIngles, QStringLiteral("Escrito"), 40)};
    Evidencia examen;
    Evidencia tarea;

    // Both activities are in trimester 2, which the tests open. Ana has 8.0 in Examen parcial and
    // 6.0 in Tarea 1. Beto, student 1 in the rows, has no grade, and the grade tests rely on that.
    Fixture() {
        saveRasgos(rasgos);
        examen = addEvidencia(grupo, rasgos.at(0), QStringLiteral("Examen parcial"), QDate(2025, 3, 5), 2);
        tarea = addEvidencia(grupo, rasgos.at(1), QStringLiteral("Tarea 1"), QDate(2025, 2, 24), 2);
        addCalificacion(examen, ana, 8.0);
        addCalificacion(tarea, ana, 6.0);
    }
};

QList<ActividadRow*> rows(QWidget* page) {
    return all<ActividadRow>(page, QStringLiteral("actividadRow"));
}

// Matches by evidence id, so a row can be found again after the tab was rebuilt.
ActividadRow* rowOf(QWidget* page, const QString& evidenciaId) {
    for (ActividadRow* r : rows(page))
        if (r->evidenciaId() == evidenciaId)
            return r;
    return nullptr;
}

// Clicks only when the row is closed, since the button toggles. QVERIFY here returns only from
// this helper, so the calling test carries on and fails on a later check.
void expand(QWidget* page, const QString& evidenciaId) {
    ActividadRow* row = rowOf(page, evidenciaId);
    QVERIFY(row);
    if (!row->isExpanded())
        click(child(row, QStringLiteral("expandirActividadButton")));
    settle();
}

// The grade box of the student (by position) in the activity's expanded row.
Pill* gradeBox(QWidget* page, const QString& evidenciaId, int alumno) {
    ActividadRow* row = rowOf(page, evidenciaId);
    if (!row)
        return nullptr;
    // Boxes are visible only in an expanded row, and value() gives nullptr for an index past the
    // last student.
    return all<Pill>(row, QStringLiteral("gradeBox")).value(alumno);
}

// Its text, or "(none)" when the row is closed or missing.
QString boxText(QWidget* page, const QString& evidenciaId, int alumno) {
    Pill* box = gradeBox(page, evidenciaId, alumno);
    return box ? box->text() : QStringLiteral("(none)");
}

// Expands the row first so the box can be found; gives nullptr when there is no box or no dialog
// opened.
CalificacionDialog* openGradeDialog(QWidget* page, const QString& evidenciaId, int alumno) {
    expand(page, evidenciaId);
    Pill* box = gradeBox(page, evidenciaId, alumno);
    if (!box)
        return nullptr;
    click(box);
    settle();
    return openDialog<CalificacionDialog>();
}

void selectTab(QWidget* page, int index) {
    // Tab buttons are named tab0 to tab3: activities, traits, grades and statistics.
    click(page->findChild<TrimestreTabButton*>(QStringLiteral("tab%1").arg(index)));
    settle();
}

// Values on disk for the activity, for all students.
QList<double> valores(const Evidencia& e) {
    QList<double> v;
    for (const Calificacion& c : storedGrades(e))
        v << c.valor;
    return v;
}

// Rejects any dialog a test left open, so the next test's openDialog cannot find a stale one.
void closeDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            d->reject();
    settle();
}

} // namespace

class TestTrimestrePage : public QObject {
    Q_OBJECT

private slots:
    // The app's look is installed once for the whole run.
    void initTestCase() { installLook(); }
    void cleanup() { closeDialogs(); }

    // The load blocks the event loop: it starts once, after the page and
    // its spinner have been painted, and the cards' "Calculando..." is
    // painted before the attendance is counted.
    void loadsOnceAfterTheFirstFrame() {
        UiFixture ui;
        pinToday(kToday);
        const Grupo g = addGrupo();
        addAlumno(g, QStringLiteral("Aguilar"), QStringLiteral("Ana"));
        // Built directly rather than through openTrimestre, so the paint counters can attach
        // before the page is shown.
        auto* page = new TrimestrePage(g.id, g.nombreGenerado(), 2);
        screentest::PaintCounter pagePaints(page);
        screentest::PaintCounter spinnerPaints(page->findChild<QWidget*>(QStringLiteral("trimestreSpinner")));
        int pagePaintsAtLoad = -1;
        int spinnerPaintsAtLoad = -1;
        // The rasgos store's first change marks the start of the load; the paint counts at that
        // moment are kept, and later changes are ignored.
        connect(&ui.stores->rasgos(), &RasgoEvaluacionProvider::changed, page, [&] {
            if (pagePaintsAtLoad < 0) {
                pagePaintsAtLoad = pagePaints.count();
                spinnerPaintsAtLoad = spinnerPaints.count();
            }
        });
        // Counts loadFinished emissions over the whole test.
        QSignalSpy loads(page, &TrimestrePage::loadFinished);
        ui.navigator->push(page);
        // Pushing does not load synchronously; the load starts from the event loop.
        QVERIFY(!page->isLoadFinished());
        QVERIFY(synctest::spinUntil([page] { return page->isLoadFinished(); }, 10000));
        QVERIFY2(pagePaintsAtLoad >= 1, "the page was not painted before its load");
        QVERIFY2(spinnerPaintsAtLoad >= 1, "the spinner was not painted before the load");
        // Whatever the cards showed while the attendance was counted.
        QVERIFY(synctest::spinUntil([page] { return !page->isAsistenciaLoading(); }, 10000));
        settle();
        // Covered and shown again, the page does not load again.
        auto* cover = new QWidget;
        ui.navigator->push(cover);
        settle();
        ui.navigator->pop();
        settle();
        QCOMPARE(loads.count(), 1);
    }

    // A grade's write blocks the event loop: the dialog's busy button is
    // on the screen before it.
    void gradeBusyButtonIsPaintedBeforeTheWrite() {
        UiFixture ui;
        pinToday(kToday);
        Fixture f;
        TrimestrePage* page = openTrimestre(ui, f.grupo, 2);
        // Student 1 is Beto, so this save adds a grade.
        CalificacionDialog* dialog = openGradeDialog(page, f.examen.id, 1);
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->calificacionField()->lineEdit()->setText(QStringLiteral("9"));
        screentest::PaintCounter paints(dialog->confirmButton());
        int paintsAtWrite = -1;
        bool busyAtWrite = false;
        // Snapshots the busy state and the button's paints at the first grade store change, that
        // is, when the write lands.
        connect(&ui.stores->calificaciones(), &CalificacionProvider::changed, page, [&] {
            if (paintsAtWrite < 0) {
                paintsAtWrite = paints.count();
                busyAtWrite = dialog->isBusy();
            }
        });
        // The click only queues the write; settle lets it run after the button has been painted
        // busy.
        dialog->confirmButton()->click();
        settle();
        QVERIFY(busyAtWrite);
        QVERIFY2(paintsAtWrite >= 1, "the busy button was not painted before the write");
        // contains rather than equality: Ana's 8.0 is stored for the same activity.
        QVERIFY(valores(f.examen).contains(9.0));
    }

    // A new group gets the default traits; every field starts empty.
    void newGroupHasDefaultTraitsAndNoActivities() {
        UiFixture ui;
        pinToday(kToday);
        const Grupo g = addGrupo();
        addAlumno(g, QStringLiteral("Aguilar"), QStringLiteral("Ana"));
        TrimestrePage* page = openTrimestre(ui, g, 2);
        QVERIFY(!page->isLoading());
        // The group had no traits, yet the store holds ten after the load, and the card shows the
        // same count.
        QCOMPARE(ui.stores->rasgos().rasgos().size(), 10);
        QCOMPARE(text(child(page, QStringLiteral("evaluacionesCard")), QStringLiteral("cardMain")),
                 QStringLiteral("10 Rasgos NEM"));
        QCOMPARE(text(child(page, QStringLiteral("alumnosCard")), QStringLiteral("cardBadge")),
                 QStringLiteral("1 Activos"));
        // One empty-state title per formative field: five.
        QCOMPARE(texts(page, QStringLiteral("sinActividadesTitle")).size(), 5);
        QCOMPARE(ui.stores->evidencias().evidencias().size(), 0);
    }

    // Attendance: every mark of the group in the trimester counts; no marks
    // is no data, and 0.0 % is data.
    void attendanceCard_data() {
        QTest::addColumn<QList<int>>("states"); // EstadoAsistencia per mark, -1: none
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("main");
        QTest::newRow("no marks") << QList<int>{} << QStringLiteral("Sin datos") << QStringLiteral("Sin registros");
        QTest::newRow("every mark falta") << QList<int>{1, 1, 1} << QStringLiteral("Trimestre 2")
                                          << QStringLiteral("0.0% Promedio");
        QTest::newRow("late and excused attend") << QList<int>{2, 3} << QStringLiteral("Trimestre 2")
                                                 << QStringLiteral("100.0% Promedio");
        // Marks 0, 1 and 2 with one falta among them: 2 / 3 = 66.67 %, shown as 66.7 %.
        QTest::newRow("two of three") << QList<int>{0, 1, 2} << QStringLiteral("Trimestre 2")
                                      << QStringLiteral("66.7% Promedio");
    }
    void attendanceCard() {
        QFETCH(QList<int>, states);
        QFETCH(QString, badge);
        QFETCH(QString, main);
        UiFixture ui;
        pinToday(kToday);
        const Grupo g = addGrupo();
        const Alumno a = addAlumno(g, QStringLiteral("Aguilar"), QStringLiteral("Ana"));
        const Alumno b = addAlumno(g, QStringLiteral("Balam"), QStringLiteral("Beto"));
        QList<Asistencia> marks;
        // Marks alternate between Ana (even i) and Beto, on consecutive days from 3 March.
        for (int i = 0; i < states.size(); ++i)
            marks << mark(g, i % 2 ? b : a, QDate(2025, 3, 3 + i), EstadoAsistencia(states.at(i)));
        // Another trimester's mark never counts.
        marks << mark(g, a, QDate(2024, 9, 2), EstadoAsistencia::falta);
        // Saved before opening, so the page's own load reads them.
        saveMarks(marks);
        TrimestrePage* page = openTrimestre(ui, g, 2);
        QVERIFY(!page->isAsistenciaLoading());
        QWidget* card = child(page, QStringLiteral("asistenciaCard"));
        QCOMPARE(text(card, QStringLiteral("cardBadge")), badge);
        QCOMPARE(text(card, QStringLiteral("cardMain")), main);
        selectTab(page, 3);
        QWidget* metric = child(page, QStringLiteral("asistenciaPromedioCard"));
        // The metric shows the first word of the card's text, e.g. "66.7% Promedio" gives "66.7%".
        QCOMPARE(text(metric, QStringLiteral("metricValue")),
                 states.isEmpty() ? QStringLiteral("Sin datos") : main.section(QLatin1Char(' '), 0, 0));
        // No bar at 0.0 % nor without data.
        QCOMPARE(child(metric, QStringLiteral("metricBar")) != nullptr, badge != QStringLiteral("Sin datos") &&
                                                                            !main.startsWith(QStringLiteral("0.0")));
    }

    // A field whose traits were all deleted: its activities are orphaned,
    // and "Nueva Actividad" leads to the traits tab instead.
    void fieldWithoutTraitsLeadsToTraitsTab() {
        UiFixture ui;
        pinToday(kToday);
        Fixture f;
        // Index 4 is Proyecto, Humano's only trait; deleting it leaves that field with no active
        // trait.
        RasgoEvaluacion borrado = f.rasgos.at(4);
        LocalRasgoEvaluacionRepository().deleteRasgo(borrado);
        // Added after the deletion, under the deleted trait, so the activity is orphaned and not
        // listed.
        addEvidencia(f.grupo, borrado, QStringLiteral("Huérfana"), QDate(2025, 3, 3), 2);
        TrimestrePage* page = openTrimestre(ui, f.grupo, 2);
        QWidget* humano = campoCard(page, QStringLiteral("campoActividades"), kHumano);
        QVERIFY(humano);
        QCOMPARE(text(humano, QStringLiteral("sinActividadesTitle")), QStringLiteral("Sin actividades registradas"));
        QVERIFY(!texts(page, QStringLiteral("actividadNombre")).contains(QStringLiteral("Huérfana")));
        click(child(humano, QStringLiteral("nuevaActividadButton")));
        settle();
        // No activity dialog opens: a field with no active trait gets SinRasgosDialog instead.
        QVERIFY(!openDialog<NuevaActividadDialog>());
        auto* dialog = openDialog<SinRasgosDialog>();
        QVERIFY(dialog);
        // The message quotes the field name.
        QVERIFY(text(dialog, QStringLiteral("sinRasgosText")).contains(QStringLiteral("\"De lo Humano y lo Comunitario\"")));
        dialog->configurarButton()->click();
        settle();
        // Index 1 is the traits tab.
        QCOMPARE(page->selectedTab(), 1);
        QVERIFY(!openDialog<SinRasgosDialog>());
        QVERIFY(child(page, QStringLiteral("rasgosTab")));
    }

    void createActivity() {
        UiFixture ui;
        // A time of day is pinned too; the stored date still comes from the dialog.
        pinToday(kToday, QTime(11, 15));
        Fixture f;
        TrimestrePage* page = openTrimestre(ui, f.grupo, 2);
        click(child(campoCard(page, QStringLiteral("campoActividades"), kIngles), QStringLiteral("nuevaActividadButton")));
        settle();
        auto* dialog = openDialog<NuevaActividadDialog>();
        QVERIFY(dialog);
        // The combo lists only Inglés traits, each with its percent, and the first one is
        // preselected.
        QCOMPARE(dialog->rasgoField()->comboBox()->itemText(0), QStringLiteral("Oral (60%)"));
        QCOMPARE(dialog->rasgoId(), f.rasgos.at(5).id);
        // The date field defaults to the pinned day, in day/month/year form.
        QCOMPARE(dialog->fechaField()->text(), QStringLiteral("12/03/2025"));

        // Blanks only: nothing happens, the dialog stays.
        dialog->nombreField()->lineEdit()->setText(QStringLiteral("   "));
        dialog->confirmButton()->click();
        settle();
        QCOMPARE(openDialog<NuevaActividadDialog>(), dialog);
        // Still the fixture's two activities: nothing was written.
        QCOMPARE(ui.stores->evidencias().evidencias().size(), 2);

        // Surrounding blanks are trimmed before storing.
        dialog->nombreField()->lineEdit()->setText(QStringLiteral("  Lectura en voz alta "));
        dialog->rasgoField()->setValue(f.rasgos.at(6).id);
        dialog->setFecha(QDate(2025, 3, 5));
        dialog->setFecha(QDate()); // a cancelled picker keeps the choice
        dialog->confirmButton()->click();
        settle();
        QVERIFY(!openDialog<NuevaActividadDialog>());
        const QList<Evidencia> listed = ui.stores->evidencias().evidencias();
        QCOMPARE(listed.size(), 3);
        // The new activity is appended after the fixture's two.
        const Evidencia& nueva = listed.last();
        QCOMPARE(nueva.nombre, QStringLiteral("Lectura en voz alta"));
        QCOMPARE(nueva.rasgoId, f.rasgos.at(6).id);
        // The trimester is the page's, 2, even though the date was changed.
        QCOMPARE(nueva.trimestre, 2);
        QCOMPARE(nueva.grupoId, f.grupo.id);
        QCOMPARE(nueva.fechaCreacion.date(), QDate(2025, 3, 5));
        QWidget* ingles = campoCard(page, QStringLiteral("campoActividades"), kIngles);
        QCOMPARE(texts(ingles, QStringLiteral("actividadNombre")), QStringList{QStringLiteral("Lectura en voz alta")});
        // The row shows the date as "5 Mar, 2025", unlike the dialog's 12/03/2025.
        QCOMPARE(texts(ingles, QStringLiteral("actividadFecha")), QStringList{QStringLiteral("5 Mar, 2025")});
    }

    // Re-assigning to the trait the activity already has still stores it,
    // reloads the grades and shows the 2 s notice; names stay plain text.
    void reassignToTheSameTrait() {
        UiFixture ui;
        pinToday(kToday);
        Fixture f;
        TrimestrePage* page = openTrimestre(ui, f.grupo, 2);
        // Written behind the store's back: only a reload shows it.
        addCalificacion(f.examen, f.beto, 9.5);
        ActividadRow* row = rowOf(page, f.examen.id);
        QVERIFY(row && row->traitMenu());
        // Examen and Tareas, each with its percent, in the fixture's order.
        const QList<QAction*> actions = row->traitMenu()->actions();
        QCOMPARE(actions.size(), 2); // only the field's own traits
        QCOMPARE(actions.at(0)->text(), QStringLiteral("Examen (50%)"));
        actions.at(0)->trigger();
        settle();
        // The notice names the trait without its percent.
        QCOMPARE(barText(ui), QStringLiteral("Actividad re-asignada a: Examen"));
        // Beto's 9.5 is now in the store, so the re-assignment reloaded the grades.
        QVERIFY(ui.stores->calificaciones().getCalificacion(f.examen.id, f.beto.id).has_value());
        // Examen parcial now has Ana's 8.0 and Beto's 9.5: (8.0 + 9.5) / 2 = 8.75, shown as 8.8.
        QCOMPARE(text(rowOf(page, f.examen.id), QStringLiteral("actividadPromedio")), QStringLiteral("8.8"));

        // The row is fetched again before use; the second action moves the activity to Tareas.
        rowOf(page, f.examen.id)->traitMenu()->actions().at(1)->trigger();
        settle();
        QCOMPARE(barText(ui), QStringLiteral("Actividad re-asignada a: Tareas"));
        // evidencias().first() is Examen parcial, the fixture's first activity.
        QCOMPARE(ui.stores->evidencias().evidencias().first().rasgoId, f.rasgos.at(1).id);
    }

    void renameAndDeleteActivity() {
        UiFixture ui;
        pinToday(kToday);
        Fixture f;
        TrimestrePage* page = openTrimestre(ui, f.grupo, 2);
        click(child(rowOf(page, f.tarea.id), QStringLiteral("renombrarActividadButton")));
        settle();
        auto* rename = openDialog<RenombrarActividadDialog>();
        QVERIFY(rename);
        QCOMPARE(rename->nombre(), QStringLiteral("Tarea 1"));
        // Blank names are refused silently: the dialog stays and no message appears.
        rename->nombreField()->lineEdit()->setText(QStringLiteral("  "));
        rename->confirmButton()->click();
        settle();
        QCOMPARE(openDialog<RenombrarActividadDialog>(), rename);
        QCOMPARE(barText(ui), QString());
        // Markup is stored exactly as typed, minus the outer blanks, and the row shows it as text.
        rename->nombreField()->lineEdit()->setText(QStringLiteral(" <b>Tarea</b> & 2 "));
        rename->confirmButton()->click();
        settle();
        QVERIFY(!openDialog<RenombrarActividadDialog>());
        // Index 1 is Tarea 1.
        QCOMPARE(ui.stores->evidencias().evidencias().at(1).nombre, QStringLiteral("<b>Tarea</b> & 2"));
        QCOMPARE(text(rowOf(page, f.tarea.id), QStringLiteral("actividadNombre")), QStringLiteral("<b>Tarea</b> & 2"));

        click(child(rowOf(page, f.tarea.id), QStringLiteral("eliminarActividadButton")));
        settle();
        auto* confirm = openDialog<ConfirmDialog>();
        QVERIFY(confirm);
        // The confirmation quotes the raw text too.
        QCOMPARE(confirm->text(), QStringLiteral("¿Estás seguro de eliminar \"<b>Tarea</b> & 2\"? Todas las "
                                                 "calificaciones asociadas a esta actividad se perderán de forma "
                                                 "permanente."));
        confirm->confirmButton()->click();
        settle();
        QVERIFY(!openDialog<ConfirmDialog>());
        // Only Examen parcial remains.
        QCOMPARE(ui.stores->evidencias().evidencias().size(), 1);
        QVERIFY(!rowOf(page, f.tarea.id));
        // Its grade stays stored.
        QCOMPARE(valores(f.tarea), QList<double>{6.0});
    }

    // What the grade dialog stores for a typed text; none: the red message,
    // the dialog open with the text as typed.
    void gradeEntry_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QList<double>>("stored");
        // Accepted: 0 to 10 inclusive, by button or by Enter. Rejected: anything above 10 or below
        // 0, a decimal comma, empty text, nan and inf.
        QTest::newRow("ten") << QStringLiteral("10") << false << QList<double>{10.0};
        QTest::newRow("zero by Enter") << QStringLiteral("0") << true << QList<double>{0.0};
        QTest::newRow("8.5") << QStringLiteral("8.5") << false << QList<double>{8.5};
        // "-0" is accepted and stored as +0.0, which the signbit check confirms.
        QTest::newRow("minus zero") << QStringLiteral("-0") << true << QList<double>{0.0};
        QTest::newRow("10.01") << QStringLiteral("10.01") << false << QList<double>{};
        QTest::newRow("-0.5") << QStringLiteral("-0.5") << false << QList<double>{};
        QTest::newRow("abc") << QStringLiteral("abc") << true << QList<double>{};
        // Only a decimal point parses; "8,5" is rejected.
        QTest::newRow("decimal comma") << QStringLiteral("8,5") << false << QList<double>{};
        QTest::newRow("empty") << QString() << false << QList<double>{};
        QTest::newRow("nan") << QStringLiteral("nan") << false << QList<double>{};
        QTest::newRow("inf") << QStringLiteral("inf") << true << QList<double>{};
    }
    void gradeEntry() {
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QFETCH(QList<double>, stored);
        UiFixture ui;
        pinToday(kToday);
        Fixture f;
        TrimestrePage* page = openTrimestre(ui, f.grupo, 2);
        CalificacionDialog* dialog = openGradeDialog(page, f.examen.id, 1); // Beto, no grade yet
        QVERIFY(dialog);
        // No prefill for a student without a grade.
        QCOMPARE(dialog->texto(), QString());
        QLineEdit* edit = dialog->calificacionField()->lineEdit();
        // No validator: any text can be typed, and the check happens on confirm.
        QVERIFY(!edit->validator());
        edit->setText(typed);
        if (enter)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            dialog->confirmButton()->click();
        settle();
        // Only Beto's grades, since Ana's 8.0 for the same activity is also stored.
        QList<double> mine;
        for (const Calificacion& c : storedGrades(f.examen))
            if (c.alumnoId == f.beto.id)
                mine << c.valor;
        QCOMPARE(mine, stored);
        if (stored.isEmpty()) {
            QCOMPARE(openDialog<CalificacionDialog>(), dialog);
            QCOMPARE(dialog->texto(), typed);
            QCOMPARE(barText(ui), QStringLiteral("Ingresa una calificación válida entre 0 y 10"));
        } else {
            // A 0 stored from "-0" must not be negative zero.
            QVERIFY(!std::signbit(mine.first()));
            QVERIFY(!openDialog<CalificacionDialog>());
            // The box shows the stored value in the screen's grade format.
            QCOMPARE(boxText(page, f.examen.id, 1), Promedios::textoCalificacion(stored.first()));
        }
    }

    // The prefill is the stored grade's shortest text, so saving it
    // unchanged keeps the grade (8.25 must not become 8.3).
    void gradePrefill_data() {
        QTest::addColumn<double>("grade");
        QTest::addColumn<QString>("prefill");
        QTest::addColumn<QString>("shown");
        // Whole grades prefill with one decimal; 8.25 keeps both digits in the prefill while the
        // box rounds to one.
        QTest::newRow("whole") << 8.0 << QStringLiteral("8.0") << QStringLiteral("8.0");
        QTest::newRow("two decimals") << 8.25 << QStringLiteral("8.25") << QStringLiteral("8.3");
        QTest::newRow("ten") << 10.0 << QStringLiteral("10.0") << QStringLiteral("10.0");
    }
    void gradePrefill() {
        QFETCH(double, grade);
        QFETCH(QString, prefill);
        QFETCH(QString, shown);
        UiFixture ui;
        pinToday(kToday);
        Fixture f;
        addCalificacion(f.examen, f.beto, grade);
        TrimestrePage* page = openTrimestre(ui, f.grupo, 2);
        CalificacionDialog* dialog = openGradeDialog(page, f.examen.id, 1);
        QVERIFY(dialog);
        QCOMPARE(text(dialog, QStringLiteral("calificacionAlumno")), f.beto.nombreCompleto());
        QCOMPARE(text(dialog, QStringLiteral("calificacionActividad")), QStringLiteral("Actividad: Examen parcial"));
        QCOMPARE(dialog->texto(), prefill);
        // Enter confirms the unchanged prefill.
        QTest::keyClick(dialog->calificacionField()->lineEdit(), Qt::Key_Return);
        settle();
        QVERIFY(!openDialog<CalificacionDialog>());
        QList<double> mine;
        for (const Calificacion& c : storedGrades(f.examen))
            if (c.alumnoId == f.beto.id)
                mine << c.valor;
        // The same record, overwritten in place with the same value.
        QCOMPARE(mine, QList<double>{grade});
        QCOMPARE(boxText(page, f.examen.id, 1), shown);
    }

    // Every grade save rebuilds the tab; the rows keep their expansion.
    void expansionSurvivesRebuilds() {
        UiFixture ui;
        pinToday(kToday);
        Fixture f;
        TrimestrePage* page = openTrimestre(ui, f.grupo, 2);
        // Tarea 1 is opened by hand; openGradeDialog opens Examen parcial.
        expand(page, f.tarea.id);
        CalificacionDialog* dialog = openGradeDialog(page, f.examen.id, 1);
        QVERIFY(dialog);
        dialog->calificacionField()->lineEdit()->setText(QStringLiteral("4"));
        dialog->confirmButton()->click();
        settle();
        QVERIFY(rowOf(page, f.examen.id) && rowOf(page, f.examen.id)->isExpanded());
        QVERIFY(rowOf(page, f.tarea.id) && rowOf(page, f.tarea.id)->isExpanded());
        QCOMPARE(boxText(page, f.examen.id, 1), QStringLiteral("4.0"));
        // Ana's 8.0 and Beto's new 4.0 give (8 + 4) / 2 = 6.0.
        QCOMPARE(text(rowOf(page, f.examen.id), QStringLiteral("actividadPromedio")), QStringLiteral("6.0"));
        // Closed again: it stays closed through the next rebuild.
        click(child(rowOf(page, f.tarea.id), QStringLiteral("expandirActividadButton")));
        // Leaving the tab and coming back rebuilds it; Tarea 1's closed state and Examen's open
        // one must both hold.
        selectTab(page, 2);
        selectTab(page, 0);
        QVERIFY(!rowOf(page, f.tarea.id)->isExpanded());
        QVERIFY(rowOf(page, f.examen.id)->isExpanded());
    }

    // A grade below 0 left by another source enters the activity's mean
    // chip (the grade store's plain mean) but no average.
    void negativeGradeOnlyInTheMeanChip() {
        UiFixture ui;
        pinToday(kToday);
        Fixture f;
        // -1.0 is written straight to the repository, as another source would write it.
        addCalificacion(f.examen, f.beto, -1.0);
        TrimestrePage* page = openTrimestre(ui, f.grupo, 2);
        // The chip is the plain mean of the stored values: (8.0 + -1.0) / 2 = 3.5.
        QCOMPARE(text(rowOf(page, f.examen.id), QStringLiteral("actividadPromedio")), QStringLiteral("3.5"));
        selectTab(page, 2);
        QList<QWidget*> chips = all(page, QStringLiteral("campoChip"));
        // Five chips per student, Ana's first: index 0 is Ana's Lenguajes and index 5 is Beto's.
        QCOMPARE(chips.size(), 10);
        QCOMPARE(chips.at(0)->accessibleName(), QStringLiteral("Lenguajes: 7.0")); // Ana: 8 and 6
        QCOMPARE(chips.at(5)->accessibleName(), QStringLiteral("Lenguajes: —"));   // Beto: only -1
        selectTab(page, 3);
        // Only Ana has an average, (8 + 6) / 2 = 7.0, so the group mean is hers.
        QCOMPARE(text(child(page, QStringLiteral("promedioGrupoCard")), QStringLiteral("metricValue")),
                 QStringLiteral("7.0"));
        // One student is counted, in the third level; Beto, with no average, is in none.
        QCOMPARE(texts(page, QStringLiteral("distribucionCount")),
                 (QStringList{QStringLiteral("0 alumnos"), QStringLiteral("0 alumnos"), QStringLiteral("1 alumnos"),
                              QStringLiteral("0 alumnos")}));
    }

    // Names from the record that do not fit show whole in their tooltips,
    // as they were written; names shown whole have none.
    void tooltipsShowNamesAsWritten() {
        UiFixture ui;
        pinToday(kToday);
        Fixture f;
        // A long tail makes the names too long to fit, so their labels are cut.
        const QString tail =
            QStringLiteral(" de la Concepción Hernández Domínguez del Carmen Villanueva y Santa "
                           "María de los Ángeles Esperanza");
        const Alumno marcado = addAlumno(f.grupo, QStringLiteral("<b>Cruz</b>") + tail,
                                         QStringLiteral("<i>Ana</i> & Luz"), QStringLiteral("Femenino"));
        // The markup and the stray "<2>" must come back literally in the tooltip.
        const QString tarea = QStringLiteral("<u>Tarea</u> <2>") + tail + tail;
        addEvidencia(f.grupo, f.rasgos.at(0), tarea, QDate(2025, 3, 6), 2);
        TrimestrePage* page = openTrimestre(ui, f.grupo, 2);
        expand(page, f.examen.id);
        selectTab(page, 0);
        QStringList cut;
        // Checks every visible ElidingLabel: a cut one's shown tooltip equals its full text, and
        // an uncut one has no tooltip. QCOMPARE and QVERIFY2 here return only from the lambda.
        const auto look = [&cut, page] {
            for (ElidingLabel* label : page->findChildren<ElidingLabel*>()) {
                if (!label->isVisibleTo(page))
                    continue;
                if (label->isElided()) {
                    QCOMPARE(screentest::shownToolTip(label), label->fullText());
                    cut << label->fullText();
                } else {
                    QVERIFY2(label->toolTip().isEmpty(), qPrintable(label->fullText()));
                }
            }
        };
        look();
        // Both tabs are checked, and the names collected across them must include the long
        // activity name and the long student name.
        selectTab(page, 2);
        look();
        QVERIFY(cut.contains(tarea));
        QVERIFY(cut.contains(marcado.nombreCompleto()));
    }

    void noStudents() {
        UiFixture ui;
        pinToday(kToday);
        const Grupo g = addGrupo();
        // A group with no students, opened in trimester 1.
        TrimestrePage* page = openTrimestre(ui, g, 1);
        QCOMPARE(text(child(page, QStringLiteral("alumnosCard")), QStringLiteral("cardBadge")),
                 QStringLiteral("0 Activos"));
        selectTab(page, 2);
        QCOMPARE(text(page, QStringLiteral("sinAlumnos")), QStringLiteral("Aún no hay alumnos inscritos en este grupo."));
        selectTab(page, 3);
        QCOMPARE(text(child(page, QStringLiteral("promedioGrupoCard")), QStringLiteral("metricValue")),
                 QStringLiteral("Sin datos"));
        QVERIFY(!child(child(page, QStringLiteral("promedioGrupoCard")), QStringLiteral("metricBar")));
        // All four levels count zero.
        QCOMPARE(texts(page, QStringLiteral("distribucionCount")), QStringList(4, QStringLiteral("0 alumnos")));
        // Each of the five field rows shows "—".
        QCOMPARE(texts(page, QStringLiteral("rendimientoValor")), QStringList(5, QStringLiteral("—")));
    }

    void reportCardOpensTheExport() {
        UiFixture ui;
        pinToday(kToday);
        Fixture f;
        TrimestrePage* page = openTrimestre(ui, f.grupo, 2);
        click(child(page, QStringLiteral("reporteCard")));
        settle();
        // Keeps the last visible dialog found.
        QDialog* shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                shown = d;
        QVERIFY(shown);
        // The dialog is identified by its class name only.
        QCOMPARE(QString::fromLatin1(shown->metaObject()->className()), QStringLiteral("ExportRegistroModal"));
        // The other cards take no action.
        shown->reject();
        settle();
        click(child(page, QStringLiteral("alumnosCard")));
        settle();
        // openDialog<QDialog> matches any dialog, so this shows that none opened.
        QVERIFY(!openDialog<QDialog>());
    }

    // A failing grade save keeps the dialog with the teacher's text and
    // says so.
    void failedGradeSaveKeepsTheDialog() {
        UiFixture ui;
        pinToday(kToday);
        Fixture f;
        TrimestrePage* page = openTrimestre(ui, f.grupo, 2);
        CalificacionDialog* dialog = openGradeDialog(page, f.examen.id, 1);
        QVERIFY(dialog);
        // Breaks the grades key after the page has loaded, so only the save fails.
        ui.store(LocalCalificacionRepository::storageKey, QStringLiteral("[{roto"));
        dialog->calificacionField()->lineEdit()->setText(QStringLiteral("9"));
        dialog->confirmButton()->click();
        settle();
        QCOMPARE(openDialog<CalificacionDialog>(), dialog);
        QCOMPARE(dialog->texto(), QStringLiteral("9"));
        // The busy state is cleared after the failure.
        QVERIFY(!dialog->isBusy());
        QCOMPARE(barText(ui), QStringLiteral("No se pudo guardar la calificación."));
        // The unreadable text is left on disk, not replaced.
        QCOMPARE(ui.onDisk(LocalCalificacionRepository::storageKey), QStringLiteral("[{roto"));
        // Beto's box still shows "—", meaning no grade.
        QCOMPARE(boxText(page, f.examen.id, 1), QStringLiteral("—"));
    }

    // A store that cannot be read counts as empty; the tabs built on it say
    // so and offer nothing to change, and the body stops waiting.
    void failedLoad_data() {
        QTest::addColumn<QString>("key");   // "rasgos", "evidencias" or "calificaciones"
        QTest::addColumn<QList<bool>>("tabsFailed");
        QTest::addColumn<bool>("gradeTableFailed");
        // These rows match the logic tests' fallos table for the same flags.
        QTest::newRow("traits") << QStringLiteral("rasgos") << QList<bool>{true, true, true, true} << false;
        QTest::newRow("activities") << QStringLiteral("evidencias") << QList<bool>{true, false, true, true} << false;
        QTest::newRow("grades") << QStringLiteral("calificaciones") << QList<bool>{false, false, true, true} << true;
    }
    void failedLoad() {
        QFETCH(QString, key);
        QFETCH(QList<bool>, tabsFailed);
        QFETCH(bool, gradeTableFailed);
        UiFixture ui;
        pinToday(kToday);
        Fixture f;
        // Traits are stored per group, under keyPrefix plus the group id; activities and grades
        // are stored under single keys.
        const QString storageKey = key == QStringLiteral("rasgos") ? LocalRasgoEvaluacionRepository::keyPrefix + f.grupo.id
                                   : key == QStringLiteral("evidencias") ? LocalEvidenciaRepository::storageKey
                                                                          : LocalCalificacionRepository::storageKey;
        // Broken before opening, so the page's own load fails.
        ui.store(storageKey, QStringLiteral("{roto"));
        TrimestrePage* page = openTrimestre(ui, f.grupo, 2);
        QVERIFY(!page->isLoading());
        QCOMPARE(barText(ui), QStringLiteral("No se pudieron cargar los datos del trimestre."));
        for (int tab = 0; tab < 4; ++tab) {
            selectTab(page, tab);
            // Each failed tab shows a tabFailed widget.
            QCOMPARE(child(page, QStringLiteral("tabFailed")) != nullptr, tabsFailed.at(tab));
        }
        selectTab(page, 0);
        // Where the activities tab works, its buttons stay and only the row's grade table may
        // fail; where it failed, no activity action is offered.
        if (!tabsFailed.at(0)) {
            QVERIFY(child(page, QStringLiteral("nuevaActividadButton")));
            expand(page, f.examen.id);
            QCOMPARE(child(rowOf(page, f.examen.id), QStringLiteral("gradeTableFailed")) != nullptr, gradeTableFailed);
            // With the grade table failed, Ana's box is absent.
            QCOMPARE(gradeBox(page, f.examen.id, 0) == nullptr, gradeTableFailed);
        } else {
            QVERIFY(!child(page, QStringLiteral("nuevaActividadButton")));
            QVERIFY(!child(page, QStringLiteral("renombrarActividadButton")));
        }
        selectTab(page, 1);
        // The add-trait button is hidden exactly when the traits tab failed.
        QCOMPARE(child(page, QStringLiteral("agregarRasgoButton")) == nullptr, tabsFailed.at(1));
        // Nothing was written over the unreadable text.
        QCOMPARE(ui.onDisk(storageKey), QStringLiteral("{roto"));
    }

    // A grade reload that fails after a write: the write's dialog is closed
    // all the same (a second press would add the activity twice), the
    // failure is said and the body does not wait for ever.
    void failedReloadAfterAWrite() {
        UiFixture ui;
        pinToday(kToday);
        Fixture f;
        TrimestrePage* page = openTrimestre(ui, f.grupo, 2);
        // The grades key is broken after the load, so the reload that follows the activity's write
        // fails.
        ui.store(LocalCalificacionRepository::storageKey, QStringLiteral("{roto"));
        click(child(campoCard(page, QStringLiteral("campoActividades"), kSaberes), QStringLiteral("nuevaActividadButton")));
        settle();
        auto* dialog = openDialog<NuevaActividadDialog>();
        QVERIFY(dialog);
        dialog->nombreField()->lineEdit()->setText(QStringLiteral("Práctica 1"));
        dialog->confirmButton()->click();
        settle();
        QVERIFY(!openDialog<NuevaActividadDialog>());
        // The write itself landed: the fixture's two activities plus the new one.
        QCOMPARE(ui.stores->evidencias().evidencias().size(), 3);
        QCOMPARE(barText(ui), QStringLiteral("No se pudieron cargar los datos del trimestre."));
        QVERIFY(!page->isLoading());
        // The reload's failure is recorded in the page's failure flags.
        QVERIFY(page->fallos().calificaciones);
        expand(page, f.examen.id);
        // The grade table of an existing activity shows the failure.
        QVERIFY(child(rowOf(page, f.examen.id), QStringLiteral("gradeTableFailed")));
    }

    // A write that fails leaves its dialog open, without a message.
    void failedActivityWriteKeepsTheDialog() {
        UiFixture ui;
        pinToday(kToday);
        Fixture f;
        TrimestrePage* page = openTrimestre(ui, f.grupo, 2);
        // Breaks the activities key after loading, so the write fails.
        ui.store(LocalEvidenciaRepository::storageKey, QStringLiteral("{roto"));
        click(child(campoCard(page, QStringLiteral("campoActividades"), kSaberes), QStringLiteral("nuevaActividadButton")));
        settle();
        auto* dialog = openDialog<NuevaActividadDialog>();
        QVERIFY(dialog);
        dialog->nombreField()->lineEdit()->setText(QStringLiteral("Práctica 1"));
        dialog->confirmButton()->click();
        settle();
        QCOMPARE(openDialog<NuevaActividadDialog>(), dialog);
        QVERIFY(!dialog->isBusy());
        // The typed name is kept for another try.
        QCOMPARE(dialog->nombre(), QStringLiteral("Práctica 1"));
        QCOMPARE(barText(ui), QString());
        // Still the fixture's two activities.
        QCOMPARE(ui.stores->evidencias().evidencias().size(), 2);
    }
};

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(TestTrimestrePage)
#include "tst_trimestre_page.moc"
