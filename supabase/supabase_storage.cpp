/*
 * Reads and writes files of the storage service. A StorageBucket is a small value holding the
 * shared core and a bucket name. upload() and download() pass a copy of it, and of their
 * arguments, to static coroutines. These build the object address from a checked, percent-encoded
 * path, get the bearer token, send the request and turn any failed answer into a StorageException.
 * The bucket name is checked only when a transfer starts.
 */
#include "supabase/supabase_storage.h"

#include "supabase/http_transport.h"
#include "supabase/json_util.h"
#include "supabase/supabase_auth.h"
#include "supabase/supabase_errors.h"

#include <QStringList>

namespace plumaris::supabase {

namespace {

// "a/b c/d.json" → "a/b%20c/d.json"; throws for a path that could leave
// its folder or name nothing.
QString encodedObjectPath(const QString& bucket, const QString& path) {
    // Leading slashes are dropped, so "/docs/a.json" and "docs/a.json" name the same object; a
    // doubled or trailing slash still leaves an empty segment and throws.
    QString trimmed = path;
    while (trimmed.startsWith(QLatin1Char('/')))
        trimmed.remove(0, 1);
    const QStringList segments = trimmed.split(QLatin1Char('/'));
    QStringList encoded;
    for (const QString& s : segments) {
        if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String("..") ||
            s.contains(QLatin1Char('\\')))
            throw StorageException(QStringLiteral("Ruta de archivo no válida: ") + path, 0,
                                   QStringLiteral("invalid_path"));
        // Each segment is encoded on its own so the slashes between segments stay separators:
        // bucket "files" with path "a/b c/d.json" gives "files/a/b%20c/d.json".
        encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(s)));
    }
    // The path is checked before the bucket, so when both are bad the path error is the one
    // thrown.
    if (bucket.isEmpty() || bucket.contains(QLatin1Char('/')) || bucket == QLatin1String("..") ||
        bucket == QLatin1String("."))
        throw StorageException(QStringLiteral("Contenedor no válido: ") + bucket, 0,
                               QStringLiteral("invalid_bucket"));
    return QString::fromLatin1(QUrl::toPercentEncoding(bucket)) + QLatin1Char('/') +
           encoded.join(QLatin1Char('/'));
}

QCoro::Task<QString> bearerFor(std::shared_ptr<ClientCore> core) {
    // With an auth part this is the session token, renewed when it has expired, or the public key
    // while signed out; without an auth part it is the public key directly.
    if (auto auth = core->auth())
        co_return co_await auth->accessToken();
    co_return core->options().anonKey;
}

} // namespace

StorageBucket::StorageBucket(std::shared_ptr<ClientCore> core, QString bucket)
    : m_core(std::move(core))
    , m_bucket(std::move(bucket)) {}

QCoro::Task<QString> StorageBucket::upload(const QString& path, const QByteArray& data,
                                           const QString& contentType, bool upsert) const {
    // The coroutine takes its arguments by value, so the task does not depend on the caller's
    // references or on this bucket staying alive.
    return runUpload(*this, path, data, contentType, upsert);
}

QCoro::Task<QByteArray> StorageBucket::download(const QString& path, TransferLimits limits) const {
    return runDownload(*this, path, limits);
}

QCoro::Task<QString> StorageBucket::runUpload(StorageBucket bucket, QString path, QByteArray data,
                                              QString contentType, bool upsert) {
    auto core = bucket.m_core;
    const QString objectPath = encodedObjectPath(bucket.m_bucket, path);
    const QUrl url = core->endpoint(QStringLiteral("/storage/v1/object/") + objectPath);
    const QString token = co_await bearerFor(core);
    // Setting x-upsert to true asks the service to replace an existing object instead of refusing
    // the upload.
    HeaderList headers{{"Content-Type", contentType.toUtf8()},
                       {"x-upsert", upsert ? "true" : "false"},
                       {"Cache-Control", "max-age=3600"}};
    const HttpResponse response = co_await core->send("POST", url, token.toUtf8(), headers, data);
    if (!response.ok())
        throw StorageException::fromResponse(response.status, response.body);
    QString key;
    if (const auto json = parseJson(response.body))
        key = textOf(*json, "Key");
    // Without a Key in the answer, the returned key is built from the bucket and the path as
    // given, not encoded: "files" and "a b.json" give "files/a b.json".
    if (key.isEmpty())
        key = bucket.m_bucket + QLatin1Char('/') + path;
    co_return key;
}

QCoro::Task<QByteArray> StorageBucket::runDownload(StorageBucket bucket, QString path,
                                                   TransferLimits limits) {
    auto core = bucket.m_core;
    const QString objectPath = encodedObjectPath(bucket.m_bucket, path);
    const QUrl url = core->endpoint(QStringLiteral("/storage/v1/object/") + objectPath);
    const QString token = co_await bearerFor(core);
    const HttpResponse response = co_await core->send("GET", url, token.toUtf8(), {}, {}, {}, limits);
    if (!response.ok())
        throw StorageException::fromResponse(response.status, response.body);
    co_return response.body;
}

SupabaseStorage::SupabaseStorage(std::shared_ptr<ClientCore> core)
    : m_core(std::move(core)) {}

StorageBucket SupabaseStorage::from(const QString& bucket) const {
    return StorageBucket(m_core, bucket);
}

} // namespace plumaris::supabase
