/*
 * Holds the export dialog's rules and labels. The setters keep ExportRegistroState consistent: the
 * concentrate implies evaluation, and any section other than students forces the workbook. The
 * predicates tell the dialog what it may enable or save, and the formatters turn state into
 * display text and export values.
 */
#include "pages/exportacion/export_registro_logic.h"

namespace ExportRegistroLogic {

void setSection(ExportRegistroState& s, Section section, bool on) {
    // Sets the flag and its linked partner first; the format rule runs after. For example, with
    // word chosen, checking asistencia switches to excel, while unchecking evaluacion also clears
    // concentrado but leaves the format.
    switch (section) {
    case Section::alumnos:
        s.alumnos = on;
        break;
    case Section::asistencia:
        s.asistencia = on;
        break;
    case Section::evaluacion:
        s.evaluacion = on;
        // Without the evaluation sheets no concentrate is written; leaving
        // it checked would promise a sheet the file never gets.
        if (!on)
            s.concentrado = false;
        break;
    case Section::concentrado:
        s.concentrado = on;
        if (on)
            s.evaluacion = true;
        break;
    }
    if (on && section != Section::alumnos)
        s.formato = ExportFormat::excel;
}

bool sectionOn(const ExportRegistroState& s, Section section) {
    switch (section) {
    case Section::alumnos: return s.alumnos;
    case Section::asistencia: return s.asistencia;
    case Section::evaluacion: return s.evaluacion;
    case Section::concentrado: return s.concentrado;
    }
    // Reached only with a value outside the enum.
    return false;
}

bool isFormatSelectable(const ExportRegistroState& s, ExportFormat format) {
    // Excel is always allowed; word and pdf only while attendance, evaluation and concentrate are
    // all off, as when only alumnos is checked.
    return format == ExportFormat::excel || (!s.asistencia && !s.evaluacion && !s.concentrado);
}

void chooseFormat(ExportRegistroState& s, ExportFormat format) {
    if (isFormatSelectable(s, format))
        s.formato = format;
}

void chooseDetalle(ExportRegistroState& s, const QString& nivel) {
    // An empty level is ignored. resumen is true only for exactly "resumido", and any other level
    // clears it.
    if (nivel.isEmpty())
        return;
    s.nivelDetalle = nivel;
    s.resumen = nivel == QLatin1String("resumido");
}

bool canSave(const ExportRegistroState& s) {
    // Needs no export running, a loaded period and at least one checked section.
    return !s.generating && s.periodo.has_value() && (s.alumnos || s.asistencia || s.evaluacion || s.concentrado);
}

namespace {
QString fecha(const QDate& d) {
    // No zero padding: 5 January 2025 gives "5/1/2025".
    return QString::number(d.day()) + QLatin1Char('/') + QString::number(d.month()) + QLatin1Char('/') +
           QString::number(d.year());
}
} // namespace

QString periodoTexto(const std::optional<DateTimeRange>& periodo) {
    if (!periodo)
        return QStringLiteral("Cargando fechas...");
    return fecha(periodo->start.date()) + QStringLiteral(" al ") + fecha(periodo->end.date());
}

QString carpetaTexto(const std::optional<QString>& carpeta) {
    if (!carpeta || carpeta->isEmpty())
        return QStringLiteral("Carpeta de Descargas (Predeterminada)");
    return *carpeta;
}

QString introTexto(int trimestre) {
    return QStringLiteral("Selecciona las secciones a incluir en el reporte del trimestre ") +
           QString::number(trimestre) + QLatin1Char(':');
}

QString formatText(ExportFormat format) {
    switch (format) {
    case ExportFormat::pdf: return QStringLiteral("pdf");
    case ExportFormat::word: return QStringLiteral("word");
    // Excel falls through to the shared return, which also covers values outside the enum.
    case ExportFormat::excel: break;
    }
    return QStringLiteral("excel");
}

QString nameFormatValue(NameFormat format) {
    return format == NameFormat::tipoOracion ? QStringLiteral("tipoOracion") : QStringLiteral("mayusculas");
}

QList<Alumno> alumnosDelGrupo(const QList<Alumno>& alumnos, const QString& grupoId) {
    QList<Alumno> own;
    for (const Alumno& a : alumnos)
        if (a.grupoId == grupoId)
            own.append(a);
    return own;
}

Escuela escuelaDelGrupo(const QString& grupoId, const QList<Grupo>& grupos, const QList<CentroTrabajo>& centros) {
    Escuela e;
    for (const Grupo& g : grupos) {
        // Uses the first group with that id and the first school matching its centroTrabajoId.
        // With no such group or school, the defaults stay: an empty cycle and the placeholder
        // name.
        if (g.id != grupoId)
            continue;
        e.cicloEscolar = g.cicloEscolar;
        for (const CentroTrabajo& c : centros)
            if (c.id == g.centroTrabajoId) {
                e.nombre = c.nombre;
                break;
            }
        break;
    }
    return e;
}

} // namespace ExportRegistroLogic
