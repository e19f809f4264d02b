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
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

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

VideotecaService::DownloadLimits& limits() {
    static VideotecaService::DownloadLimits current;
    return current;
}

// Downloads, decodes and, only once the text reads as a table, caches it.
QCoro::Task<VideotecaService::Table> download() {
    using plumaris::supabase::Supabase;
    if (!Supabase::isInitialized())
        throw std::runtime_error("el cliente de Supabase no está inicializado");
    const VideotecaService::DownloadLimits bounds = limits();
    plumaris::supabase::TransferLimits transfer;
    transfer.maxBodyBytes = bounds.maxBytes;
    transfer.deadline = bounds.deadline;
    auto download = Supabase::client()
                        .storage()
                        .from(VideotecaService::bucket)
                        .download(VideotecaService::objectPath, transfer);
    const QByteArray bytes = co_await std::move(download);
    const QString text = decodeUtf8(bytes);
    VideotecaService::Table table = VideotecaService::parseData(text);
    auto& prefs = Platform::preferences();
    prefs.setString(VideotecaService::cacheKey, text);
    prefs.setString(VideotecaService::lastDownloadKey, IsoDate::format(Platform::clock().now().toLocalTime()));
    LoggingService::log(QStringLiteral("Videoteca descargada exitosamente desde Supabase Storage"), LogLevel::info);
    co_return table;
}

// Builds the tree of a table text in one pass over it, in time linear in
// its length. A list or object that would open past the depth cap stops
// the parse before any of it is built, so a hostile nesting costs nothing.
// (The library's own parse with a callback rescans the parent list at the
// end of every element, which grows with the square of a list's length.)
// Keys repeated in one object keep the last value, at the place of the
// first, as the library's parse does; a lookup index is made only for an
// object with many keys, which a table never has but a hostile text may.
class TableBuilder {
public:
    using Json = VideotecaService::Json;
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit TableBuilder(int maxDepth)
        : m_maxDepth(maxDepth) {}

    Json& root() { return m_root; }
    // Why the parse stopped; empty when it did not.
    const QString& error() const { return m_error; }

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return put(Json(value)); }
    bool number_float(number_float_t value, const string_t&) { return put(Json(value)); }
    bool string(string_t& value) { return put(Json(std::move(value))); }
    bool binary(binary_t& value) { return put(Json(std::move(value))); }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool key(string_t& key) {
        m_key = std::move(key);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const Json::exception& e) {
        m_error = QStringLiteral("la videoteca no es JSON: ") + QString::fromUtf8(e.what());
        return false;
    }

private:
    // An object holds this many members before it gets a key index.
    static constexpr std::size_t kIndexFrom = 16;

    struct Open {
        Json* value;
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> keys;
    };

    // Places `value` in the list or object that is open (or as the root)
    // and returns where it now lives.
    Json* place(Json&& value) {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Open& parent = m_open.back();
        if (parent.value->is_array()) {
            auto& list = parent.value->get_ref<Json::array_t&>();
            list.push_back(std::move(value));
            return &list.back();
        }
        // The members in their order, reached past the map's own lookup,
        // which scans them all at every insertion.
        auto& members = static_cast<Json::object_t::Container&>(parent.value->get_ref<Json::object_t&>());
        if (!parent.keys && members.size() >= kIndexFrom) {
            parent.keys = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            for (std::size_t i = 0; i < members.size(); ++i)
                parent.keys->emplace(members[i].first, i);
        }
        if (parent.keys) {
            const auto [at, added] = parent.keys->emplace(m_key, members.size());
            if (!added)
                return &(members[at->second].second = std::move(value));
        } else {
            for (auto& member : members) {
                if (member.first == m_key)
                    return &(member.second = std::move(value));
            }
        }
        members.emplace_back(std::move(m_key), std::move(value));
        return &members.back().second;
    }

    bool put(Json&& value) {
        place(std::move(value));
        return true;
    }

    bool open(Json&& container) {
        if (int(m_open.size()) >= m_maxDepth) {
            m_error =
                QStringLiteral("la videoteca anida listas u objetos a más de %1 niveles").arg(m_maxDepth);
            return false;
        }
        // Only the innermost open container grows, so the places of the
        // outer ones stay put while it is open.
        m_open.push_back({place(std::move(container)), nullptr});
        return true;
    }

    bool close() {
        m_open.pop_back();
        return true;
    }

    int m_maxDepth;
    Json m_root;
    std::vector<Open> m_open;
    string_t m_key;
    QString m_error;
};

} // namespace

VideotecaService::Table VideotecaService::parseData(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    TableBuilder builder(maxDepth);
    if (!Json::sax_parse(utf8.constBegin(), utf8.constEnd(), &builder))
        throw VideotecaFormatError(builder.error());
    Json& json = builder.root();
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

VideotecaService::DownloadLimits VideotecaService::downloadLimits() {
    return limits();
}

void VideotecaService::setDownloadLimits(const DownloadLimits& value) {
    limits() = value;
}

QCoro::Task<void> VideotecaService::clearCache() {
    auto& prefs = Platform::preferences();
    prefs.remove(cacheKey);
    prefs.remove(lastDownloadKey);
    console(QStringLiteral("Caché de la videoteca borrada exitosamente."));
    co_return;
}
