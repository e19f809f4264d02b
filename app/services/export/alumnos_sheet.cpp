/*
 * Fills two sheets of the class record export from the gathered record data. buildAlumnosSheet
 * writes a title, the shared student-list header and one row per student. buildAsistenciasSheet
 * writes one block per month of the period: a title, a header of weekday dates and a row per
 * student with a mark per day and the totals, reading the attendance marks through a hash keyed by
 * student and day.
 */
#include "services/export/name_format.h"
#include "services/export/sheet_builders.h"
#include "services/export/student_lists.h"
#include "utils/asistencia_text.h"
#include "utils/fecha_texto.h"

#include <QDate>
#include <QHash>

namespace exportacion {

namespace {

// Default name empty; both alignments centred.
CellStyle centred(QString name = {}) {
    CellStyle s;
    s.name = std::move(name);
    s.halign = HAlign::center;
    s.valign = VAlign::center;
    return s;
}

CellStyle banner(QString name, QRgb background) {
    // White text, on a background each caller chooses.
    CellStyle s = centred(std::move(name)).withBackground(background).withFont(0xFFFFFF);
    s.bold = true;
    return s;
}

} // namespace

void buildAlumnosSheet(SheetModel& sheet, const RegistroDatos& datos) {
    sheet.setLandscape(true);
    const CellStyle titleStyle = banner(QStringLiteral("titleStyle"), 0x21628A);
    const CellStyle headerStyle = banner(QStringLiteral("headerStyle"), 0x46A1D9);
    const CellStyle dataCenter = centred(QStringLiteral("dataCenter"));

    // Title over row 4, columns 1 to 7; the header follows in row 5 and students from row 6.
    sheet.merge({4, 1, 4, 7}, QStringLiteral("ALUMNOS"), titleStyle);
    // The same columns as the PDF and .docx lists.
    const QStringList headers = studentListHeader();
    for (int c = 0; c < headers.size(); ++c)
        sheet.write(5, c + 1, headers.at(c), headerStyle);
    // Seven widths for columns 1 to 7, matching the seven columns the data rows write.
    const int widths[] = {40, 100, 200, 140, 90, 80, 180};
    for (int c = 0; c < 7; ++c)
        sheet.setColumnWidth(c + 1, widths[c]);

    int row = 6;
    for (int i = 0; i < datos.alumnos.size(); ++i, ++row) {
        const Alumno& a = datos.alumnos.at(i);
        // The running number is written as a number, not text.
        sheet.write(row, 1, double(i + 1), dataCenter);
        sheet.write(row, 2, a.matricula.value_or(QString()), dataCenter);
        sheet.write(row, 3, applyNameFormat(a.nombreCompleto(), datos.formatoAlumnos));
        // Column 4 is always left empty but still styled.
        sheet.write(row, 4, QString(), dataCenter);
        sheet.write(row, 5, a.genero, dataCenter);
        // A student without an age gets an empty cell that still carries the centred style.
        if (a.edad)
            sheet.write(row, 6, double(*a.edad), dataCenter);
        else
            sheet.write(row, 6, std::monostate{}, dataCenter);
        sheet.write(row, 7, a.observaciones.value_or(QString()));
    }
}

void buildAsistenciasSheet(SheetModel& sheet, const RegistroDatos& datos) {
    sheet.setLandscape(true);
    // Without a period, or with a period whose end is before its start, the sheet stays empty
    // apart from its orientation.
    if (!datos.periodo)
        return;
    const QDate first = datos.periodo->start.date();
    const QDate last = datos.periodo->end.date();
    if (!first.isValid() || !last.isValid() || last < first)
        return;

    // The first mark in the list for a student and day decides the cell.
    QHash<QString, EstadoAsistencia> marca;
    for (const Asistencia& m : datos.asistencias) {
        // The key is the student id, a bar and the ISO date, so all marks of a day match whatever
        // their time.
        const QString key = m.alumnoId + QLatin1Char('|') + m.fecha.date().toString(Qt::ISODate);
        if (!marca.contains(key))
            marca.insert(key, m.estado);
    }

    CellStyle titulo = centred().withBackground(0x46A1D9).withFont(0xFFFFFF);
    titulo.bold = true;
    CellStyle cabecera = centred().withBackground(0xEAEAEA);
    cabecera.bold = true;
    CellStyle dia = centred().withBackground(0xF2E2DD).rotated(90);
    dia.bold = true;
    const CellStyle total = cabecera.rotated(90);
    CellStyle numero;
    numero.halign = HAlign::center;
    CellStyle nombre;
    nombre.valign = VAlign::center;
    const CellStyle marcaStyle = centred();

    const int n = int(datos.alumnos.size());
    int r = 3;
    // One block per calendar month touched by the period; only the first month starts mid-month
    // and the last is cut at the period's end.
    for (QDate month(first.year(), first.month(), 1); month <= last; month = month.addMonths(1)) {
        const QDate from = month.year() == first.year() && month.month() == first.month() ? first : month;
        const QDate monthEnd = month.addMonths(1).addDays(-1);
        const QDate to = monthEnd < last ? monthEnd : last;
        QList<QDate> days;
        // Only Monday to Friday get columns.
        for (QDate d = from; d <= to; d = d.addDays(1))
            if (d.dayOfWeek() <= 5)
                days.append(d);
        // A month with no weekday in the period writes nothing and leaves r where it is.
        if (days.isEmpty())
            continue;
        const int nd = int(days.size());
        // For a month of 21 weekdays the title spans columns 1 to 25: days in columns 3 to 23,
        // attendance in 24, absences in 25.
        sheet.merge({r, 1, r, nd + 4},
                    QStringLiteral("MES: ") + AsistenciaText::monthName(month.month()).toUpper() + QStringLiteral(" ( ") +
                        QString::number(nd) + QStringLiteral(" DIAS )"),
                    titulo);
        // The tall header row leaves room for the dates written rotated.
        sheet.setRowHeight(r + 1, 120);
        sheet.write(r + 1, 1, QStringLiteral("No."), cabecera);
        sheet.write(r + 1, 2, QStringLiteral("NOMBRE DEL ALUMNO"), cabecera);
        for (int k = 0; k < nd; ++k) {
            const QDate d = days.at(k);
            sheet.write(r + 1, 3 + k,
                        FechaTexto::numerica(d),
                        dia);
        }
        sheet.write(r + 1, nd + 3, QStringLiteral("ASISTENCIA"), total);
        sheet.write(r + 1, nd + 4, QStringLiteral("INASISTENCIAS"), total);
        sheet.setColumnWidth(1, 40);
        sheet.setColumnWidth(2, 200);
        for (int c = 3; c <= nd + 4; ++c)
            sheet.setColumnWidth(c, 30);

        for (int i = 0; i < n; ++i) {
            const Alumno& a = datos.alumnos.at(i);
            const int row = r + 2 + i;
            sheet.write(row, 1, double(i + 1), numero);
            sheet.write(row, 2, applyNameFormat(a.nombreCompleto(), datos.formatoAsistencia), nombre);
            int faltas = 0;
            for (int k = 0; k < nd; ++k) {
                const auto it = marca.constFind(a.id + QLatin1Char('|') + days.at(k).toString(Qt::ISODate));
                // A day with no mark counts as present.
                const EstadoAsistencia e = it == marca.constEnd() ? EstadoAsistencia::presente : *it;
                QString texto = QStringLiteral(".");
                if (e == EstadoAsistencia::falta) {
                    texto = QStringLiteral("/");
                    ++faltas;
                } else if (e == EstadoAsistencia::retardo) {
                    texto = QStringLiteral("*");
                }
                sheet.write(row, 3 + k, texto, marcaStyle);
            }
            // Late marks count as attended: only absences are subtracted from the number of days.
            sheet.write(row, nd + 3, double(nd - faltas), numero);
            sheet.write(row, nd + 4, double(faltas), numero);
        }
        // A block uses rows r to r + n + 1; the next starts at r + n + 5, leaving three empty
        // rows.
        r += n + 5;
    }
}

} // namespace exportacion
