#pragma once

#include <QList>

#include <nlohmann/json.hpp>

// The curriculum video table the app carries, so that the video library
// works without a connection: a list of grade entries (string-keyed maps),
// decoded once from the built-in resource at the first use. The table in
// the source tree has every grade, trimester, field and category but no
// videos; a build supplies the full table (PLUMARIS_VIDEOTECA_TABLE).
// A resource that cannot be read gives an empty list.
const QList<nlohmann::ordered_json>& appData();
