// How the trimester screen follows its stores: a grade saved updates the
// widgets already on the screen (its line, the mean chip, the averages and
// the statistics) and leaves them showing what a screen built afresh over
// the same stores shows; a folded activity builds its grade table only
// when unfolded; any other change builds the tab again with the same rows
// unfolded and the same scroll position.

#include "pages/trimestre/trimestre_test_support.h"

#include "pages/trimestre/actividades_tab.h"
#include "pages/trimestre/calificacion_dialog.h"
#include "pages/trimestre/trimestre_tab_bar.h"
#include "providers/alumno_provider.h"
#include "providers/calificacion_provider.h"
#include "providers/evidencia_provider.h"
#include "widgets/busy_button.h"
#include "widgets/outlined_text_field.h"

#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <algorithm>

using namespace tritest;

namespace {

const QDate kToday(2025, 3, 12); // trimester 2 of the built-in calendar

// Three students; two traits in Lenguajes, one in Saberes; three activities
// in Lenguajes (two graded) and one in Saberes without grades.
struct Fixture {
    Grupo grupo = addGrupo();
    Alumno ana =
        addAlumno(grupo, QStringLiteral("Aguilar"), QStringLiteral("Ana"), QStringLiteral("Femenino"));
    Alumno beto = addAlumno(grupo, QStringLiteral("Balam"), QStringLiteral("Beto"));
    Alumno ceci =
        addAlumno(grupo, QStringLiteral("Canul"), QStringLiteral("Ceci"), QStringLiteral("Femenino"));
    QList<RasgoEvaluacion> rasgos{rasgo(grupo, kLenguajes, QStringLiteral("Examen"), 50),
                                  rasgo(grupo, kLenguajes, QStringLiteral("Tareas"), 50),
                                  rasgo(grupo, kSaberes, QStringLiteral("Prácticas"), 100)};
    Evidencia examen;
    Evidencia tarea;
    Evidencia lectura;
    Evidencia practica;

    Fixture() {
        saveRasgos(rasgos);
        examen = addEvidencia(grupo, rasgos.at(0), QStringLiteral("Examen parcial"), QDate(2025, 3, 5), 2);
        tarea = addEvidencia(grupo, rasgos.at(1), QStringLiteral("Tarea 1"), QDate(2025, 2, 24), 2);
        lectura = addEvidencia(grupo, rasgos.at(1), QStringLiteral("Lectura"), QDate(2025, 2, 26), 2);
        practica = addEvidencia(grupo, rasgos.at(2), QStringLiteral("Práctica 1"), QDate(2025, 3, 3), 2);
        addCalificacion(examen, ana, 8.0);
        addCalificacion(examen, beto, 9.5);
        addCalificacion(tarea, ana, 6.0);
        addCalificacion(lectura, beto, 7.0);
    }
    QStringList evidenciaIds() const { return {examen.id, tarea.id, lectura.id, practica.id}; }
};

ActividadRow* rowOf(QWidget* page, const QString& evidenciaId) {
    for (ActividadRow* r : all<ActividadRow>(page, QStringLiteral("actividadRow")))
        if (r->evidenciaId() == evidenciaId)
            return r;
    return nullptr;
}

void unfold(QWidget* page, const QString& evidenciaId) {
    ActividadRow* row = rowOf(page, evidenciaId);
    QVERIFY(row);
    if (!row->isExpanded())
        click(child(row, QStringLiteral("expandirActividadButton")));
    settle();
    QVERIFY(row->isExpanded());
}

void selectTab(QWidget* page, int index) {
    click(page->findChild<TrimestreTabButton*>(QStringLiteral("tab%1").arg(index)));
    settle();
}

// Types the grade into the dialog of the student's box and saves it.
void saveThroughDialog(QWidget* page, const QString& evidenciaId, int alumno, const QString& typed) {
    ActividadRow* row = rowOf(page, evidenciaId);
    QVERIFY(row);
    Pill* box = all<Pill>(row, QStringLiteral("gradeBox")).value(alumno);
    QVERIFY(box);
    click(box);
    settle();
    auto* dialog = openDialog<CalificacionDialog>();
    QVERIFY(dialog);
    dialog->calificacionField()->lineEdit()->setText(typed);
    dialog->confirmButton()->click();
    settle();
    QVERIFY(!openDialog<CalificacionDialog>());
}

// What the screen's body (summary cards and tab) shows, widget by widget
// in reading order: where each shown widget sits in the scrolled content,
// its kind and name, and its text or filled fraction.
QStringList shownTab(TrimestrePage* page) {
    QWidget* holder = page->findChild<QWidget*>(QStringLiteral("trimestreHolder"));
    struct Item {
        QPoint at;
        QString line;
    };
    QList<Item> items;
    for (QWidget* w : holder->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(holder) || qobject_cast<TrimestreTabButton*>(w))
            continue;
        QString what;
        if (auto* elided = qobject_cast<ElidingLabel*>(w))
            what = elided->fullText();
        else if (auto* label = qobject_cast<QLabel*>(w))
            what = label->text();
        else if (auto* pill = qobject_cast<Pill*>(w))
            what = pill->text();
        else if (auto* strip = qobject_cast<ProgressStrip*>(w))
            what = strip->fraction() ? QString::number(*strip->fraction()) : QStringLiteral("empty");
        else if (!w->accessibleName().isEmpty())
            what = w->accessibleName();
        const QRect r(w->mapTo(holder, QPoint(0, 0)), w->size());
        items.append({r.topLeft(),
                      QStringLiteral("%1,%2 %3x%4 %5 %6: %7")
                          .arg(r.x())
                          .arg(r.y())
                          .arg(r.width())
                          .arg(r.height())
                          .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), what)});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.at.y() != b.at.y() ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
    });
    QStringList lines;
    for (const Item& item : items)
        lines << item.line;
    return lines;
}

