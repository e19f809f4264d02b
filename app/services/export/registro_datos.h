#pragma once

#include "models/alumno.h"
#include "models/asistencia.h"
#include "models/calendario_escolar.h"
#include "models/calificacion.h"
#include "models/evidencia.h"
#include "models/rasgo_evaluacion.h"

#include <QList>
#include <QString>

#include <optional>

namespace exportacion {

// What the sheet builders read: the export's inputs with the students
// already sorted, plus the teacher's name, the state and the school
// identification line, looked up once by the service.
struct RegistroDatos {
    QList<Alumno> alumnos; // sorted by paternal surname, numbered from 1 in this order
    QString formatoAlumnos = QStringLiteral("mayusculas");
    QString formatoAsistencia = QStringLiteral("mayusculas");
    QString formatoEvaluacion = QStringLiteral("mayusculas");
    QList<Asistencia> asistencias;
    QList<Calificacion> calificaciones;
    QList<RasgoEvaluacion> rasgos;
    QList<Evidencia> evidencias;
    std::optional<DateTimeRange> periodo;
    int trimestre = 1;
    QString grupoNombre;
    QString cicloEscolar;
    QString escuela;
    QString nivelDetalle = QStringLiteral("detallado");
    bool resumen = false;
    QString maestro = QStringLiteral("Maestro(a)");
    QString estado = QStringLiteral("Quintana Roo");
    QString identificacionEscuela;
};

} // namespace exportacion
