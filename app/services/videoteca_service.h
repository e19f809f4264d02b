#pragma once

#include "models/json_fields.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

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

    VideotecaService() = delete;

    // Always completes with a table, never with an error. The download has
    // the backend client's transfer timeout.
    static QCoro::Task<Table> getVideotecaData();

    // The text must be a JSON array (nested no deeper than maxDepth) whose
    // elements are all objects; nothing further is checked here, so the
    // screens read each value defensively. Throws VideotecaFormatError.
    static Table parseData(const QString& text);

    // Removes both cache keys; a failed removal throws (PreferenceStoreError).
    static QCoro::Task<void> clearCache();
};
