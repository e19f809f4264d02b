// How long the monthly attendance grid takes on a school year of roll call,
// next to the least any implementation must spend on the same stored text
// (decode it, encode it again, write it once through the preference host):
// opening the grid on a month, moving to the next month, and saving one
// day's column of the group.
//
//   QT_QPA_PLATFORM=offscreen bench_grid [--groups N] [--students N] [--days N] [--repeat N]
//
// The defaults are 5 groups x 35 students x 190 school days. Build it in
// Release to measure.

#include "models/alumno.h"
#include "models/asistencia.h"
#include "pages/asistencia_mensual/asistencia_completa_page.h"
#include "pages/asistencia_mensual/asistencia_grid_model.h"
#include "providers/alumno_provider.h"
#include "providers/app_stores.h"
#include "repositories/local_alumno_repository.h"
#include "repositories/local_asistencia_repository.h"
#include "services/platform.h"
#include "widgets/navigator.h"

#include "bench_support.h"
#include "engine/messenger.h"
#include "plugins/preference_store/preference_store_client.h"
#include "plugins/preference_store/preference_store_host.h"

#include <QApplication>
#include <QCborValue>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using bench::median;
using bench::schoolDays;

namespace {

struct Options {
    int groups = 5;
    int students = 35;
    int days = 190;
    int repeat = 9;
};

Options parse(const QStringList& args) {
    Options o;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString& name = args.at(i);
        const int value = args.at(i + 1).toInt();
        if (name == QLatin1String("--groups"))
            o.groups = value;
        else if (name == QLatin1String("--students"))
            o.students = value;
        else if (name == QLatin1String("--days"))
            o.days = value;
        else if (name == QLatin1String("--repeat"))
            o.repeat = std::max(1, value);
    }
    return o;
}

// Turns the event loop until `done` holds.
void spin(const std::function<bool()>& done) {
    for (int i = 0; i < 10000 && !done(); ++i)
        QCoreApplication::processEvents();
}

// A goal of 0: none binds (opening builds a whole screen; the month change is
// what must fit in a frame).
void report(const char* name, double ms, double floor, const char* floorName, double goalMs) {
    std::printf("%-28s %9.2f ms   floor %8.2f ms (%s)   x%.2f", name, ms, floor, floorName, ms / floor);
    if (goalMs > 0)
        std::printf("   goal < %.0f ms %s", goalMs, ms < goalMs ? "ok" : "MISSED");
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const Options o = parse(app.arguments());
    QTemporaryDir temp;
    plumaris::engine::Messenger messenger;
    plumaris::plugins::PreferenceStoreHost host(messenger.host(), temp.path());
    Platform::install(messenger.app());
    auto& random = Platform::random();

    const QList<QDate> days = schoolDays(o.days);
    // "Today" inside the year, so the grid opens on a month with marks.
    const QDate today = days.at(days.size() / 2);
    Platform::setClock(std::make_shared<FixedClock>(QDateTime(today, QTime(10, 0))));
    QStringList grupos;
    QList<QList<Alumno>> alumnos;
    QList<Alumno> todos;
    for (int g = 0; g < o.groups; ++g) {
        grupos.append(random.uuid());
        QList<Alumno> list;
        for (int s = 0; s < o.students; ++s)
            list.append(Alumno(random.uuid(), grupos.last(), QStringLiteral("Apellido %1").arg(s, 2, 10, QLatin1Char('0')),
                               std::nullopt, QStringLiteral("Nombre"), QStringLiteral("Femenino")));
        alumnos.append(list);
        todos.append(list);
    }
    nlohmann::ordered_json students = nlohmann::ordered_json::array();
    for (const Alumno& a : todos)
        students.push_back(a.toJson());
    Platform::preferences().setString(LocalAlumnoRepository::storageKey, QString::fromStdString(students.dump()));
    nlohmann::ordered_json marks = nlohmann::ordered_json::array();
    for (const QDate& d : days)
        for (int g = 0; g < o.groups; ++g)
            for (const Alumno& a : alumnos[g])
                marks.push_back(Asistencia(random.uuid(), grupos[g], a.id, d.startOfDay(),
                                           random.bounded(4) ? EstadoAsistencia::presente : EstadoAsistencia::falta)
                                    .toJson());
    Platform::preferences().setString(LocalAsistenciaRepository::storageKey, QString::fromStdString(marks.dump()));
    std::printf("%lld marks of %d groups x %d students x %d days; median of %d runs\n\n",
                static_cast<long long>(marks.size()), o.groups, o.students, o.days, o.repeat);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* navigator = new Navigator(&window);
    layout->addWidget(navigator);
    auto* stores = new AppStores(&window);
    window.resize(1100, 850);
    window.show();
    stores->alumnos().loadAlumnos(grupos[0]);

    std::vector<double> opens, nexts, saves;
    for (int run = 0; run < o.repeat; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto* page = new AsistenciaCompletaPage(grupos[0], QStringLiteral("1º \"A\""));
        navigator->push(page);
        AsistenciaTabView* view = page->tabView();
        spin([view] { return !view->isLoading(); });
        window.repaint();
        opens.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.restart();
        view->cambiarMes(run % 2 ? -1 : 1);
        spin([view] { return !view->isLoading(); });
        window.repaint();
        nexts.push_back(double(timer.nsecsElapsed()) / 1e6);

        view->irAHoy();
        spin([view] { return !view->isLoading(); });
        const int column = today.day() - 1;
        timer.restart();
        for (int row = 0; row < view->model()->rowCount(); ++row)
            view->tapCell(row, column);
        view->guardarCambios();
        spin([view] { return !view->isSaving(); });
        window.repaint();
        saves.push_back(double(timer.nsecsElapsed()) / 1e6);
        navigator->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const bench::Floor floor = bench::floorFor(host, LocalAsistenciaRepository::storageKey, o.repeat);
    const double readFloor = floor.parse;
    const double writeFloor = floor.total();
    report("open the grid on a month", median(opens), readFloor, "decode", 0);
    report("move to the next month", median(nexts), readFloor, "decode", 16);
    report("save a day's column", median(saves), writeFloor, "decode + encode + write", 150);
    delete navigator;
    delete stores;
    Platform::reset();
    return 0;
}
