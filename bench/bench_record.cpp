// How long the class record's busiest operations take on a school year of
// data, next to the least any implementation must spend on the same stored
// text: decode it, encode it again and write it once, atomically, through
// the preference host.
//
//   bench_record [--groups N] [--students N] [--days N] [--activities N]
//                [--repeat N] [--dir FOLDER]
//
// Build it in Release to measure. The defaults are a full school year:
// 5 groups x 35 students x 190 school days of roll call, 120 activities
// with 25 grades each.

#include "models/asistencia.h"
#include "models/calificacion.h"
#include "models/evidencia.h"
#include "providers/asistencia_provider.h"
#include "providers/calificacion_provider.h"
#include "repositories/local_asistencia_repository.h"
#include "repositories/local_calificacion_repository.h"
#include "repositories/local_evidencia_repository.h"
#include "services/platform.h"

#include "bench_support.h"
#include "engine/messenger.h"
#include "plugins/preference_store/preference_store_client.h"
#include "plugins/preference_store/preference_store_host.h"

#include <QCborValue>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using bench::Floor;
using bench::floorFor;
using bench::median;
using bench::schoolDays;

namespace {

// `gradesPerActivity` is set by "--grades-per-activity". An empty `dir` leaves the temporary
// folder's location to Qt.
struct Options {
    int groups = 5;
    int students = 35;
    int days = 190;
    int activities = 120;
    int gradesPerActivity = 25;
    int repeat = 9;
    QString dir;
};

// Reads name/value pairs from index 1. Values that are not numbers become 0, and only `repeat` is
// raised to at least 1 afterwards; the other counts are used as given.
Options parse(const QStringList& args) {
    Options o;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString& name = args[i];
        const int value = args[i + 1].toInt();
        if (name == QLatin1String("--groups"))
            o.groups = value;
        else if (name == QLatin1String("--students"))
            o.students = value;
        else if (name == QLatin1String("--days"))
            o.days = value;
        else if (name == QLatin1String("--activities"))
            o.activities = value;
        else if (name == QLatin1String("--grades-per-activity"))
            o.gradesPerActivity = value;
        else if (name == QLatin1String("--repeat"))
            o.repeat = value;
        else if (name == QLatin1String("--dir"))
            o.dir = args[i + 1];
    }
    o.repeat = std::max(o.repeat, 1);
    return o;
}

// Writes the whole list as one JSON array text under `key`, keeping field order from each record's
// toJson.
template <class T> void storeList(const QString& key, const QList<T>& records) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const T& r : records)
        array.push_back(r.toJson());
    Platform::preferences().setString(key, QString::fromStdString(array.dump()));
}

// Milliseconds of each of `repeat` runs; `run` gets the run's number.
double timeMs(int repeat, const std::function<void(int)>& run) {
    // Returns the median, not the list: with 9 runs, the fifth smallest time.
    std::vector<double> runs;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        run(i);
        runs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(runs);
}

