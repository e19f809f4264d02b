// The monthly attendance grid under the offscreen platform, through the
// real stores and repositories over a temporary preference store.

#include "pages/centros/records_test_support.h"

#include "pages/asistencia_mensual/asistencia_completa_page.h"
#include "pages/asistencia_mensual/asistencia_grid_model.h"
#include "pages/asistencia_mensual/asistencia_grid_view.h"
#include "providers/alumno_provider.h"
#include "providers/asistencia_provider.h"
#include "utils/calendario_sep.h"
#include "widgets/busy_button.h"

#include <QHelpEvent>
#include <QScrollBar>
#include <QSlider>

#include <functional>

using namespace rectest;

namespace {

const QDate kToday(2025, 3, 12); // a Wednesday

struct Clase {
    Grupo grupo;
    QList<Alumno> alumnos;
};

// Adds a centre, group "1º A" and up to three students; students must not exceed 3, the number of
// surnames listed.
Clase clase(int students = 3) {
    Clase c;
    const CentroTrabajo centro = addCentro(QStringLiteral("Escuela"));
    c.grupo = addGrupo(centro, QStringLiteral("1º"), QStringLiteral("A"));
    const QStringList apellidos{QStringLiteral("Aké"), QStringLiteral("Balam"), QStringLiteral("Chan")};
    for (int i = 0; i < students; ++i)
        c.alumnos.append(addAlumno(c.grupo, apellidos.at(i), QStringLiteral("Nombre")));
    return c;
}

// Loads the students before pushing the page, as the dashboard would, then settles so the grid is
// built before the view is returned.
AsistenciaTabView* open(Fixture& f, const Grupo& grupo) {
    // The opener (the dashboard) has loaded the group's students.
    AppStores::current().alumnos().loadAlumnos(grupo.id);
    auto* page = new AsistenciaCompletaPage(grupo.id, grupo.nombreGenerado());
    f.navigator->push(page);
    settle();
    return page->tabView();
}

// Scrolls so the day sits two columns from the left, with 44 as the per-day step these tests use,
// and clicks that cell's box; e.g. day 3 gives offset 0 and day 15 gives 12 * 44 = 528. Offsets
// below zero are clamped to 0.
void tap(AsistenciaTabView* view, int row, int day) {
    AsistenciaGridView* grid = view->grid();
    grid->setDayOffset(qMax(0, (day - 3) * 44));
    settle();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->boxRect(row, day - 1).center());
}

// Days are 1-based here while model columns are 0-based, so day 3 reads column 2.
QString letter(AsistenciaTabView* view, int row, int day) {
    return view->model()->index(row, day - 1).data().toString();
}

bool pending(AsistenciaTabView* view, int row, int day) {
    return view->model()->index(row, day - 1).data(AsistenciaGridModel::PendingRole).toBool();
}

// Filters the group's stored marks down to those whose date part is the given day.
QList<Asistencia> storedOn(const Grupo& grupo, const QDate& day) {
    QList<Asistencia> result;
    for (const Asistencia& a : marksOf(grupo))
        if (a.fecha.date() == day)
            result.append(a);
    return result;
}

// What the grid shows at the moment the store has taken the save: the
// write blocks the event loop, so "Guardando..." must have been painted
// before it. `during` runs there too.
struct DuringWrite {
    // Set on the first change signal only, so a test can tell the store notified at all.
    bool seen = false;
    bool saving = false;
    bool busy = false;
    // How many times the save button had painted when the store took the save.
    int paints = 0;
};

// Counts paints of the save button from before the save, then records the page's saving state,
// button busy state and paint count at the first change signal, runs during there (inside the
// write), and disconnects once the save has settled.
DuringWrite saveWatching(AsistenciaTabView* view, const std::function<void()>& during = {}) {
    DuringWrite at;
    screentest::PaintCounter paints(view->saveButton());
    const QMetaObject::Connection watch =
        QObject::connect(&AppStores::current().asistencias(), &AsistenciaProvider::changed, view, [&] {
            if (at.seen)
                return;
            at.seen = true;
            at.saving = view->isSaving();
            at.busy = view->saveButton()->isBusy();
            at.paints = paints.count();
            if (during)
                during();
        });
    view->guardarCambios();
    settle();
    QObject::disconnect(watch);
    return at;
}

} // namespace

class TestAsistenciaCompletaPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { installLook(); }
    void init() { pinToday(kToday); }

    // With no students only the empty-state child exists; the header and the non-working-days
    // legend are absent.
    void aGroupWithoutStudents() {
        Fixture f;
        const Clase c = clase(0);
        AsistenciaTabView* view = open(f, c.grupo);
        QVERIFY(child(view, QStringLiteral("sinAlumnos")));
        QVERIFY(!child(view, QStringLiteral("asistenciaHeader")));
        QVERIFY(!child(view, QStringLiteral("leyendaInhabiles")));
    }

    void tappingCyclesAndSavingWritesOnlyEditedCells() {
        Fixture f;
        const Clase c = clase();
        AsistenciaTabView* view = open(f, c.grupo);
        QCOMPARE(view->monthLabel()->text(), QStringLiteral("Marzo 2025"));
        QCOMPARE(view->model()->columnCount(), 31);
        // A working day with no stored mark shows "P" and is not pending, so the save button
        // starts disabled.
        QCOMPARE(letter(view, 0, 3), QStringLiteral("P"));
        QVERIFY(!view->saveButton()->isEnabled());

        tap(view, 0, 3);
        QCOMPARE(letter(view, 0, 3), QStringLiteral("F"));
        QVERIFY(pending(view, 0, 3));
        QVERIFY(view->saveButton()->isEnabled());
        // Three more taps bring the cell back to "P", so the tap cycle has four states, yet the
        // cell stays pending.
        for (int i = 0; i < 3; ++i)
            tap(view, 0, 3);
        QCOMPARE(letter(view, 0, 3), QStringLiteral("P"));
        QVERIFY(pending(view, 0, 3));

        const DuringWrite at = saveWatching(view);
        QVERIFY(at.seen);
        QVERIFY(at.saving);
        QVERIFY(at.busy);
        QVERIFY2(at.paints >= 1, "\"Guardando...\" was not painted before the write");
        QVERIFY(!view->isSaving());
        QVERIFY(!view->saveButton()->isEnabled());
        QCOMPARE(barText(view), QStringLiteral("Pase de lista del mes guardado correctamente"));
        const QList<Asistencia> stored = marksOf(c.grupo);
        // Only the one edited cell is written, as "presente" at midnight on 3 March, although
        // every other working cell also shows "P".
        QCOMPARE(stored.size(), 1);
        QCOMPARE(toString(stored.first().estado), QStringLiteral("presente"));
        QCOMPARE(stored.first().fecha, QDateTime(QDate(2025, 3, 3), QTime(0, 0)));
    }

    void savingReusesIdsAndWritesOneRecordPerEdit() {
        Fixture f;
        const Clase c = clase();
        // Row 1 already has an absence on the 4th, so one tap there moves it from "F" to
        // "retardo".
        const Asistencia existing = mark(c.grupo, c.alumnos.at(1), QDate(2025, 3, 4), EstadoAsistencia::falta);
        saveMarks({existing});
        AsistenciaTabView* view = open(f, c.grupo);
        QCOMPARE(letter(view, 1, 4), QStringLiteral("F"));
        for (int row = 0; row < 3; ++row) {
            tap(view, row, 4);
            tap(view, row, 5);
        }
        // Three rows times two days gives six edits; the save writes six records, not seven,
        // because the edit over the stored mark keeps its id.
        QCOMPARE(view->model()->pendientes().count(), 6);
        view->guardarCambios();
        settle();
        const QList<Asistencia> stored = marksOf(c.grupo);
        QCOMPARE(stored.size(), 6);
        const QList<Asistencia> day4 = storedOn(c.grupo, QDate(2025, 3, 4));
        QCOMPARE(day4.size(), 3);
        for (const Asistencia& a : day4)
            if (a.alumnoId == c.alumnos.at(1).id) {
                QCOMPARE(a.id, existing.id);
                QCOMPARE(toString(a.estado), QStringLiteral("retardo"));
            }
        QVERIFY(!view->saveButton()->isEnabled());
    }

    void monthNavigationDropsPendingEdits() {
        Fixture f;
        const Clase c = clase();
        AsistenciaTabView* view = open(f, c.grupo);
        tap(view, 0, 3);
        // Changing month drops the unsaved tap instead of carrying it over or saving it.
        view->cambiarMes(-1);
        settle();
        QCOMPARE(view->monthLabel()->text(), QStringLiteral("Febrero 2025"));
        QCOMPARE(view->model()->columnCount(), 28);
        QVERIFY(!view->model()->hasPendientes());
        QVERIFY(!view->saveButton()->isEnabled());
        // Two steps back from February cross the year into December 2024.
        for (int i = 0; i < 2; ++i)
            view->cambiarMes(-1);
        settle();
        QCOMPARE(view->monthLabel()->text(), QStringLiteral("Diciembre 2024"));
        view->cambiarMes(1);
        settle();
        QCOMPARE(view->monthLabel()->text(), QStringLiteral("Enero 2025"));
        // No column is today's outside the current month.
        for (int column = 0; column < view->model()->columnCount(); ++column)
            QVERIFY(!view->model()->isHoy(column));
        // A pending tap in January is likewise dropped by going back to today's month.
        tap(view, 0, 7);
        view->irAHoy();
        settle();
        QCOMPARE(view->monthLabel()->text(), QStringLiteral("Marzo 2025"));
        QVERIFY(!view->model()->hasPendientes());
        // Column 11 is 12 March, today, and its weekday header reads "Mi".
        QVERIFY(view->model()->isHoy(11));
        QCOMPARE(view->model()->headerData(11, Qt::Horizontal, AsistenciaGridModel::WeekdayRole).toString(),
                 QStringLiteral("Mi"));
    }

    void aLeapFebruary() {
        // Pinned before the fixture, so the page opens on February 2024, a leap month of 29
        // columns.
        pinToday(QDate(2024, 2, 10));
        Fixture f;
        const Clase c = clase(1);
        AsistenciaTabView* view = open(f, c.grupo);
        QCOMPARE(view->model()->columnCount(), 29);
    }

    void opensScrolledToTodayAndTheSliderFollows() {
        Fixture f;
        const Clase c = clase();
        AsistenciaTabView* view = open(f, c.grupo);
        AsistenciaGridView* grid = view->grid();
        // Today's column is 11, centred at 11 * 44 - 22 = 462, so the grid must scroll past 462
        // for that offset not to be clamped.
        QVERIFY(grid->maxDayOffset() > 462);
        QCOMPARE(grid->dayOffset(), 11 * 44 - 22);
        view->moveSlider(0.5);
        QCOMPARE(grid->dayOffset(), qRound(0.5 * grid->maxDayOffset()));
        QCOMPARE(view->sliderValue(), 0.5);
        // A scroll within the threshold leaves the slider alone; a larger one moves it.
        grid->setDayOffset(grid->dayOffset() + 1);
        QCOMPARE(view->sliderValue(), 0.5);
        // Scrolling to the end pushes the slider to 1.0 and its widget to its maximum.
        grid->setDayOffset(grid->maxDayOffset());
        QCOMPARE(view->sliderValue(), 1.0);
        QCOMPARE(view->slider()->value(), view->slider()->maximum());
    }

    void opensOnTheFirstAtOffsetZero() {
        // Today is column 0 here, and the view opens at offset 0 rather than centring it.
        pinToday(QDate(2025, 3, 1));
        Fixture f;
        const Clase c = clase(1);
        AsistenciaTabView* view = open(f, c.grupo);
        QCOMPARE(view->grid()->dayOffset(), 0);
    }

    void nonWorkingDaysIgnoreTapsAndCarryTooltips() {
        Fixture f;
        const Clase c = clase();
        // A stored absence on Saturday 15 March, which the grid must neither show nor let a tap
        // edit.
        saveMarks({mark(c.grupo, c.alumnos.at(0), QDate(2025, 3, 15), EstadoAsistencia::falta)});
        AsistenciaTabView* view = open(f, c.grupo);
        QCOMPARE(view->model()->tipoDia(14), TipoDiaEscolar::finDeSemana);
        tap(view, 0, 15);
        QVERIFY(!view->model()->hasPendientes());
        QVERIFY(letter(view, 0, 15).isEmpty());
        // The expected tooltip text comes from the fallback calendar, matching the grid, since
        // this fixture loads no calendar.
        const CalendarioSEP sep(CalendarioEscolar::fallback());
        AsistenciaGridView* grid = view->grid();
        const QPoint at = grid->cellRect(0, 14).center();
        QCOMPARE(grid->toolTipAt(at), sep.obtenerTooltipInhabil(QDate(2025, 3, 15)));
        QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        // sendEvent returning true means the viewport handled the tooltip request.
        QVERIFY(QApplication::sendEvent(grid->viewport(), &help));
        // Header cells of working days carry their tooltip too.
        grid->setDayOffset(0);
        // Column 11 is today, a working day, and its header still gives the calendar's tooltip for
        // that date.
        QCOMPARE(grid->toolTipAt(grid->headerRect(11).center()), sep.obtenerTooltipInhabil(kToday));
    }

    void onlyTheGroupsStudentsAreRowsAndSaved() {
        Fixture f;
        const Clase c = clase(2);
        const CentroTrabajo otra = addCentro(QStringLiteral("Otra"));
        const Grupo g2 = addGrupo(otra, QStringLiteral("2º"), QStringLiteral("B"));
        const Alumno intruso = addAlumno(g2, QStringLiteral("Zapata"), QStringLiteral("Zoe"));
        AsistenciaTabView* view = open(f, c.grupo);
        // Another screen loads another group's students into the shared store.
        AppStores::current().alumnos().loadAlumnos(g2.id);
        settle();
        QVERIFY(child(view, QStringLiteral("sinAlumnos")));
        AppStores::current().alumnos().loadAlumnos(c.grupo.id);
        settle();
        QCOMPARE(view->model()->rowCount(), 2);
        tap(view, 0, 3);
        view->guardarCambios();
        settle();
        for (const Asistencia& a : marksOf(c.grupo))
            QVERIFY(a.alumnoId != intruso.id);
        // The save writes only this group's student and nothing under the other group.
        QVERIFY(marksOf(g2).isEmpty());
    }

    void marksOfAnotherMonthInTheStoreAreNotShown() {
        Fixture f;
        const Clase c = clase(1);
        const Asistencia feb = mark(c.grupo, c.alumnos.at(0), QDate(2025, 2, 3), EstadoAsistencia::falta);
        saveMarks({feb});
        AsistenciaTabView* view = open(f, c.grupo);
        // The store ends up holding February while the grid shows March.
        AppStores::current().asistencias().loadAsistencias(c.grupo.id, 2025, 2);
        settle();
        QCOMPARE(letter(view, 0, 3), QStringLiteral("P"));
        tap(view, 0, 3);
        view->guardarCambios();
        settle();
        const QList<Asistencia> march = storedOn(c.grupo, QDate(2025, 3, 3));
        QCOMPARE(march.size(), 1);
        // The March edit becomes a new record; the February record keeps its id and stays.
        QVERIFY(march.first().id != feb.id);
        QCOMPARE(storedOn(c.grupo, QDate(2025, 2, 3)).first().id, feb.id);
    }

    void whileSavingNothingElseMoves() {
        Fixture f;
        const Clase c = clase(1);
        AsistenciaTabView* view = open(f, c.grupo);
        tap(view, 0, 3);
        // Pressed while the write runs (the store notifies from inside it).
        const DuringWrite at = saveWatching(view, [view] {
            view->cambiarMes(1);
            view->irAHoy();
            view->tapCell(0, 3);
            view->guardarCambios();
        });
        QVERIFY(at.saving);
        QCOMPARE(view->monthLabel()->text(), QStringLiteral("Marzo 2025"));
        // tapCell(0, 3) hits column 3, the 4th, which stays "P" because taps are ignored while
        // saving.
        QCOMPARE(letter(view, 0, 4), QStringLiteral("P"));
        settle();
        // A single record shows that the nested save call wrote nothing more.
        QCOMPARE(marksOf(c.grupo).size(), 1);
        QCOMPARE(view->mesActual().month(), 3);
    }

    void aFailedSaveKeepsTheEdits() {
        Fixture f;
        const Clase c = clase(1);
        AsistenciaTabView* view = open(f, c.grupo);
        tap(view, 0, 3);
        // Writes fail from here on, so the save must leave the edit pending, the button enabled
        // and not busy, and show the failure text.
        f.breakWrites();
        view->guardarCambios();
        settle();
        QVERIFY(!view->isSaving());
        QVERIFY(!view->saveButton()->isBusy());
        QVERIFY(view->saveButton()->isEnabled());
        QVERIFY(pending(view, 0, 3));
        QCOMPARE(letter(view, 0, 3), QStringLiteral("F"));
        QCOMPARE(barText(view), QStringLiteral("No se pudo guardar el pase de lista."));
    }
};

QTEST_MAIN(TestAsistenciaCompletaPage)
#include "tst_asistencia_completa_page.moc"
