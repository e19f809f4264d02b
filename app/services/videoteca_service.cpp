#include "services/videoteca_service.h"

#include "data/app_data.h"
#include "plugins/preference_store/preference_store_client.h"
#include "services/logging_service.h"
#include "services/platform.h"
#include "supabase/supabase_client.h"
#include "utils/error_text.h"
#include "utils/iso_date.h"

#include <QDebug>
#include <QStringDecoder>

#include <exception>
#include <optional>

namespace {

struct TooDeep {};

void console(const QString& line) {
    qDebug().noquote() << line;
}

// Strict UTF-8: a table with malformed bytes is not a table.
QString decodeUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw VideotecaFormatError(QStringLiteral("la videoteca descargada no es texto UTF-8 válido"));
    return text;
}

// Downloads, decodes and, only once the text reads as a table, caches it.
QCoro::Task<VideotecaService::Table> download() {
    using plumaris::supabase::Supabase;
    if (!Supabase::isInitialized())
        throw std::runtime_error("el cliente de Supabase no está inicializado");
    auto download = Supabase::client().storage().from(VideotecaService::bucket).download(VideotecaService::objectPath);
    const QByteArray bytes = co_await std::move(download);
    const QString text = decodeUtf8(bytes);
    VideotecaService::Table table = VideotecaService::parseData(text);
    auto& prefs = Platform::preferences();
    prefs.setString(VideotecaService::cacheKey, text);
    prefs.setString(VideotecaService::lastDownloadKey, IsoDate::format(Platform::clock().now().toLocalTime()));
    LoggingService::log(QStringLiteral("Videoteca descargada exitosamente desde Supabase Storage"), LogLevel::info);
    co_return table;
}

} // namespace

VideotecaService::Table VideotecaService::parseData(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    Json json;
    try {
        // The cap is checked as the parser opens each list or object, so a
        // hostile text is refused before it is built.
        json = Json::parse(utf8.constBegin(), utf8.constEnd(), [](int depth, Json::parse_event_t event, Json&) {
            if ((event == Json::parse_event_t::array_start || event == Json::parse_event_t::object_start) &&
                depth >= maxDepth)
                throw TooDeep{};
            return true;
        });
    } catch (const TooDeep&) {
        throw VideotecaFormatError(
            QStringLiteral("la videoteca anida listas u objetos a más de %1 niveles").arg(maxDepth));
    } catch (const Json::exception& e) {
        throw VideotecaFormatError(QStringLiteral("la videoteca no es JSON: ") + QString::fromUtf8(e.what()));
    }
    if (!json.is_array())
        throw VideotecaFormatError(QStringLiteral("la videoteca no es una lista JSON"));
    Table table;
    table.reserve(qsizetype(json.size()));
    for (Json& entry : json) {
        if (!entry.is_object())
            throw VideotecaFormatError(QStringLiteral("un elemento de la videoteca no es un objeto JSON"));
        table.append(std::move(entry));
    }
    return table;
}

QCoro::Task<VideotecaService::Table> VideotecaService::getVideotecaData() {
    std::optional<QString> storedTime;
    std::optional<QString> cached;
    try {
        auto& prefs = Platform::preferences();
        storedTime = prefs.getString(lastDownloadKey);
        cached = prefs.getString(cacheKey);
    } catch (const std::exception& e) {
        console(QStringLiteral("Error leyendo la caché de videoteca: ") + QString::fromUtf8(e.what()));
    }

    if (storedTime && cached) {
        // An unreadable time counts as stale; a time ahead of the clock as fresh.
        if (const auto downloadedAt = IsoDate::parse(*storedTime)) {
            const qint64 ageMs = downloadedAt->msecsTo(Platform::clock().now());
            const qint64 hours = ageMs / (3600 * 1000);
            if (hours / 24 < freshDays) {
                console(QStringLiteral("Usando caché válida de videoteca (antigüedad: %1 horas).").arg(hours));
                try {
                    co_return parseData(*cached);
                } catch (const std::exception& e) {
                    console(QStringLiteral("Error parseando caché válida: ") + QString::fromUtf8(e.what()));
                }
            }
        }
    }

    std::exception_ptr failure;
    try {
        console(QStringLiteral("Descargando videoteca desde Supabase Storage..."));
        auto task = download();
        co_return co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    console(QStringLiteral("Error fetch videoteca Supabase: ") + ErrorText::describe(failure) +
            QStringLiteral(". Intentando usar caché expirada/existente..."));
    if (cached) {
        console(QStringLiteral("Usando caché expirada por falta de red."));
        try {
            co_return parseData(*cached);
        } catch (const std::exception& e) {
            console(QStringLiteral("Error parseando caché local expirada: ") + QString::fromUtf8(e.what()));
        }
    }
    console(QStringLiteral("Cargando Videoteca usando Fallback Local Estático (data)"));
    co_return appData();
}

QCoro::Task<void> VideotecaService::clearCache() {
    auto& prefs = Platform::preferences();
    prefs.remove(cacheKey);
    prefs.remove(lastDownloadKey);
    console(QStringLiteral("Caché de la videoteca borrada exitosamente."));
    co_return;
}
