#pragma once

// The trimester screen's rules that need no widget: the formative fields'
// looks, which activities each field shows, the students' averages and the
// group's statistics, the attendance percentage, the inputs of its dialogs,
// its texts, and what a failed load leaves on each tab.

#include "models/alumno.h"
#include "models/asistencia.h"
#include "models/evidencia.h"
#include "models/rasgo_evaluacion.h"
#include "providers/calificacion_provider.h"
#include "utils/promedios.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace TrimestreLogic {

// ---------------------------------------------------------------------------
// Formative fields, looked up by exact text; any other text gets "Campo",
// blue grey 500 and a book.

QString nombreCortoCampo(const QString& campo);
// Opaque ARGB.
quint32 colorForCampo(const QString& campo);
// The Material icon name.
QString iconForCampo(const QString& campo);

// ---------------------------------------------------------------------------
// Traits and activities

// The activity's trait among the active ones; none for a deleted trait or
// an id that matches none (the activity then belongs to no field).
std::optional<RasgoEvaluacion> rasgoDeEvidencia(const Evidencia& evidencia, const QList<RasgoEvaluacion>& activos);
// The field's activities in the store's order.
QList<Evidencia> evidenciasDeCampo(const QString& campo, const QList<RasgoEvaluacion>& activos,
                                   const QList<Evidencia>& evidencias);
// "Tareas (40%)", as the trait menus and the drop-down list a trait.
QString etiquetaRasgo(const RasgoEvaluacion& rasgo);

// ---------------------------------------------------------------------------
// Averages (weights and activity counts never enter; grades below 0 do not
// count)

// The student's average in the field: the plain mean of the means of the
// field's active traits that have grades; none when none has.
std::optional<double> calcularPromedioCampoAlumno(const QString& alumnoId, const QString& campo,
                                                  const QList<RasgoEvaluacion>& activos,
                                                  const QList<Evidencia>& evidencias,
                                                  const TablaCalificaciones& calificaciones);

struct PromediosAlumno {
    QList<std::optional<double>> porCampo; // one per formative field, in order
    std::optional<double> general;         // mean of the fields that have one
};
PromediosAlumno promediosAlumno(const QString& alumnoId, const QList<RasgoEvaluacion>& activos,
                                const QList<Evidencia>& evidencias, const TablaCalificaciones& calificaciones);

struct EstadisticasGrupo {
    // Mean of the students' overall averages; 0 when no student has one.
    double mediaGrupo = 0.0;
    // Per formative field, in order: the mean over the students with an
    // average in it; none when no student has one.
    QList<std::optional<double>> mediaPorCampo;
    Promedios::DistribucionDesempeno distribucion;
};
EstadisticasGrupo calcularEstadisticas(const QList<Alumno>& alumnos, const QList<RasgoEvaluacion>& activos,
                                       const QList<Evidencia>& evidencias,
                                       const TablaCalificaciones& calificaciones);

// ---------------------------------------------------------------------------
// Attendance

// The share of attended marks in percent, over every mark given (only
// falta is absent); none without marks.
std::optional<double> porcentajeAsistencia(const QList<Asistencia>& marcas);

// ---------------------------------------------------------------------------
// Dialog inputs

// The trimmed name; none when nothing is left.
std::optional<QString> nombreValido(const QString& texto);

struct RasgoEntrada {
    QString nombre;
    int porcentaje = 0;
};
// The traits tab's rule: a trimmed name that is not empty and a trimmed
// whole number in 1..100. The field's sum is not checked.
std::optional<RasgoEntrada> leerRasgo(const QString& nombre, const QString& porcentaje);

// A field is complete only when its weights add up to exactly 100.
bool sumaCompleta(qint64 suma);
// "Suma: 100%".
QString textoSuma(qint64 suma);

// ---------------------------------------------------------------------------
// Texts

QString textoSinRasgos(const QString& campo);
QString textoEliminarActividad(const QString& nombre);
QString textoEliminarRasgo(const QString& nombre);
QString textoReasignada(const QString& rasgo);
QString textoChipCampo(const QString& campo, std::optional<double> promedio);

// Summary cards. A negative percentage means no data.
QString badgeAlumnos(qsizetype alumnos);
QString textoRasgosNem(qsizetype rasgos);
struct TarjetaAsistencia {
    QString badge;
    QString principal;
};
TarjetaAsistencia tarjetaAsistencia(bool calculando, double porcentaje, int trimestre);

// Statistics metrics: the text, and the bar's fraction when one is drawn.
QString valorMediaGrupo(double media);
std::optional<double> barraMediaGrupo(double media);
QString valorAsistencia(double porcentaje);
std::optional<double> barraAsistencia(double porcentaje);
// A field's group mean in its pill: "—" when absent or not above 0.
QString textoMediaCampo(std::optional<double> media);
// "3 alumnos" (also "0 alumnos" and "1 alumnos").
QString textoAlumnos(int cuantos);

// ---------------------------------------------------------------------------
// Load failures. A store whose load failed counts as empty here (it keeps
// whatever it held before), and the tabs built on it show the failure text
// in place of their content, with no add, edit, delete or re-assign.

inline const QString textoFalloCarga = QStringLiteral("No se pudieron cargar los datos del trimestre.");

enum class Pestana { actividades = 0, rasgos = 1, calificaciones = 2, estadisticas = 3 };

struct FallosCarga {
    bool rasgos = false;
    bool evidencias = false;
    bool alumnos = false;
    bool calificaciones = false;
    bool alguno() const { return rasgos || evidencias || alumnos || calificaciones; }
};
bool pestanaFallida(Pestana pestana, const FallosCarga& fallos);
// The grade table inside an activity row (students and their grades).
bool tablaCalificacionesFallida(const FallosCarga& fallos);

} // namespace TrimestreLogic
