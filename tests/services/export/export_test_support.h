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

// Texts with characters XML 1.0 cannot hold, as a teacher may paste them
// into a name or a remark, and what every file shows of them: each such
// character one blank; tabs, line breaks and surrogate pairs kept.
struct UnsafeText {
    const char* tag;
    QString raw;
    QString shown;
};

inline QList<UnsafeText> unsafeTexts() {
    const QString a = QStringLiteral("ANA");
    const QString b = QStringLiteral("LUZ");
    auto with = [&](QChar c) -> QString { return a + c + b; };
    const QString blank = a + QLatin1Char(' ') + b;
    return {
        {"U+FFFE", with(QChar(0xFFFE)), blank},
        {"U+FFFF", with(QChar(0xFFFF)), blank},
        {"NUL", with(QChar(0x0000)), blank},
        {"C0 control", with(QChar(0x0001)), blank},
        {"escape", with(QChar(0x001B)), blank},
        {"vertical tab and form feed", a + QChar(0x000B) + QChar(0x000C) + b, a + QStringLiteral("  ") + b},
        {"lone high surrogate", with(QChar(0xD83D)), blank},
        {"lone low surrogate", with(QChar(0xDE00)), blank},
        {"high surrogate at the end", a + QChar(0xD83D), a + QLatin1Char(' ')},
        {"tab and line feed kept", a + QLatin1Char('\t') + b + QLatin1Char('\n') + a,
         a + QLatin1Char('\t') + b + QLatin1Char('\n') + a},
        {"surrogate pair kept", a + QStringLiteral("\U0001F600") + b, a + QStringLiteral("\U0001F600") + b},
    };
}

// A group with one student per unsafe text, named and remarked with it, in
// the order of the list (paternal surnames P00, P01, ...).
inline QList<Alumno> unsafeStudents() {
    QList<Alumno> alumnos;
    const QList<UnsafeText> texts = unsafeTexts();
    for (int i = 0; i < texts.size(); ++i) {
        Alumno a = alumno(QStringLiteral("u%1").arg(i), QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')),
                          texts.at(i).raw);
        a.observaciones = texts.at(i).raw;
        alumnos.append(a);
    }
    return alumnos;
}

inline QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace exporttest
