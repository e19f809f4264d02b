// How long the video library takes to read a large table: a generated table
// of the real one's shape (3 grades, 9 trimesters, 36 fields, 72
// categories) with as many videos as it takes to reach the size asked for,
// read through VideotecaService::parseData, next to its floor: the same
// bytes parsed into a tree by the JSON library alone, with no check.
//
//   bench_videoteca [--megabytes N] [--lists N] [--keys] [--repeat N]
//
// --lists spreads the videos over fewer categories (down to one), so each
// list is longer: a reading that grows with the square of a list's length
// shows there first. --keys reads instead one grade entry with as many
// keys as fit (a text no table has, but a hostile one may); the floor is
// left out there, since the library's ordered objects look every key up
// among all the others. Build it in Release to measure.

#include "services/videoteca_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Options {
    double megabytes = 21;
    int lists = 72;
    int repeat = 5;
    bool keys = false;
};

Options parse(const QStringList& args) {
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& name = args.at(i);
        if (name == QLatin1String("--keys")) {
            o.keys = true;
            continue;
        }
        if (i + 1 >= args.size())
            break;
        const QString& value = args.at(++i);
        if (name == QLatin1String("--megabytes"))
            o.megabytes = value.toDouble();
        else if (name == QLatin1String("--lists"))
            o.lists = std::clamp(value.toInt(), 1, 72);
        else if (name == QLatin1String("--repeat"))
            o.repeat = qMax(1, value.toInt());
    }
    return o;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

using Json = nlohmann::ordered_json;

Json video(int n) {
    return Json{{"title", std::to_string(n) + ". Video de prueba número " + std::to_string(n)},
                {"url", "https://youtu.be/v" + std::to_string(100000000 + n) + "?si=AbCdEfGhIjKlMnOp"}};
}

// The table's frame with `perList` videos in each of the first `lists`
// categories (the others empty), four videos in each week list.
Json table(int lists, int perList) {
    static const char* fields[] = {"Lenguajes", "Saberes y pensamiento científico",
                                   "De lo humano y lo comunitario", "Ética, naturaleza y sociedades"};
    static const char* icons[] = {"book", "science", "people", "science"};
    static const char* colours[] = {"0xFFE91E63", "0xFF2196F3", "0xFF673AB7", "0xFF4CAF50"};
    static const char* ordinals[] = {"1er", "2do", "3er"};
    Json grades = Json::array();
    int category = 0;
    int n = 0;
    for (int g = 1; g <= 3; ++g) {
        Json weeks = Json::array();
        for (int i = 1; i <= 4; ++i)
            weeks.push_back(video(++n));
        Json trimesters = Json::array();
        for (int t = 1; t <= 3; ++t) {
            Json campos = Json::array();
            for (int f = 0; f < 4; ++f) {
                Json categories = Json::array();
                for (const char* id : {"proyectos_aula", "estrategias_detonadoras"}) {
                    Json videos = Json::array();
                    if (category++ < lists) {
                        for (int i = 0; i < perList; ++i)
                            videos.push_back(video(++n));
                    }
                    categories.push_back({{"categoryId", id}, {"name", id}, {"videos", std::move(videos)}});
                }
                campos.push_back({{"name", fields[f]},
                                  {"icon", icons[f]},
                                  {"colorHex", colours[f]},
                                  {"categories", std::move(categories)}});
            }
            trimesters.push_back({{"trimester", std::string(ordinals[t - 1]) + " Trimestre"},
                                  {"trimesterId", t},
                                  {"campos_formativos", std::move(campos)}});
        }
        grades.push_back({{"grade", std::string(ordinals[g - 1]) + " Grado"},
                          {"gradeId", g},
                          {"semana_inicio", weeks},
                          {"semana_cierre", weeks},
                          {"trimesters", std::move(trimesters)}});
    }
    return grades;
}

// One grade entry with `count` keys.
Json manyKeys(int count) {
    Json entry = Json::object();
    auto& members = static_cast<Json::object_t::Container&>(entry.get_ref<Json::object_t&>());
    for (int i = 0; i < count; ++i)
        members.emplace_back("clave_" + std::to_string(i), i);
    return Json::array({std::move(entry)});
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const Options o = parse(QCoreApplication::arguments());

    const double bytes = o.megabytes * 1024 * 1024;
    std::string dumped;
    if (o.keys) {
        const int count = qMax(1, int(bytes / 20));
        dumped = manyKeys(count).dump();
        std::printf("table: %.1f MB, one entry of %d keys\n", double(dumped.size()) / (1024 * 1024), count);
    } else {
        const double bytesPerVideo = double(video(100000).dump().size() + 1);
        const int perList = qMax(1, int(bytes / bytesPerVideo / o.lists));
        dumped = table(o.lists, perList).dump();
        std::printf("table: %.1f MB, %d videos in %d lists of %d\n", double(dumped.size()) / (1024 * 1024),
                    o.lists * perList + 24, o.lists, perList);
    }
    const QString text = QString::fromStdString(dumped);
    const qsizetype entries = o.keys ? 1 : 3;

    std::vector<double> reads, floors;
    for (int i = 0; i < o.repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        const VideotecaService::Table read = VideotecaService::parseData(text);
        reads.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (read.size() != entries)
            return 1;
        if (o.keys)
            continue;
        timer.restart();
        const QByteArray utf8 = text.toUtf8();
        const Json floor = Json::parse(utf8.constBegin(), utf8.constEnd());
        floors.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (qsizetype(floor.size()) != entries)
            return 1;
    }
    std::printf("parseData          %10.1f ms (median of %d)\n", median(reads), o.repeat);
    if (!floors.empty())
        std::printf("floor: plain parse %10.1f ms\n", median(floors));
    return 0;
}
