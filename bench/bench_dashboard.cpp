// How long the dashboard takes to answer a tap on a day tile and a week
// chevron with a school year of roll call stored, measured offscreen from
// the click until nothing deferred is left, next to one frame (16 ms).
//
//   QT_QPA_PLATFORM=offscreen bench_dashboard [--groups N] [--students N]
//                                             [--days N] [--repeat N]
//
// Build it in Release to measure. The defaults are a full school year:
// 5 groups x 35 students x 190 school days.

#include "bench_support.h"
#include "pages/dashboard/dashboard_test_support.h"

#include <QApplication>
#include <QElapsedTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace dashtest;
using bench::median;

namespace {

struct Options {
    int groups = 5;
    int students = 35;
    int days = 190;
    int repeat = 15;
};

Options parse(const QStringList& args) {
    const Options d;
    return {bench::intOption(args, QLatin1String("--groups"), d.groups),
            bench::intOption(args, QLatin1String("--students"), d.students),
            bench::intOption(args, QLatin1String("--days"), d.days, 0),
            bench::intOption(args, QLatin1String("--repeat"), d.repeat)};
}

double worst(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// Milliseconds from the click until the event loop has nothing left.
std::vector<double> timeClicks(int repeat, const std::function<QWidget*(int)>& target) {
    std::vector<double> runs;
    for (int i = 0; i < repeat; ++i) {
        QWidget* widget = target(i);
        if (!widget) {
            std::fprintf(stderr, "nothing to click in run %d\n", i);
            break;
        }
        QElapsedTimer timer;
        timer.start();
        click(widget);
        settle();
        runs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    if (runs.empty())
        runs.push_back(0);
    return runs;
}

void report(const char* name, const std::vector<double>& runs) {
    const double m = median(runs);
    std::printf("%-22s median %7.2f ms   worst %7.2f ms   goal <= 16 ms (one frame) %s\n", name, m, worst(runs),
                m <= 16 ? "ok" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    const Options o = parse(app.arguments());
    installLook();
    UiFixture ui;
    const QDate today(2026, 3, 11); // a Wednesday of the second trimester
    pinToday(today);

    // Schools, groups and students through the repositories; the year of
    // marks written as one list, as a download would.
    const CentroTrabajo centro = addCentro(QStringLiteral("Telesecundaria Benito Juárez"));
    QList<Grupo> grupos;
    QList<QList<Alumno>> alumnos;
    for (int g = 0; g < o.groups; ++g) {
        grupos.append(addGrupo(centro, QStringLiteral("%1º").arg(g % 3 + 1), QString(QChar(u'A' + g)),
                               QStringLiteral("2025-2026")));
        QList<Alumno> of;
        for (int s = 0; s < o.students; ++s)
            of.append(addAlumno(grupos.last(), QStringLiteral("Apellido%1").arg(s), QStringLiteral("Nombre")));
        alumnos.append(of);
    }
    QList<QDate> days;
    for (QDate d = today.addDays(-300); days.size() < o.days && d <= today; d = d.addDays(1)) {
        if (d.dayOfWeek() <= 5)
            days.append(d);
    }
    std::string text = "[";
    bool first = true;
    qsizetype marks = 0;
    for (const QDate& day : days) {
        for (int g = 0; g < o.groups; ++g) {
            for (const Alumno& alumno : alumnos[g]) {
                if (!first)
                    text += ',';
                first = false;
                mark(grupos[g], alumno, day, marks % 9 ? EstadoAsistencia::presente : EstadoAsistencia::falta)
                    .appendJson(text);
                ++marks;
            }
        }
    }
    text += ']';
    Platform::preferences().setString(QString(LocalAsistenciaRepository::storageKey), QString::fromStdString(text));
    std::printf("%lld attendance marks (%.2f MB) of %d groups; median of %d runs\n\n", static_cast<long long>(marks),
                double(text.size()) / 1e6, o.groups, o.repeat);

    DashboardPage* page = openDashboard(ui);
    const std::vector<double> taps = timeClicks(o.repeat, [page](int run) -> QWidget* {
        const QList<DayTile*> shown = tiles(page);
        return shown.isEmpty() ? nullptr : shown.at(run % shown.size());
    });
    const std::vector<double> back = timeClicks(o.repeat, [page](int) -> QWidget* {
        return child(page, QStringLiteral("weekPrevButton"));
    });
    const std::vector<double> forward = timeClicks(o.repeat, [page](int) -> QWidget* {
        return child(page, QStringLiteral("weekNextButton"));
    });
    report("day tile tap", taps);
    report("week chevron, back", back);
    report("week chevron, forward", forward);
    return 0;
}
