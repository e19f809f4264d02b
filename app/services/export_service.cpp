#include "services/export_service.h"

#include "services/export/file_output.h"
#include "services/export/name_format.h"
#include "services/export/sheet_builders.h"
#include "services/export/student_lists.h"
#include "services/export/xlsx_emitter.h"
#include "services/preferences_service.h"
#include "utils/env_file.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace exportacion;

namespace {

// Moves `from` to `to` unless something already stands at `to`, which is
// never replaced. False when `to` is taken; throws on any other failure.
bool moveWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
#if defined(__linux__)
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        throw std::runtime_error(std::string("No se pudo guardar el archivo: ") + std::strerror(errno));
#elif defined(__APPLE__)
    if (::renamex_np(src.constData(), dst.constData(), RENAME_EXCL) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != ENOTSUP && errno != EINVAL)
        throw std::runtime_error(std::string("No se pudo guardar el archivo: ") + std::strerror(errno));
#endif
    // A file system without an atomic no-replace rename: a hard link
    // refuses an existing name just as well.
    if (::link(src.constData(), dst.constData()) == 0) {
        ::unlink(src.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    throw std::runtime_error(std::string("No se pudo guardar el archivo: ") + std::strerror(errno));
}

QString firstFreeMove(const QString& temp, const QString& folder, const QString& base, const QString& ext) {
    const QString first = folder + QLatin1Char('/') + base + QLatin1Char('.') + ext;
    if (moveWithoutReplacing(temp, first))
        return first;
    for (int k = 1; k < 100000; ++k) {
        const QString candidate =
            folder + QLatin1Char('/') + base + QStringLiteral(" (") + QString::number(k) + QStringLiteral(").") + ext;
        if (moveWithoutReplacing(temp, candidate))
            return candidate;
    }
    throw std::runtime_error("No hay un nombre libre para el archivo");
}

} // namespace

QString ExportService::applyNameFormat(const QString& name, const QString& format) {
    return exportacion::applyNameFormat(name, format);
}

QList<Alumno> ExportService::ordenarAlumnos(const QList<Alumno>& alumnos) {
    // The positions are sorted, not the records. A record moved through the
    // sort's own temporary has GCC at -O3 take the texts in its optional
    // fields for uninitialized (a false -Wmaybe-uninitialized, GCC bug
    // 80635), and the copies at the end only share the texts.
    std::vector<qsizetype> order(size_t(alumnos.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&alumnos](qsizetype a, qsizetype b) {
        return alumnos.at(a).apellidoPaterno < alumnos.at(b).apellidoPaterno;
    });
    QList<Alumno> sorted;
    sorted.reserve(alumnos.size());
    for (const qsizetype i : order)
        sorted.append(alumnos.at(i));
    return sorted;
}

QString ExportService::baseFileName(const QString& grupoNombre, int trimestre) {
    QString safe = grupoNombre;
    for (QChar& c : safe)
        if (QStringView(u"\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return QStringLiteral("Registro_") + safe + QStringLiteral("_T") + QString::number(trimestre);
}

QString ExportService::extensionFor(const QString& formato) {
    if (formato == QLatin1String("pdf"))
        return QStringLiteral("pdf");
    if (formato == QLatin1String("word"))
        return QStringLiteral("docx");
    return QStringLiteral("xlsx");
}

QString ExportService::resolveFolder(const std::optional<QString>& carpeta) {
    QString folder;
    if (carpeta && !carpeta->isEmpty())
        folder = *carpeta;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        throw std::runtime_error("No hay carpeta de destino");
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        throw std::runtime_error(QString(QStringLiteral("No es una carpeta: ") + folder).toStdString());
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QString(QStringLiteral("No se pudo crear la carpeta: ") + folder).toStdString());
    return folder;
}

QString ExportService::schoolIdentification() {
    const QString path = EnvFile::defaultPath();
    const QString value = EnvFile::readValues(path).value(schoolIdentificationKey).trimmed();
    if (value.isEmpty())
        qWarning().noquote() << "La identificación de la escuela del concentrado está vacía: defina"
                             << schoolIdentificationKey << "en" << path;
    return value;
}

RegistroDatos ExportService::prepararDatos(const ExportRequest& r) {
    RegistroDatos d;
    d.alumnos = ordenarAlumnos(r.alumnos);
    d.formatoAlumnos = r.formatoAlumnos;
    d.formatoAsistencia = r.formatoAsistencia;
    d.formatoEvaluacion = r.formatoEvaluacion;
    d.asistencias = r.asistencias;
    d.calificaciones = r.calificaciones;
    d.rasgos = r.rasgos;
    d.evidencias = r.evidencias;
    d.periodo = r.periodo;
    d.trimestre = r.trimestre;
    d.grupoNombre = r.grupoNombre;
    d.cicloEscolar = r.cicloEscolar;
    d.escuela = r.escuela;
    d.nivelDetalle = r.nivelDetalle;
    d.resumen = r.resumen;
    const bool workbook = extensionFor(r.formato) == QLatin1String("xlsx");
    if (workbook && r.seccionEvaluacion) {
        d.maestro = PreferencesService::getMaestroName();
        if (r.seccionConcentrado) {
            d.estado = PreferencesService::getEstadoMexico();
            d.identificacionEscuela = schoolIdentification();
        }
    }
    return d;
}

WorkbookModel ExportService::buildWorkbook(const ExportRequest& r, const RegistroDatos& d) {
    WorkbookModel wb;
    // A new workbook has one sheet: the student list, or the writer's own
    // empty first sheet.
    if (r.seccionAlumnos)
        buildAlumnosSheet(wb.addSheet(QStringLiteral("ALUMNOS")), d);
    else
        wb.addDefaultSheet();
    if (r.seccionAsistencia && r.periodo)
        buildAsistenciasSheet(wb.addSheet(QStringLiteral("ASISTENCIAS")), d);
    if (r.seccionEvaluacion) {
        const QString concentrado = QStringLiteral("CONCENTRADO T") + QString::number(d.trimestre);
        buildEvaluacionSheets(wb, d, {QStringLiteral("POR CAMPOS"), concentrado});
        if (r.seccionConcentrado)
            buildConcentradoSheet(wb, d);
    }
    return wb;
}

std::optional<QString> ExportService::exportar(const ExportRequest& request) {
    try {
        const QString folder = resolveFolder(request.carpeta);
        const QString ext = extensionFor(request.formato);
        const RegistroDatos datos = prepararDatos(request);

        // Work files an earlier export could not clean up (it was killed,
        // or its folder moved away) would stay for good.
        removeStaleParts(folder);

        // Built beside its final place and moved there whole, so a failure
        // never leaves a partial file and no file is ever replaced. Every
        // writer has synced and checked its file before the move; on any
        // failure the work file goes with `temp`.
        QTemporaryFile temp(folder + QLatin1Char('/') + QLatin1String(kPartTemplate));
        if (!temp.open())
            throw std::runtime_error(
                QString(QStringLiteral("No se pudo escribir en ") + folder + QStringLiteral(": ") + temp.errorString())
                    .toStdString());
        const QString tempPath = temp.fileName();
        temp.close();
        // A temporary file is private to its owner; the record is an ordinary document.
        QFile::setPermissions(tempPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther);
        if (ext == QLatin1String("pdf"))
            writeStudentPdf(datos, request.seccionAlumnos, tempPath);
        else if (ext == QLatin1String("docx"))
            writeStudentDocx(datos, request.seccionAlumnos, tempPath);
        else
            writeXlsx(buildWorkbook(request, datos), tempPath);
        firstFreeMove(tempPath, folder, baseFileName(request.grupoNombre, request.trimestre), ext);
        syncFolder(folder);
        return folder;
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Error al exportar: ") + QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Error al exportar: error desconocido");
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> ExportService::generarRegistroTrimestral(ExportRequest request) {
    co_return exportar(request);
}
