// How long one quarterly record export takes and how much memory it needs:
// a 40-student group with a trimester of grades (five fields, ten traits,
// sixty activities) and of attendance, written as a workbook in each detail
// mode and as the .docx and PDF student lists.
//
//   bench_export --out FOLDER [--students N] [--repeat N]
//
// The files stay in FOLDER (one subfolder per export) so they can be opened.
// Goal: each export under one second. Build it in Release to measure.

#include "services/export_service.h"
#include "services/platform.h"

#include "engine/messenger.h"
#include "plugins/preference_store/preference_store_host.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Command-line settings. `out` has no default, and main refuses to run without it; `students` and
// `repeat` start at 40 and 3.
struct Options {
    QString out;
    int students = 40;
    int repeat = 3;
};

// Reads arguments as name/value pairs from index 1, past the program name. A name without a
// following value is dropped, and an unknown name skips its pair. A non-numeric count converts to
// 0 and is raised to 1, so "--repeat x" runs once.
Options parse(const QStringList& args) {
    Options o;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--out"))
            o.out = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--students"))
            o.students = std::max(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--repeat"))
            o.repeat = std::max(1, args.at(i + 1).toInt());
    }
    return o;
}

// Peak resident memory since the last reset, in MiB (Linux; 0 elsewhere).
void resetPeak() {
    // Where the file opens, this restarts the VmHWM high-water mark that peakMiB reads. Where it
    // cannot be opened, the peak carries over from earlier runs.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Returns 0 when /proc is missing or has no VmHWM line.
double peakMiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmHWM:   204800 kB" loses its label, is trimmed, and its first token is
    // taken as kB: 204800 / 1024 gives 200.0 MiB.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Builds one trimester for a single group that all students share. Five fields with two traits
// each give 10 traits, and six activities per trait give 60. Every activity is graded for every
// student, so 40 students give 2400 grades.
ExportRequest trimestre(int students) {
    ExportRequest r;
    auto& random = Platform::random();
    const QString grupo = random.uuid();
    for (int i = 0; i < students; ++i)
        r.alumnos.append(Alumno(random.uuid(), grupo, QStringLiteral("Apellido%1").arg(i, 2, 10, QLatin1Char('0')),
                                QStringLiteral("Materno"), QStringLiteral("Nombre Segundo"),
                                i % 2 ? QStringLiteral("Femenino") : QStringLiteral("Masculino"),
                                QStringLiteral("M%1").arg(i), 13, QStringLiteral("Sin observaciones")));
    const QStringList campos{QStringLiteral("Lenguajes"), QStringLiteral("Saberes y Pensamiento Científico"),
                             QStringLiteral("Ética, Naturaleza y Sociedades"), QStringLiteral("De lo Humano y lo Comunitario"),
                             QStringLiteral("Inglés")};
    // A fixed creation time, so activities do not differ by when the benchmark runs.
    const QDateTime created(QDate(2024, 9, 10), QTime(9, 0));
    for (const QString& campo : campos)
        for (int t = 0; t < 2; ++t) {
            const RasgoEvaluacion rasgo(random.uuid(), grupo, campo,
                                        t ? QStringLiteral("Proyectos y Tareas")
                                          : QStringLiteral("Conocimientos Evaluados (Examen)"),
                                        50);
            r.rasgos.append(rasgo);
            for (int e = 0; e < 6; ++e) {
                const Evidencia ev(random.uuid(), rasgo.id, grupo, 1, QStringLiteral("Actividad %1").arg(e + 1),
                                   std::nullopt, created);
                r.evidencias.append(ev);
                for (const Alumno& a : r.alumnos)
                    r.calificaciones.append(Calificacion(random.uuid(), ev.id, a.id, 5.0 + random.bounded(51) / 10.0));
            }
        }
    // 26 August 2024 is a Monday and 29 November a Friday, so the weekday filter keeps 70 days;
    // with 40 students that is 2800 attendance marks. A mark is falta only when the draw is zero.
    const QDate from(2024, 8, 26);
    const QDate to(2024, 11, 29);
    r.periodo = DateTimeRange{QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0))};
    for (QDate d = from; d <= to; d = d.addDays(1))
        if (d.dayOfWeek() <= 5)
            for (const Alumno& a : r.alumnos)
                r.asistencias.append(Asistencia(random.uuid(), grupo, a.id, QDateTime(d, QTime(0, 0)),
                                                random.bounded(10) ? EstadoAsistencia::presente : EstadoAsistencia::falta));
    // Header texts the export writes into each document.
    r.grupoNombre = QStringLiteral("2° B - 2024-2025");
    r.cicloEscolar = QStringLiteral("2024-2025");
    r.escuela = QStringLiteral("Benito Juárez");
    return r;
}

} // namespace

