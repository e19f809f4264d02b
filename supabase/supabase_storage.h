#pragma once

#include <QByteArray>
#include <QString>

#include "supabase/http_transport.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace plumaris::supabase {

class ClientCore;

// One bucket of the file storage. Object paths are "folder/name" forms;
// empty, "." and ".." segments are refused before any request.
//
// Errors: a refusal throws StorageException with the service's message; no
// answer throws NetworkException.
class StorageBucket {
public:
    StorageBucket(std::shared_ptr<ClientCore> core, QString bucket);

    // Stores the bytes under `path`; with `upsert` an object already there
    // is replaced, without it that is an error. Returns the object's key
    // ("<bucket>/<path>").
    QCoro::Task<QString> upload(const QString& path, const QByteArray& data,
                                const QString& contentType = QStringLiteral("application/octet-stream"),
                                bool upsert = true) const;
    // The object's bytes; `limits` bound its size and the time it may take
    // to arrive (see TransferLimits).
    QCoro::Task<QByteArray> download(const QString& path, TransferLimits limits = {}) const;

    const QString& bucket() const { return m_bucket; }

private:
    static QCoro::Task<QString> runUpload(StorageBucket bucket, QString path, QByteArray data,
                                          QString contentType, bool upsert);
    static QCoro::Task<QByteArray> runDownload(StorageBucket bucket, QString path, TransferLimits limits);

    std::shared_ptr<ClientCore> m_core;
    QString m_bucket;
};

class SupabaseStorage {
public:
    explicit SupabaseStorage(std::shared_ptr<ClientCore> core);
    StorageBucket from(const QString& bucket) const;

private:
    std::shared_ptr<ClientCore> m_core;
};

} // namespace plumaris::supabase
