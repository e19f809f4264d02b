#pragma once

#include "models/alumno.h"
#include "models/calendario_escolar.h"
#include "models/centro_trabajo.h"
#include "models/grupo.h"
#include "services/preferences_service.h"

#include <QList>
#include <QString>

#include <optional>

enum class ExportFormat { excel, word, pdf };

// The export dialog's choices, as they stand while it is open.
struct ExportRegistroState {
    bool alumnos = true;
    NameFormat formatoAlumnos = NameFormat::mayusculas;
    bool asistencia = true;
    NameFormat formatoAsistencia = NameFormat::mayusculas;
    bool evaluacion = true;
    NameFormat formatoEvaluacion = NameFormat::mayusculas;
    QString nivelDetalle = QStringLiteral("detallado");
    bool resumen = false;
    bool concentrado = true;
    std::optional<DateTimeRange> periodo;
    ExportFormat formato = ExportFormat::excel;
    bool generating = false;
    std::optional<QString> carpeta;
};

namespace ExportRegistroLogic {

enum class Section { alumnos, asistencia, evaluacion, concentrado };

// Checks or unchecks a section with the rules that tie the sections to the
// format: attendance, evaluation or concentrate need the workbook; the
// concentrate needs the evaluation sheets, so checking it checks them and
// unchecking them unchecks it.
void setSection(ExportRegistroState& state, Section section, bool on);
bool sectionOn(const ExportRegistroState& state, Section section);

// Word and PDF hold only the student list.
bool isFormatSelectable(const ExportRegistroState& state, ExportFormat format);
// Takes a selectable format; any other choice changes nothing.
void chooseFormat(ExportRegistroState& state, ExportFormat format);
void chooseDetalle(ExportRegistroState& state, const QString& nivel);

bool canSave(const ExportRegistroState& state);

// "2/9/2024 al 29/11/2024", or "Cargando fechas..." while none is set.
QString periodoTexto(const std::optional<DateTimeRange>& periodo);
QString carpetaTexto(const std::optional<QString>& carpeta);
QString introTexto(int trimestre);

// "excel", "word", "pdf".
QString formatText(ExportFormat format);
// The value name the export takes: "mayusculas" or "tipoOracion".
QString nameFormatValue(NameFormat format);

// Only this group's students: the student store may hold another group's.
QList<Alumno> alumnosDelGrupo(const QList<Alumno>& alumnos, const QString& grupoId);

struct Escuela {
    QString cicloEscolar;
    QString nombre = QStringLiteral("ESCUELA POR DEFINIR");
};
Escuela escuelaDelGrupo(const QString& grupoId, const QList<Grupo>& grupos, const QList<CentroTrabajo>& centros);

} // namespace ExportRegistroLogic