int main(int argc, char** argv) {
    // Falls back to the offscreen platform so the PDF and document exports run without a display;
    // a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const Options o = parse(app.arguments());
    if (o.out.isEmpty()) {
        std::fprintf(stderr, "usage: bench_export --out FOLDER [--students N] [--repeat N]\n");
        return 2;
    }
    // The preference store lives in a throwaway folder. Platform::install must run before
    // trimestre, which draws ids from Platform::random().
    QTemporaryDir prefs;
    plumaris::engine::Messenger messenger;
    plumaris::plugins::PreferenceStoreHost host(messenger.host(), prefs.path());
    Platform::install(messenger.app());

    // Built once, so all nine cases export identical data.
    const ExportRequest base = trimestre(o.students);
    std::printf("%d students, %lld traits, %lld activities, %lld grades, %lld attendance marks; best of %d\n",
                o.students, qint64(base.rasgos.size()), qint64(base.evidencias.size()),
                qint64(base.calificaciones.size()), qint64(base.asistencias.size()), o.repeat);
    // Three formats times three detail levels.
    const struct {
        const char* formato;
        const char* nivel;
    } cases[] = {{"excel", "detallado"}, {"excel", "resumido"}, {"excel", "compacto"},
                 {"word", "detallado"},  {"word", "resumido"},  {"word", "compacto"},
                 {"pdf", "detallado"},   {"pdf", "resumido"},   {"pdf", "compacto"}};
    bool allMet = true;
    for (const auto& c : cases) {
        // Each case works on its own copy, so setting format, level and folder leaves `base`
        // untouched.
        ExportRequest r = base;
        r.formato = QString::fromLatin1(c.formato);
        r.nivelDetalle = QString::fromLatin1(c.nivel);
        // For example, "excel-detallado" under the --out folder. It is removed first so files from
        // an earlier run cannot mix in.
        r.carpeta = QDir(o.out).filePath(QStringLiteral("%1-%2").arg(r.formato, r.nivelDetalle));
        QDir(*r.carpeta).removeRecursively();
        // -1 means no run yet, so the first run's time becomes the best.
        double best = -1;
        double peak = 0;
        for (int i = 0; i < o.repeat; ++i) {
            resetPeak();
            QElapsedTimer clock;
            clock.start();
            // Any failed export ends the whole benchmark with exit code 1, skipping the remaining
            // cases.
            if (!ExportService::exportar(r)) {
                std::fprintf(stderr, "export %s/%s failed\n", c.formato, c.nivel);
                return 1;
            }
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            best = best < 0 ? ms : std::min(best, ms);
            // The largest high-water mark over the runs, each measured since its own reset.
            peak = std::max(peak, peakMiB());
        }
        // Only the best of the repeated runs is held to the one-second goal.
        const bool met = best < 1000;
        allMet = allMet && met;
        std::printf("%-6s %-10s %8.1f ms  peak %6.1f MiB  %s\n", c.formato, c.nivel, best, peak,
                    met ? "under 1 s" : "OVER 1 s");
    }
    std::printf("%s\n", allMet ? "goal met: every export under 1 s" : "goal missed");
    Platform::reset();
    // Exit code 0 only when every case met the goal.
    return allMet ? 0 : 1;
}
