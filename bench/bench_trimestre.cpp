// How long the trimester screen takes on a full trimester of grades, each
// figure next to the least the stores spend on the same work: opening the
// screen until its first activity is painted (beside the four stores'
// loads), unfolding an activity until its grade table is painted, and saving
// one grade until the new grade is painted in its line (both beside the
// grade store's own save). Each figure is a median of wall time, with the
// processor time the program spent meanwhile beside it.
//
//   QT_QPA_PLATFORM=offscreen bench_trimestre [--students N] [--traits N]
//                                             [--activities N] [--repeat N]
//
// The defaults are one group of 35 students, 2 traits per formative field
// and 3 activities per trait (30 activities), every student graded on every
// activity but the last student. Build it in Release to measure.

#include "bench_support.h"
#include "pages/trimestre/trimestre_test_support.h"

#include "pages/trimestre/actividades_tab.h"
#include "providers/alumno_provider.h"
#include "providers/calificacion_provider.h"
#include "providers/campos_formativos.h"
#include "providers/evidencia_provider.h"
#include "providers/rasgo_evaluacion_provider.h"
#include "utils/promedios.h"
#include "widgets/eliding_label.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace tritest;
using bench::median;

namespace {

struct Options {
    int students = 35;
    int traits = 2;     // per formative field
    int activities = 3; // per trait
    int repeat = 9;
};

Options parse(const QStringList& args) {
    const Options d;
    return {bench::intOption(args, QLatin1String("--students"), d.students),
            bench::intOption(args, QLatin1String("--traits"), d.traits),
            bench::intOption(args, QLatin1String("--activities"), d.activities),
            bench::intOption(args, QLatin1String("--repeat"), d.repeat)};
}

// Notes when a widget that `match` accepts receives a paint event, wherever
// it sits: a rebuilt screen paints new widgets, a patched one the old ones.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<bool(QWidget*)> match)
        : m_match(std::move(match)) {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    bool seen() const { return m_seen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            m_match(static_cast<QWidget*>(watched)))
            m_seen = true;
        return false;
    }

private:
    std::function<bool(QWidget*)> m_match;
    bool m_seen = false;
};

