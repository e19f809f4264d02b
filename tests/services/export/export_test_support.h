#pragma once

// Small builders for the export tests and the read-back of written files
// through Debian's python3 with openpyxl / python-docx.

#include "services/export/registro_datos.h"
#include "services/export/sheet_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTest>

namespace exporttest {

inline Alumno alumno(const QString& id, const QString& paterno, const QString& nombres,
                     std::optional<QString> materno = std::nullopt) {
    return Alumno(id, QStringLiteral("g1"), paterno, std::move(materno), nombres, QStringLiteral("Femenino"));
}

inline RasgoEvaluacion rasgo(const QString& id, const QString& campo, const QString& nombre, int porcentaje) {
    return RasgoEvaluacion(id, QStringLiteral("g1"), campo, nombre, porcentaje);
}

inline Evidencia evidencia(const QString& id, const QString& rasgoId, const QString& nombre) {
    return Evidencia(id, rasgoId, QStringLiteral("g1"), 1, nombre, std::nullopt,
                     QDateTime(QDate(2024, 9, 10), QTime(9, 0)));
}

inline Calificacion calificacion(const QString& evidenciaId, const QString& alumnoId, double valor) {
    return Calificacion(evidenciaId + alumnoId, evidenciaId, alumnoId, valor);
}

inline Asistencia marca(const QString& alumnoId, QDate fecha, EstadoAsistencia estado) {
    return Asistencia(alumnoId + fecha.toString(Qt::ISODate), QStringLiteral("g1"), alumnoId,
                      QDateTime(fecha, QTime(0, 0)), estado);
}

inline DateTimeRange periodo(QDate from, QDate to) {
    return {QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0))};
}

// The shown value of a cell: its number or text; "" for none.
inline QVariant shown(const exportacion::SheetModel& s, const QString& address) {
    int col = 0;
    int i = 0;
    while (i < address.size() && address.at(i).isLetter())
        col = col * 26 + (address.at(i++).toLatin1() - 'A' + 1);
    const int row = address.mid(i).toInt();
    const exportacion::Cell* c = s.shownCell(row, col);
    if (!c)
        return QString();
    if (c->isNumber())
        return c->number();
    return c->text();
}

inline QString styleAt(const exportacion::SheetModel& s, int row, int col) {
    const exportacion::Cell* c = s.cell(row, col);
    return c ? c->styleName() : QString();
}

inline QString sourceDir() {
    return qEnvironmentVariable("PLUMARIS_SOURCE_DIR") + QStringLiteral("/tests/services/export");
}

// Runs one of the read-back scripts on a file and returns its JSON.
inline QJsonObject readBack(const QString& script, const QString& file) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {sourceDir() + QLatin1Char('/') + script, file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning().noquote() << p.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

inline QJsonObject sheetJson(const QJsonObject& book, const QString& name) {
    for (const QJsonValue& v : book.value(QStringLiteral("sheets")).toArray())
        if (v.toObject().value(QStringLiteral("name")).toString() == name)
            return v.toObject();
    return {};
}

inline QStringList sheetNamesJson(const QJsonObject& book) {
    QStringList names;
    for (const QJsonValue& v : book.value(QStringLiteral("sheets")).toArray())
        names.append(v.toObject().value(QStringLiteral("name")).toString());
    return names;
}

inline QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace exporttest
