/*
 * Uploads the current day's log file to the "app_data" storage under the signed-in user's id. The
 * path comes from currentLogFile, so nothing is sent before init has chosen a file. The checks run
 * in order (file, backend, session), and then the whole file is read into memory and sent. Only a
 * thrown failure is logged; the early returns say nothing.
 */
#include "services/logging_service.h"

#include "supabase/supabase_client.h"

#include <QFile>
#include <QFileInfo>

#include <qcoro/qcorotask.h>

#include <exception>

QCoro::Task<bool> LoggingService::uploadLogsToSupabase() {
    using plumaris::supabase::Supabase;
    const QString path = currentLogFile();
    // An empty path means init has not run yet, and a chosen file can still be missing because
    // only the first append creates it.
    if (path.isEmpty() || !QFileInfo::exists(path))
        co_return false;
    if (!Supabase::isInitialized())
        co_return false;
    QString error;
    try {
        const auto session = Supabase::client().auth().currentSession();
        if (!session || session->user.id.isEmpty())
            co_return false;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(QString(path + QStringLiteral(": ") + file.errorString()).toStdString());
        const QByteArray bytes = file.readAll();
        file.close();
        const QString objectPath =
            QStringLiteral("error_reports/") + session->user.id + QLatin1Char('/') + QFileInfo(path).fileName();
        auto upload = Supabase::client().storage().from(QStringLiteral("app_data")).upload(
            objectPath, bytes, QStringLiteral("text/plain; charset=utf-8"), true);
        co_await std::move(upload);
        // This entry is appended after the bytes were read, so it only shows up in the next
        // upload.
        log(QStringLiteral("Log subido exitosamente a la nube: ") + objectPath, LogLevel::info);
        co_return true;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("error desconocido");
    }
    // Any failure thrown above, the upload's included, arrives here with its text as the entry's
    // error.
    log(QStringLiteral("Error al subir log a Supabase"), LogLevel::error, error);
    co_return false;
}