// The selected tab's content as painted (the tab bar fades for a while).
QImage tabImage(TrimestrePage* page) {
    for (const char* name : {"actividadesTab", "rasgosTab", "calificacionesTab", "estadisticasTab"})
        if (QWidget* tab = child(page, QString::fromLatin1(name)))
            return tab->grab().toImage();
    return {};
}

// Opens a second screen over the same stores on the same tab with the same
// rows unfolded, and compares what both show. The first screen is read
// before: the second one's loads rebuild it.
void compareWithFreshScreen(UiFixture& ui, TrimestrePage* patched, const Grupo& grupo, int tab,
                            const QStringList& unfolded) {
    settle();
    const QStringList before = shownTab(patched);
    const QImage beforeImage = tabImage(patched);
    auto* fresh = new TrimestrePage(grupo.id, grupo.nombreGenerado(), 2);
    ui.navigator->push(fresh);
    QVERIFY(synctest::spinUntil(
        [fresh] { return fresh->isLoadFinished() && !fresh->isLoading() && !fresh->isAsistenciaLoading(); },
        waits::kMs));
    settle();
    if (tab != 0)
        selectTab(fresh, tab);
    for (const QString& id : unfolded)
        unfold(fresh, id);
    settle();
    const QStringList after = shownTab(fresh);
    for (qsizetype i = 0; i < std::max(before.size(), after.size()); ++i)
        QCOMPARE(before.value(i), after.value(i));
    QVERIFY2(beforeImage == tabImage(fresh), "the patched tab is not painted as a fresh one");
    ui.navigator->pop();
    settle();
}

} // namespace

