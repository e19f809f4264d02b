/*
 * Reads and decodes the built-in video table from the Qt resource, once; appData caches the result
 * and returns the same list on every later call.
 */
#include "data/app_data.h"

#include "services/videoteca_service.h"

#include <QDebug>
#include <QFile>

#include <exception>

namespace {

QList<nlohmann::ordered_json> loadBuiltInTable() {
    QFile file(QStringLiteral(":/videoteca/videoteca_app_data.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Videoteca: the built-in table is missing:" << file.errorString();
        return {};
    }
    try {
        return VideotecaService::parseData(QString::fromUtf8(file.readAll()));
    } catch (const std::exception& e) {
        // Checked when the build took it in, so this is a broken build.
        qWarning().noquote() << "Videoteca: the built-in table does not decode:" << e.what();
        return {};
    }
}

} // namespace

const QList<nlohmann::ordered_json>& appData() {
    // Built on the first call only; a load that failed stays an empty list for the rest of the
    // run.
    static const QList<nlohmann::ordered_json> table = loadBuiltInTable();
    return table;
}