// Turns the event loop until `done` holds (or 30 s have gone: then says so).
bool spin(const std::function<bool()>& done) {
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
        if (guard.elapsed() > 30000) {
            std::fprintf(stderr, "gave up waiting\n");
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double ms(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Wall time, and the processor time the program spent meanwhile: on a
// machine busy with other work the first grows, the second much less.
class Stopwatch {
public:
    Stopwatch() { restart(); }
    void restart() {
        m_wall.start();
        m_cpu = cpuNow();
    }
    double wall() const { return ms(m_wall); }
    double cpu() const { return cpuNow() - m_cpu; }

private:
    static double cpuNow() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

void report(const char* name, double value, double cpu, double floor, const char* floorName, double goalMs) {
    std::printf("%-34s %9.2f ms (cpu %7.2f)   floor %7.2f ms (%s)", name, value, cpu, floor, floorName);
    if (goalMs > 0)
        std::printf("   goal < %.0f ms %s", goalMs, value < goalMs ? "ok" : "MISSED");
    std::printf("\n");
}

// The student whose name `line` (a grade line) shows.
QString alumnoOf(QWidget* gradeBox) {
    QWidget* line = gradeBox->parentWidget();
    auto* name = line ? line->findChild<ElidingLabel*>(QStringLiteral("gradeAlumno")) : nullptr;
    return name ? name->fullText() : QString();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    const Options o = parse(app.arguments());
    installLook();
    UiFixture ui;
    pinToday(QDate(2025, 3, 12)); // inside trimester 2 of the built-in calendar
    const int trimestre = 2;

    // The record written as whole lists, as a download would.
    const Grupo grupo = addGrupo();
    QList<Alumno> alumnos;
    std::string text = "[";
    for (int s = 0; s < o.students; ++s) {
        alumnos.append(Alumno(newId(), grupo.id, QStringLiteral("Apellido%1").arg(s, 2, 10, QLatin1Char('0')),
                              std::nullopt, QStringLiteral("Nombre"),
                              s % 2 ? QStringLiteral("Femenino") : QStringLiteral("Masculino")));
        if (s > 0)
            text += ',';
        alumnos.last().appendJson(text);
    }
    text += ']';
    ui.store(LocalAlumnoRepository::storageKey, QString::fromStdString(text));
    QList<RasgoEvaluacion> rasgos;
    for (const QString& campo : camposFormativos())
        for (int t = 0; t < o.traits; ++t)
            rasgos.append(rasgo(grupo, campo, QStringLiteral("Rasgo %1").arg(t + 1), 100 / o.traits));
    saveRasgos(rasgos);
    QList<Evidencia> evidencias;
    text = "[";
    for (const RasgoEvaluacion& r : rasgos) {
        for (int a = 0; a < o.activities; ++a) {
            evidencias.append(Evidencia(newId(), r.id, grupo.id, trimestre,
                                        QStringLiteral("Actividad %1").arg(a + 1), std::nullopt,
                                        QDateTime(QDate(2025, 2, 3).addDays(a), QTime(9, 0))));
            if (evidencias.size() > 1)
                text += ',';
            evidencias.last().appendJson(text);
        }
    }
    text += ']';
    ui.store(LocalEvidenciaRepository::storageKey, QString::fromStdString(text));
    text = "[";
    qsizetype grades = 0;
    for (const Evidencia& e : evidencias) {
        for (int s = 0; s + 1 < o.students || (o.students == 1 && s == 0); ++s) {
            if (grades++ > 0)
                text += ',';
            Calificacion(newId(), e.id, alumnos.at(s).id, 6.0 + (s % 5)).appendJson(text);
        }
    }
    text += ']';
    ui.store(LocalCalificacionRepository::storageKey, QString::fromStdString(text));
    std::printf("1 group, %d students, %lld activities (%d per trait, %d traits per field), %lld grades; "
                "median of %d runs\n\n",
                o.students, static_cast<long long>(evidencias.size()), o.activities, o.traits,
                static_cast<long long>(grades), o.repeat);

    // The dashboard stays under the screen in the app.
    ui.navigator->push(new QWidget);
    const Evidencia& unfolded = evidencias.first();
    const Alumno& graded = alumnos.first();

    std::vector<double> opens, unfolds, shows, saves, widgets;
    std::vector<double> openCpus, unfoldCpus, showCpus;
    for (int run = 0; run < o.repeat; ++run) {
        Stopwatch timer;
        {
            PaintWatch painted(
                [](QWidget* w) { return w->objectName() == QLatin1String("actividadNombre"); });
            timer.restart();
            auto* page = new TrimestrePage(grupo.id, grupo.nombreGenerado(), trimestre);
            ui.navigator->push(page);
            if (!spin([&] { return page->isLoadFinished() && !page->isLoading() && painted.seen(); }))
                return 1;
            opens.push_back(timer.wall());
            openCpus.push_back(timer.cpu());
        }
        settle();
        auto* page = static_cast<TrimestrePage*>(ui.navigator->currentPage());
        widgets.push_back(double(page->findChildren<QWidget*>().size()));

        ActividadRow* row = nullptr;
        for (ActividadRow* r : page->findChildren<ActividadRow*>())
            if (r->evidenciaId() == unfolded.id)
                row = r;
        if (!row) {
            std::fprintf(stderr, "no row for the activity\n");
            return 1;
        }
        {
            PaintWatch painted([row](QWidget* w) {
                return w->objectName() == QLatin1String("gradeBox") && row->isAncestorOf(w);
            });
            timer.restart();
            row->findChild<QToolButton*>(QStringLiteral("expandirActividadButton"))->click();
            if (!spin([&] { return painted.seen(); }))
                return 1;
            unfolds.push_back(timer.wall());
            unfoldCpus.push_back(timer.cpu());
        }
        // What the unfolding left queued (the layout of the taller
        // content) is not the save's.
        settle();
        // Never the grade shown before: each run's text differs from the last.
        const double valor = 1.0 + run % 5;
        const QString shown = Promedios::textoCalificacion(valor);
        const QString nombre = graded.nombreCompleto();
        {
            PaintWatch painted([&](QWidget* w) {
                auto* pill = qobject_cast<Pill*>(w);
                return pill && pill->objectName() == QLatin1String("gradeBox") && pill->text() == shown &&
                       alumnoOf(pill) == nombre;
            });
            QElapsedTimer store;
            timer.restart();
            store.start();
            ui.stores->calificaciones().setCalificacion(graded.id, unfolded.id, valor);
            saves.push_back(ms(store));
            if (!spin([&] { return painted.seen(); }))
                return 1;
            shows.push_back(timer.wall());
            showCpus.push_back(timer.cpu());
        }
        ui.navigator->pop();
        settle();
    }

    // The stores' loads of the same scope, with no screen listening.
    std::vector<double> loads;
    for (int run = 0; run < o.repeat; ++run) {
        QElapsedTimer timer;
        timer.start();
        ui.stores->rasgos().loadRasgos(grupo.id);
        ui.stores->evidencias().loadEvidencias(grupo.id, trimestre);
        ui.stores->alumnos().loadAlumnos(grupo.id);
        QStringList ids;
        for (const Evidencia& e : ui.stores->evidencias().evidencias())
            ids.append(e.id);
        ui.stores->calificaciones().loadCalificaciones(ids);
        loads.push_back(ms(timer));
    }

    const double save = median(saves);
    std::printf("widgets on the open screen: %.0f\n", median(widgets));
    report("open the screen", median(opens), median(openCpus), median(loads), "the four stores' loads", 100);
    report("unfold an activity", median(unfolds), median(unfoldCpus), save, "the grade store's save", 0);
    report("save a grade until it is painted", median(shows), median(showCpus), save,
           "the grade store's save", 16);
    return 0;
}
