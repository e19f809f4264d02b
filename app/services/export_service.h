#pragma once

#include "models/alumno.h"
#include "models/asistencia.h"
#include "models/calendario_escolar.h"
#include "models/calificacion.h"
#include "models/evidencia.h"
#include "models/rasgo_evaluacion.h"
#include "services/export/registro_datos.h"
#include "services/export/sheet_model.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// Everything one export needs, gathered by the export dialog. Name formats
// are NameFormat value names: "mayusculas" or "tipoOracion".
struct ExportRequest {
    QList<Alumno> alumnos;
    QString formatoAlumnos = QStringLiteral("mayusculas");
    QList<Asistencia> asistencias;
    QString formatoAsistencia = QStringLiteral("mayusculas");
    QList<Calificacion> calificaciones;
    std::optional<QString> carpeta; // none or empty: the default folder
    int trimestre = 1;
    QList<RasgoEvaluacion> rasgos;
    std::optional<DateTimeRange> periodo;
    bool seccionAlumnos = true;
    bool seccionAsistencia = true;
    bool seccionEvaluacion = true;
    bool seccionConcentrado = true;
    QString grupoNombre;
    QString cicloEscolar;
    QString formato = QStringLiteral("excel"); // "pdf", "word" or anything else for the workbook
    QList<Evidencia> evidencias;
    bool resumen = false;
    QString formatoEvaluacion = QStringLiteral("mayusculas");
    QString nivelDetalle = QStringLiteral("detallado");
    QString escuela = QStringLiteral("ESCUELA POR DEFINIR");
};

// Writes the quarterly record of one group and trimester into one new file:
// the workbook, or the student list as PDF or .docx. Keeps no state.
class ExportService {
public:
    ExportService() = delete;

    // The folder the file went into, or none after a failure (the console
    // says why). Never throws.
    static QCoro::Task<std::optional<QString>> generarRegistroTrimestral(ExportRequest request);
    // The same, run to the end before it returns.
    static std::optional<QString> exportar(const ExportRequest& request);

    static QString applyNameFormat(const QString& name, const QString& format);

    // Sorted by paternal surname, UTF-16 unit by unit; equal ones keep their order.
    static QList<Alumno> ordenarAlumnos(const QList<Alumno>& alumnos);
    // "Registro_<group>_T<n>", the group's \ / : * ? " < > | made "_".
    static QString baseFileName(const QString& grupoNombre, int trimestre);
    static QString extensionFor(const QString& formato);
    // The given folder, else the downloads folder, else the documents
    // folder; created with its parents. Throws std::runtime_error when it
    // cannot be made (for instance a regular file stands there).
    static QString resolveFolder(const std::optional<QString>& carpeta);

    // The workbook as the request asks for it.
    static exportacion::WorkbookModel buildWorkbook(const ExportRequest& request,
                                                    const exportacion::RegistroDatos& datos);
    // The request with the students sorted and the teacher, state and
    // school identification looked up.
    static exportacion::RegistroDatos prepararDatos(const ExportRequest& request);

    // Deployment setting read from the app's .env: the work-centre code,
    // zone and sector line of the concentrate sheet's heading.
    static inline const QString schoolIdentificationKey = QStringLiteral("CONCENTRADO_IDENTIFICACION_ESCUELA");
    static QString schoolIdentification();
};
