/*
 * Connects stored lists to the platform's preference store. It fetches a key's text and revision,
 * turns text into a JSON array or an error, logs refused changes and writes text.
 */
#include "repositories/stored_list.h"

#include "plugins/preference_store/preference_store_client.h"
#include "services/logging_service.h"
#include "services/platform.h"

std::optional<QString> StoredList::text(const QString& key) { return Platform::preferences().getString(key); }

quint64 StoredList::revision(const QString& key) { return Platform::preferences().revision(key); }

// No text gives an empty array. Present text, even an empty string, must parse as JSON and be an
// array; otherwise the error names the key and the JSON type found.
StoredList::Json StoredList::decode(const QString& key, const std::optional<QString>& stored) {
    if (!stored)
        return Json::array();
    const QByteArray utf8 = stored->toUtf8();
    Json json;
    try {
        json = Json::parse(utf8.constBegin(), utf8.constEnd());
    } catch (const Json::exception& e) {
        throw RepositoryError(
            QStringLiteral("\"%1\" no contiene JSON válido: %2").arg(key, QString::fromUtf8(e.what())));
    }
    if (!json.is_array())
        throw RepositoryError(QStringLiteral("\"%1\" no contiene una lista JSON sino %2")
                                  .arg(key, QLatin1String(json.type_name())));
    return json;
}

// The returned message keeps the key and appends the parse problem, which is also logged as
// detail.
RepositoryError StoredList::refusedChange(const QString& key, const QString& problem) {
    const QString message =
        QStringLiteral("Los datos guardados en \"%1\" no se pueden leer; no se modificaron para no perderlos.")
            .arg(key);
    LoggingService::log(message, LogLevel::error, problem);
    return RepositoryError(message + QLatin1Char(' ') + problem);
}

void StoredList::writeText(const QString& key, const std::string& utf8) {
    // Valid for the call: the write is on disk when it returns.
    Platform::preferences().setStringUtf8(key, QByteArray::fromRawData(utf8.data(), qsizetype(utf8.size())));
}