class TestTrimestreRefresh : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installLook(); }

    // Grade saves on the activities tab: a new grade, a changed one, the
    // last student's, one on a folded activity unfolded afterwards, the
    // first grade of an activity (its mean chip appears), and a grade that
    // a reload no longer finds (the chip goes). The rows and their boxes
    // stay the same widgets, and the tab then shows what a fresh one shows.
    void gradeSavesPatchTheActivitiesTab() {
        UiFixture ui;
        pinToday(kToday);
        Fixture f;
        TrimestrePage* page = openTrimestre(ui, f.grupo, 2);
        QSignalSpy rebuilds(page, &TrimestrePage::rebuilt);
        unfold(page, f.examen.id);
        const QPointer<ActividadRow> examen = rowOf(page, f.examen.id);
        const QPointer<ActividadRow> tarea = rowOf(page, f.tarea.id);
        const QPointer<Pill> cajaAna = all<Pill>(examen, QStringLiteral("gradeBox")).value(0);
        QVERIFY(cajaAna);

        saveThroughDialog(page, f.examen.id, 2, QStringLiteral("10")); // Ceci, the last student: new
        saveThroughDialog(page, f.examen.id, 0, QStringLiteral("5"));  // Ana: 8 -> 5, green to red
        QVERIFY2(cajaAna, "the grade box was built anew");
        QCOMPARE(cajaAna->text(), QStringLiteral("5.0"));
        QCOMPARE(text(examen, QStringLiteral("actividadPromedio")), QStringLiteral("8.2"));
        ui.stores->calificaciones().setCalificacion(f.ceci.id, f.tarea.id, 7.5); // folded
        settle();
        QCOMPARE(text(tarea, QStringLiteral("actividadPromedio")), QStringLiteral("6.8"));
        unfold(page, f.tarea.id);
        QCOMPARE(all<Pill>(tarea, QStringLiteral("gradeBox")).value(2)->text(), QStringLiteral("7.5"));
        ui.stores->calificaciones().setCalificacion(f.ana.id, f.practica.id, 9.0); // first grade
        settle();
        QCOMPARE(text(rowOf(page, f.practica.id), QStringLiteral("actividadPromedio")),
                 QStringLiteral("9.0"));
        // Lectura's only grade taken away behind the store, then reloaded.
        QList<Calificacion> kept;
        for (const Calificacion& c :
             LocalCalificacionRepository().getCalificacionesPorEvidencias(f.evidenciaIds()))
            if (c.evidenciaId != f.lectura.id)
                kept << c;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Calificacion& c : kept)
            list.push_back(c.toJson());
        ui.store(LocalCalificacionRepository::storageKey, QString::fromStdString(list.dump()));
        ui.stores->calificaciones().loadCalificaciones(f.evidenciaIds());
        settle();
        QCOMPARE(text(rowOf(page, f.lectura.id), QStringLiteral("actividadPromedio")), QString());

        QVERIFY(examen && tarea && cajaAna);
        QCOMPARE(rowOf(page, f.examen.id), examen.data());
        QCOMPARE(all<Pill>(examen, QStringLiteral("gradeBox")).value(0), cajaAna.data());
        QCOMPARE(rebuilds.count(), 0);
        compareWithFreshScreen(ui, page, f.grupo, 0, {f.examen.id, f.tarea.id});
    }

    // Grades from elsewhere while the grades tab or the statistics are
    // shown: the chips, the group mean, the buckets and the field means
    // follow, and match a fresh screen.
    void gradeChangesPatchTheAveragesAndStatistics_data() {
        QTest::addColumn<int>("tab");
        QTest::newRow("grades") << 2;
        QTest::newRow("statistics") << 3;
    }
    void gradeChangesPatchTheAveragesAndStatistics() {
        QFETCH(int, tab);
        UiFixture ui;
        pinToday(kToday);
        Fixture f;
        TrimestrePage* page = openTrimestre(ui, f.grupo, 2);
        selectTab(page, tab);
        QSignalSpy rebuilds(page, &TrimestrePage::rebuilt);
        CalificacionProvider& grades = ui.stores->calificaciones();
        grades.setCalificacion(f.ceci.id, f.examen.id, 4.0); // Ceci's first: a new overall average
        settle();
        grades.setCalificacion(f.ana.id, f.examen.id, 10.0);
        settle();
        grades.setCalificacion(f.beto.id, f.practica.id, 2.0); // a field's first group mean
        settle();
        grades.setCalificacion(f.ceci.id, f.examen.id, 9.0); // the last student, changed
        settle();
        QCOMPARE(rebuilds.count(), 0);
        if (tab == 3) {
            QCOMPARE(text(child(page, QStringLiteral("promedioGrupoCard")), QStringLiteral("metricValue")),
                     QStringLiteral("7.4"));
            QCOMPARE(texts(page, QStringLiteral("rendimientoValor")).value(1), QStringLiteral("2.0"));
        } else {
            QCOMPARE(all(page, QStringLiteral("campoChip")).value(10)->accessibleName(),
                     QStringLiteral("Lenguajes: 9.0"));
        }
        compareWithFreshScreen(ui, page, f.grupo, tab, {});
    }

    // The grade table of a folded activity is built when it is first
    // unfolded, with the grades as they are then.
    void foldedActivityHasNoGradeTable() {
        UiFixture ui;
        pinToday(kToday);
        Fixture f;
        TrimestrePage* page = openTrimestre(ui, f.grupo, 2);
        ActividadRow* row = rowOf(page, f.examen.id);
        QVERIFY(row);
        QVERIFY(!row->isExpanded());
        QVERIFY(!row->findChild<QWidget*>(QStringLiteral("gradeTable")));
        QVERIFY(page->findChildren<Pill*>(QStringLiteral("gradeBox")).isEmpty());
        ui.stores->calificaciones().setCalificacion(f.ceci.id, f.examen.id, 3.0);
        settle();
        unfold(page, f.examen.id);
        QStringList boxes;
        for (Pill* box : row->findChildren<Pill*>(QStringLiteral("gradeBox")))
            boxes << box->text();
        QCOMPARE(boxes, (QStringList{QStringLiteral("8.0"), QStringLiteral("9.5"), QStringLiteral("3.0")}));
        // Folded again it keeps its table; the other rows still have none.
        click(child(row, QStringLiteral("expandirActividadButton")));
        settle();
        QVERIFY(!row->isExpanded());
        QCOMPARE(page->findChildren<Pill*>(QStringLiteral("gradeBox")).size(), 3);
    }

    // Changes other than grades build the tab again: the unfolded rows stay
    // unfolded and the content stays where it was scrolled.
    void otherChangesKeepUnfoldedRowsAndScroll_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("activity renamed") << QStringLiteral("rename");
        QTest::newRow("activity added") << QStringLiteral("add");
        QTest::newRow("student added") << QStringLiteral("student");
    }
    void otherChangesKeepUnfoldedRowsAndScroll() {
        QFETCH(QString, change);
        UiFixture ui(QSize(1100, 700));
        pinToday(kToday);
        Fixture f;
        TrimestrePage* page = openTrimestre(ui, f.grupo, 2);
        unfold(page, f.examen.id);
        unfold(page, f.practica.id);
        QScrollBar* bar =
            page->findChild<QScrollArea*>(QStringLiteral("trimestreScroll"))->verticalScrollBar();
        QVERIFY(bar->maximum() > 200);
        bar->setValue(bar->maximum() - 40);
        const int scrolled = bar->value();
        settle();
        QSignalSpy rebuilds(page, &TrimestrePage::rebuilt);
        if (change == QLatin1String("rename")) {
            Evidencia renamed = f.tarea;
            renamed.nombre = QStringLiteral("Tarea 1 (corregida)");
            ui.stores->evidencias().updateEvidencia(renamed);
        } else if (change == QLatin1String("add")) {
            ui.stores->evidencias().addEvidencia(QDateTime(QDate(2025, 3, 10), QTime(9, 0)), f.grupo.id,
                                                 QStringLiteral("Ensayo"), f.rasgos.at(1).id, 2);
        } else {
            addAlumno(f.grupo, QStringLiteral("Dzul"), QStringLiteral("Dora"));
            ui.stores->alumnos().loadAlumnos(f.grupo.id);
        }
        settle();
        QVERIFY(rebuilds.count() >= 1);
        QVERIFY(rowOf(page, f.examen.id)->isExpanded());
        QVERIFY(rowOf(page, f.practica.id)->isExpanded());
        QVERIFY(!rowOf(page, f.tarea.id)->isExpanded());
        QCOMPARE(bar->value(), scrolled);
    }
};

QTEST_MAIN(TestTrimestreRefresh)
#include "tst_trimestre_refresh.moc"
