// Renders the monthly attendance grid offscreen in its states, for a look
// by eye:
//   QT_QPA_PLATFORM=offscreen asistencia_shots
// The pictures land in /tmp/asistencia-shots/*.png.

#include "pages/centros/records_test_support.h"

#include "pages/asistencia_mensual/asistencia_completa_page.h"
#include "pages/asistencia_mensual/asistencia_grid_model.h"
#include "pages/asistencia_mensual/asistencia_grid_view.h"
#include "providers/alumno_provider.h"
#include "providers/asistencia_provider.h"
#include "providers/calendario_provider.h"
#include "repositories/local_calendario_repository.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTimer>
#include <QToolTip>

#include <utility>

using namespace rectest;

namespace {

// Spins a local event loop for the given milliseconds, so queued events, timers and repaints run
// before the next step instead of being skipped by a plain sleep.
void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Creates the shots folder under the system temp directory if needed, then lets pending work
// settle and waits 120 ms so the last layout and paint are done before the widget is grabbed to
// name.png.
void save(QWidget* w, const QString& name) {
    const QString dir = QDir::temp().filePath(QStringLiteral("asistencia-shots"));
    QDir().mkpath(dir);
    settle();
    wait(120);
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Builds one calendar event as ordered JSON with a single date; the motive key is added only when
// one is passed.
nlohmann::ordered_json evento(const char* tipo, const char* fecha, const char* motivo = nullptr) {
    nlohmann::ordered_json e{{"fecha", fecha}, {"tipo", tipo}};
    if (motivo)
        e["motivo"] = motivo;
    return e;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installLook();
    // Fixes today at 12 March 2025, so the page opens on March 2025 with day 12 marked as today.
    pinToday(QDate(2025, 3, 12));
    {
        Fixture f;
        const CentroTrabajo centro = addCentro(QStringLiteral("Escuela"));
        const Grupo grupo = addGrupo(centro, QStringLiteral("1º"), QStringLiteral("A"));
        const QStringList apellidos{QStringLiteral("Aguilar"), QStringLiteral("Balam"), QStringLiteral("Canul"),
                                    QStringLiteral("Dzul"),    QStringLiteral("Ek"),    QStringLiteral("Flores"),
                                    QStringLiteral("Góngora Chimal de los Santos Pérez")};
        QList<Alumno> alumnos;
        for (const QString& a : apellidos)
            alumnos.append(addAlumno(grupo, a, QStringLiteral("María Fernanda"), QStringLiteral("Femenino")));
        // Three stored days per student, each all present except one student per day, so one of
        // each non-present state shows: row 1 absent on the 3rd, row 2 late on the 4th, row 3
        // excused on the 5th.
        QList<Asistencia> marks;
        for (int i = 0; i < alumnos.size(); ++i) {
            marks.append(mark(grupo, alumnos.at(i), QDate(2025, 3, 3), i == 1 ? EstadoAsistencia::falta : EstadoAsistencia::presente));
            marks.append(mark(grupo, alumnos.at(i), QDate(2025, 3, 4), i == 2 ? EstadoAsistencia::retardo : EstadoAsistencia::presente));
            marks.append(mark(grupo, alumnos.at(i), QDate(2025, 3, 5), i == 3 ? EstadoAsistencia::justificado : EstadoAsistencia::presente));
        }
        saveMarks(marks);
        const QDateTime now = QDateTime(QDate(2025, 3, 12), QTime(10, 0));
        // One event of each kind in March; the exception's motive holds markup characters so the
        // tooltip shot shows how that text comes out.
        QList<EventoEspecial> eventos{
            nlohmann::ordered_json{{"tipo", "vacaciones"}, {"inicio", "2025-03-24"}, {"fin", "2025-03-26"}},
            evento("festivo", "2025-03-17"), evento("cte", "2025-03-07"),
            evento("excepcion", "2025-03-13", "<b>Lluvia</b> intensa & granizo")};
        CalendarioEscolar cal(newId(), QStringLiteral("2024-2025"), QDateTime(QDate(2024, 8, 26), QTime(0, 0)),
                              QDateTime(QDate(2024, 11, 29), QTime(0, 0)), QDateTime(QDate(2024, 12, 2), QTime(0, 0)),
                              QDateTime(QDate(2025, 3, 14), QTime(0, 0)), QDateTime(QDate(2025, 3, 17), QTime(0, 0)),
                              QDateTime(QDate(2025, 3, 28), QTime(0, 0)), now, now, centro.id,
                              QStringLiteral("Quintana Roo"), eventos);
        // The calendar must be saved before the store loads it by the same centre id and state
        // name.
        LocalCalendarioRepository().saveCalendario(cal);
        AppStores::current().calendario().loadCalendario(centro.id, QStringLiteral("Quintana Roo"));
        AppStores::current().alumnos().loadAlumnos(grupo.id);

        auto* page = new AsistenciaCompletaPage(grupo.id, grupo.nombreGenerado());
        f.navigator->push(page);
        AsistenciaTabView* view = page->tabView();
        save(&f.window, QStringLiteral("grid-today"));
        // Offset 0 puts the 1st of the month at the left edge.
        view->grid()->setDayOffset(0);
        save(&f.window, QStringLiteral("grid-start"));
        // tapCell takes a column index, so column 2 is the 3rd of March; the two taps on row 1,
        // column 3 advance that cell twice, and column 11 is today.
        view->tapCell(0, 2);
        view->tapCell(1, 3);
        view->tapCell(1, 3);
        view->tapCell(2, 11);
        save(&f.window, QStringLiteral("grid-pending"));
        view->moveSlider(0.6);
        save(&f.window, QStringLiteral("grid-slider"));
        // While the write runs: the store notifies from inside it.
        bool saving = false;
        // The store signals change from inside the write, so the lambda grabs the window while the
        // save is still under way; std::exchange lets only the first signal take a picture.
        const QMetaObject::Connection during = QObject::connect(
            &AppStores::current().asistencias(), &AsistenciaProvider::changed, &f.window, [&] {
                if (std::exchange(saving, true))
                    return;
                f.window.grab().save(
                    QDir::temp().filePath(QStringLiteral("asistencia-shots/grid-saving.png")));
            });
        view->guardarCambios();
        // Disconnected right after the save, so later loads in this block take no more pictures.
        QObject::disconnect(during);
        settle();
        save(&f.window, QStringLiteral("grid-saved"));
        // A tooltip of a suspended day, shown as typed.
        AsistenciaGridView* grid = view->grid();
        // With 44 as the per-day step, offset 440 brings column 10 to the left, so column 12 (13
        // March, the exception day) is on screen.
        grid->setDayOffset(10 * 44);
        settle();
        const QPoint at = grid->cellRect(0, 12).center();
        // A synthetic tooltip event at the cell centre, with its global position, makes the
        // viewport show its tooltip as a hover would.
        QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &help);
        wait(300);
        // The tooltip is its own top-level QTipLabel window, so it is found and grabbed there
        // rather than from the main window.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                save(w, QStringLiteral("grid-tooltip-excepcion"));
        view->cambiarMes(-1);
        save(&f.window, QStringLiteral("grid-febrero"));
    }
    {
        // A fresh fixture with a group that has no students, for the shot of the empty state.
        Fixture f;
        const CentroTrabajo centro = addCentro(QStringLiteral("Escuela"));
        const Grupo grupo = addGrupo(centro, QStringLiteral("1º"), QStringLiteral("B"));
        auto* page = new AsistenciaCompletaPage(grupo.id, grupo.nombreGenerado());
        f.navigator->push(page);
        save(&f.window, QStringLiteral("grid-sin-alumnos"));
    }
    return 0;
}
