#pragma once

// What the benchmarks share: the median of runs, the school days they fill,
// and the floor a stored list puts under any implementation (decode the
// stored text, encode it again, write those bytes once through the
// preference host).

#include "plugins/preference_store/preference_store_client.h"
#include "plugins/preference_store/preference_store_host.h"
#include "services/platform.h"

#include <QCborValue>
#include <QDate>
#include <QElapsedTimer>
#include <QList>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

// The whole number after `name` on the command line ("--students 35"), or
// `fallback` when it is not given; never below `floor`.
inline int intOption(const QStringList& args, QLatin1String name, int fallback, int floor = 1) {
    const qsizetype at = args.indexOf(name);
    const int value = at >= 1 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
    return std::max(value, floor);
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The first `count` school days (Monday to Friday) from 25 August 2025.
inline QList<QDate> schoolDays(int count) {
    QList<QDate> days;
    for (QDate d(2025, 8, 25); days.size() < count; d = d.addDays(1))
        if (d.dayOfWeek() <= 5)
            days.append(d);
    return days;
}

struct Floor {
    double parse = 0;
    double serialise = 0;
    double write = 0;
    double total() const { return parse + serialise + write; }
};

// Medians of `repeat` rounds over the text stored under `key`.
inline Floor floorFor(plumaris::plugins::PreferenceStoreHost& host, const QString& key, int repeat) {
    const QString stored = Platform::preferences().getString(key).value_or(QString());
    std::vector<double> parses, serialises, writes;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray utf8 = stored.toUtf8();
        const auto json = nlohmann::ordered_json::parse(utf8.constBegin(), utf8.constEnd());
        parses.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        const std::string text = json.dump();
        const QString again = QString::fromUtf8(text.data(), qsizetype(text.size()));
        serialises.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        QString error;
        if (!host.write(key, QCborValue(again), &error))
            std::fprintf(stderr, "write failed: %s\n", qPrintable(error));
        writes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return {median(parses), median(serialises), median(writes)};
}

} // namespace bench