// Compares against the floor's total. For example, 12 ms against a 10 ms floor prints x1.20 ok,
// while anything above x1.50 prints OVER. A goal of 0 prints no goal.
void report(const char* name, double ms, const Floor& floor, double goalMs = 0) {
    const double ratio = ms / floor.total();
    std::printf("%-34s %9.2f ms   floor %8.2f ms (parse %.2f + serialise %.2f + write %.2f)   x%.2f %s", name,
                ms, floor.total(), floor.parse, floor.serialise, floor.write, ratio,
                ratio <= 1.5 ? "ok" : "OVER 1.5x");
    if (goalMs > 0)
        std::printf("   goal < %.0f ms %s", goalMs, ms < goalMs ? "ok" : "MISSED");
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Options o = parse(app.arguments());

    // With --dir, Qt replaces the X's in the template to give each run its own subfolder there.
    QTemporaryDir temp(o.dir.isEmpty() ? QString() : o.dir + QStringLiteral("/bench_record-XXXXXX"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    plumaris::engine::Messenger messenger;
    plumaris::plugins::PreferenceStoreHost host(messenger.host(), temp.path());
    Platform::install(messenger.app());
    auto& random = Platform::random();

    // A school year of roll call.
    const QList<QDate> days = schoolDays(o.days + o.repeat + 1);
    QStringList grupos;
    QList<QStringList> alumnos;
    for (int g = 0; g < o.groups; ++g) {
        grupos.append(random.uuid());
        QStringList ids;
        for (int s = 0; s < o.students; ++s)
            ids.append(random.uuid());
        alumnos.append(ids);
    }
    // presente fills three of the six entries, weighting the draw toward it.
    const QList<EstadoAsistencia> estados = {EstadoAsistencia::presente, EstadoAsistencia::presente,
                                             EstadoAsistencia::presente, EstadoAsistencia::falta,
                                             EstadoAsistencia::retardo,  EstadoAsistencia::justificado};
    QList<Asistencia> marcas;
    // The defaults give 190 x 5 x 35 = 33,250 marks, ordered by day, then group, then student.
    marcas.reserve(qsizetype(o.days) * o.groups * o.students);
    for (int d = 0; d < o.days; ++d)
        for (int g = 0; g < o.groups; ++g)
            for (const QString& alumno : alumnos[g])
                marcas.append(Asistencia(random.uuid(), grupos[g], alumno, days[d].startOfDay(),
                                         estados[qsizetype(random.bounded(quint32(estados.size())))]));
    storeList(LocalAsistenciaRepository::storageKey, marcas);

    // A year of activities, each graded for every student.
    QList<Evidencia> evidencias;
    QList<Calificacion> calificaciones;
    for (int a = 0; a < o.activities; ++a) {
        // Splits activities into thirds. With 120 activities, 0 to 39 fall in trimester 1, 40 to
        // 79 in 2, and 80 to 119 in 3.
        const int trimestre = 1 + a * 3 / std::max(o.activities, 1);
        // Every activity belongs to the first group; its trait id is a fresh uuid with no stored
        // trait behind it.
        evidencias.append(Evidencia(random.uuid(), random.uuid(), grupos[0], trimestre,
                                    QStringLiteral("Evidencia %1 (T%2)").arg(a % 2 + 1).arg(trimestre),
                                    QStringLiteral("Proyecto evaluatorio de demostración académica."),
                                    days[std::min<qsizetype>(a, days.size() - 1)].startOfDay()));
        // Grades cycle through the first group's students. With 25 grades and 35 students, the
        // first 25 are graded; only a 10.0 carries a comment.
        for (int s = 0; s < o.gradesPerActivity; ++s) {
            const double valor = 7.0 + random.bounded(4);
            calificaciones.append(Calificacion(
                random.uuid(), evidencias.last().id, alumnos[0][s % alumnos[0].size()], valor,
                valor == 10.0 ? std::optional(QStringLiteral("¡Excelente desempeño!")) : std::nullopt));
        }
    }
    storeList(LocalEvidenciaRepository::storageKey, evidencias);
    storeList(LocalCalificacionRepository::storageKey, calificaciones);

    // Size in MB (1e6 bytes) of the stored UTF-8 text, or 0 when the key is absent.
    const auto bytes = [](const QString& key) {
        return double(Platform::preferences().getString(key).value_or(QString()).toUtf8().size()) / 1e6;
    };
    std::printf("store folder %s\n", qPrintable(temp.path()));
    std::printf(
        "%lld attendance marks (%.2f MB), %lld activities, %lld grades (%.2f MB); median of %d runs\n\n",
        static_cast<long long>(marcas.size()), bytes(LocalAsistenciaRepository::storageKey),
        static_cast<long long>(evidencias.size()), static_cast<long long>(calificaciones.size()),
        bytes(LocalCalificacionRepository::storageKey), o.repeat);

    // Created after everything is stored, so their first read sees the full year.
    LocalAsistenciaRepository asistencias;
    LocalCalificacionRepository notas;

    // One day's roll call of one group: a day not taken yet (every mark new).
    const double saveNewDay = timeMs(o.repeat, [&](int run) {
        QList<Asistencia> pase;
        for (const QString& alumno : alumnos[0])
            pase.append(Asistencia(random.uuid(), grupos[0], alumno, days[o.days + run].startOfDay(),
                                   EstadoAsistencia::presente));
        asistencias.saveAsistencias(pase);
    });
    // The same day corrected: every mark replaces its stored one.
    const QDate corrected = days[o.days / 2];
    // A range whose start equals its end fetches that one day's marks of the first group. This
    // happens before timing, so the lookup is not counted.
    const QList<Asistencia> delDia =
        asistencias.getAsistenciasPorGrupoRango(grupos[0], corrected.startOfDay(), corrected.startOfDay());
    // Alternating falta and presente makes every run change each stored value.
    const double saveSameDay = timeMs(o.repeat, [&](int run) {
        QList<Asistencia> pase;
        for (const Asistencia& m : delDia)
            pase.append(Asistencia(m.id, m.grupoId, m.alumnoId, m.fecha,
                                   run % 2 ? EstadoAsistencia::falta : EstadoAsistencia::presente));
        asistencias.saveAsistencias(pase);
    });
    // Reads with no change in between, as a screen redraws: the parsed copy
    // of the list serves them. The first read after a change parses once.
    qsizetype found = 0;
    // Read once, so each round writes back identical text; only the month query that follows is
    // timed.
    const QString storedMarks =
        Platform::preferences().getString(LocalAsistenciaRepository::storageKey).value_or(QString());
    std::vector<double> coldRuns;
    for (int i = 0; i < o.repeat; ++i) {
        // Written past the repository, as the download does: a new revision.
        Platform::preferences().setString(LocalAsistenciaRepository::storageKey, storedMarks);
        QElapsedTimer timer;
        timer.start();
        found = asistencias.getAsistenciasPorGrupoMes(grupos[0], corrected.year(), corrected.month()).size();
        coldRuns.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double monthAfterChange = median(coldRuns);
    // No writes between these runs, unlike the loop above.
    const double month = timeMs(o.repeat, [&](int) {
        found = asistencias.getAsistenciasPorGrupoMes(grupos[0], corrected.year(), corrected.month()).size();
    });
    // Steps back to the Monday of that week: a Wednesday (day 3) moves two days back. The range
    // then runs to Sunday's midnight.
    const QDate monday = corrected.addDays(1 - corrected.dayOfWeek());
    qsizetype foundWeek = 0;
    const double week = timeMs(o.repeat, [&](int) {
        foundWeek = asistencias
                        .getAsistenciasPorGrupoRango(grupos[0], monday.startOfDay(), monday.addDays(6).startOfDay())
                        .size();
    });
    // What the roll-call screen waits for: the save and the reload of the month.
    AsistenciaProvider asistenciaStore;
    const double storeSave = timeMs(o.repeat, [&](int run) {
        QList<Asistencia> pase;
        for (const Asistencia& m : delDia)
            pase.append(Asistencia(m.id, m.grupoId, m.alumnoId, m.fecha,
                                   run % 2 ? EstadoAsistencia::presente : EstadoAsistencia::retardo));
        // Times the save together with the month reload that the provider does for the given year
        // and month.
        asistenciaStore.saveAsistenciasChanges(pase, grupos[0], corrected.year(), corrected.month());
    });
    // Measured after the saves, over the list as they left it.
    const Floor asistenciasFloor = floorFor(host, LocalAsistenciaRepository::storageKey, o.repeat);

    // The middle activity, or an empty id when there are none.
    const QString evidenciaId = evidencias.isEmpty() ? QString() : evidencias[evidencias.size() / 2].id;
    const double grade = timeMs(o.repeat, [&](int run) {
        // Reuses stored grade ids in turn with values 6.0 to 10.0 (6 + run % 5). With no stored
        // grades, a new id is drawn each run.
        notas.saveCalificacion(Calificacion(
            calificaciones.isEmpty() ? random.uuid() : calificaciones[run % calificaciones.size()].id,
            evidenciaId, alumnos[0][0], 6.0 + run % 5));
    });
    CalificacionProvider calificacionStore;
    // Loaded outside the timed runs, so only setCalificacion is measured.
    calificacionStore.loadCalificaciones({evidenciaId});
    const double storeGrade = timeMs(o.repeat, [&](int run) {
        calificacionStore.setCalificacion(alumnos[0][run % alumnos[0].size()], evidenciaId, 6.0 + run % 5);
    });
    const Floor notasFloor = floorFor(host, LocalCalificacionRepository::storageKey, o.repeat);

    report("saveAsistencias, new day", saveNewDay, asistenciasFloor, 150);
    report("saveAsistencias, corrected day", saveSameDay, asistenciasFloor, 150);
    // Parse is left out because these saves are held to encode and write alone. With a 20 ms
    // saveFloor, the slower save must stay within 22 ms to print ok.
    const double saveFloor = asistenciasFloor.serialise + asistenciasFloor.write;
    std::printf("%-34s serialise + write alone %.2f ms: new day x%.2f, corrected day x%.2f %s\n", "", saveFloor,
                saveNewDay / saveFloor, saveSameDay / saveFloor,
                std::max(saveNewDay, saveSameDay) <= saveFloor * 1.1 ? "ok" : "OVER");
    // A 5 ms goal, since these reads come from the already parsed copy.
    report("getAsistenciasPorGrupoMes", month, asistenciasFloor, 5);
    std::printf("%-34s (%lld marks found, list unchanged since the last read)\n", "",
                static_cast<long long>(found));
    report("getAsistenciasPorGrupoRango, week", week, asistenciasFloor, 5);
    std::printf("%-34s (%lld marks found, list unchanged since the last read)\n", "",
                static_cast<long long>(foundWeek));
    // No goal: this read must parse the rewritten text, so it is also compared with parse alone
    // below.
    report("first month read after a change", monthAfterChange, asistenciasFloor);
    std::printf("%-34s (parses the list once: against parse alone x%.2f)\n", "",
                monthAfterChange / asistenciasFloor.parse);
    report("saveCalificacion", grade, notasFloor);
    std::printf("\nThrough the stores:\n");
    // The stores' figures are printed after the repository ones, under their own heading.
    report("saveAsistenciasChanges + reload", storeSave, asistenciasFloor, 150);
    report("setCalificacion", storeGrade, notasFloor);
    return 0;
}
