#pragma once

#include "services/export/registro_datos.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace exportacion {

class DocumentError : public std::runtime_error {
public:
    explicit DocumentError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// The seven texts of one student's row, in column order, as both lists show them.
QStringList studentListHeader();
QStringList studentListRow(const RegistroDatos& datos, int index);

// The PDF list: A4 landscape, 40 pt margins, the title and a grid that
// continues on further pages; a single empty page when `withStudents` is off.
// A row that does not fit the room left moves to the next page, and one
// taller than a page is broken between lines over as many pages as it
// needs, each piece framed. Helvetica is asked for first; where it is
// missing (Linux) fontconfig gives its metric twin Nimbus Sans from
// fonts-urw-base35. Throws DocumentError.
QByteArray studentPdf(const RegistroDatos& datos, bool withStudents);
// The same, written whole to `path` (see writeWholeFile). Throws
// DocumentError or OutputError.
void writeStudentPdf(const RegistroDatos& datos, bool withStudents, const QString& path);

// The word-processor list as an OOXML package: a "Heading1" paragraph and a
// plain table on a landscape page; an empty landscape document when
// `withStudents` is off. Made in memory and written whole to `path`.
// Throws DocumentError or OutputError.
void writeStudentDocx(const RegistroDatos& datos, bool withStudents, const QString& path);

} // namespace exportacion
