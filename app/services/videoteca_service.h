#pragma once

#include "models/json_fields.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <stdexcept>

// A video table text that is not a list of objects (or nests too deeply).
class VideotecaFormatError : public std::runtime_error {
public:
    explicit VideotecaFormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Supplies the curriculum video table to the screens: a downloaded copy
// younger than three days when there is one, else a new download from the
// backend's file storage, else any cached copy, else the built-in table.
// It keeps nothing in memory; its cache is two keys of the preference
// store. Class-wide.
class VideotecaService {
public:
    using Json = nlohmann::ordered_json;
    // A list of grade entries, each a JSON object.
    using Table = QList<Json>;

    static inline const QString cacheKey = QStringLiteral("videoteca_cache_v1");
    static inline const QString lastDownloadKey = QStringLiteral("videoteca_last_download_v1");
    static inline const QString bucket = QStringLiteral("videoteca");
    static inline const QString objectPath = QStringLiteral("videoteca_completa.json");
    // A cached copy younger than this many whole days is used as it is.
    static constexpr int freshDays = 3;
    // The deepest nesting of lists and objects a table text may have (the
    // cap of every stored JSON text); the table itself nests ten levels.
    static constexpr int maxDepth = JsonFields::kMaxDepth;

    // What a download may take. The real table is well under a megabyte,
    // so the cap leaves ample room while bounding what is held and parsed
    // on the interface thread; the deadline ends a body that trickles in,
    // which the client's transfer timeout (a silence) never would.
    struct DownloadLimits {
        qint64 maxBytes = 16 * 1024 * 1024;
        std::chrono::milliseconds deadline{60000};
    };

    VideotecaService() = delete;

    // Always completes with a table, never with an error. A download over
    // the limits is a failed one: the old cache, else the built-in table.
    static QCoro::Task<Table> getVideotecaData();

    static DownloadLimits downloadLimits();
    // Tests shorten the deadline or lower the cap; the defaults above are
    // the app's.
    static void setDownloadLimits(const DownloadLimits& limits);

    // The text must be a JSON array (nested no deeper than maxDepth) whose
    // elements are all objects; nothing further is checked here, so the
    // screens read each value defensively. Time grows linearly with the
    // text. Throws VideotecaFormatError.
    static Table parseData(const QString& text);

    // Removes both cache keys; a failed removal throws (PreferenceStoreError).
    static QCoro::Task<void> clearCache();
};
