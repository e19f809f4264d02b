#pragma once

#include <QList>
#include <QString>

#include <optional>

// Grades and averages as the trimester screen shows them and the export
// writes them: which grades count, how trait means make a field average,
// the colour band of a grade, the performance buckets, and how a grade is
// read from and written to text. Plain values only, so the screen and the
// workbook share one rule.
namespace Promedios {

// Whether a stored grade enters an average: finite and 0 or more (a
// negative value left by another source does not).
bool cuentaEnPromedio(double valor);

// The mean of one trait's grades of one student, over the grades that
// count; none when none does.
std::optional<double> mediaRasgo(const QList<double>& calificaciones);

// The plain mean of the values present; none when none is. A field average
// is this over the field's trait means (each trait with grades counts
// once, whatever its weight and number of activities); the overall average
// of a student is this over the five field averages, and the group mean of
// a field this over the students' averages in it.
std::optional<double> mediaDePresentes(const QList<std::optional<double>>& valores);

// A student's average in one field from the grades of each of the field's
// traits (one list per trait): the plain mean of the trait means that
// exist. None when no trait has a grade that counts.
std::optional<double> promedioCampo(const QList<QList<double>>& calificacionesPorRasgo);

// The colour family of a grade or mean, decided on the exact value (5.96
// shows "6.0" and is still red): 8.0 or more green, 6.0 or more orange,
// below red, no grade grey.
enum class BandaCalificacion { verde, naranja, roja, sinCalificacion };
BandaCalificacion bandaCalificacion(std::optional<double> valor);

// The performance buckets of a student's overall average, tested from the
// top on the exact value (8.95 is "Sobresaliente").
enum class NivelDesempeno { excelente, sobresaliente, basico, requiereApoyo };
NivelDesempeno nivelDesempeno(double promedioGeneral);
// The four, in the order the statistics list them.
const QList<NivelDesempeno>& nivelesDesempeno();
// "Excelente (9.0 - 10)", "Sobresaliente (8.0 - 8.9)", "Básico (6.0 - 7.9)",
// "Requiere Apoyo (< 6.0)".
QString etiquetaNivel(NivelDesempeno nivel);

struct DistribucionDesempeno {
    int excelente = 0;
    int sobresaliente = 0;
    int basico = 0;
    int requiereApoyo = 0;
    int de(NivelDesempeno nivel) const;
};
// The students with an overall average, counted per bucket; the others are
// left out.
DistribucionDesempeno distribuir(const QList<std::optional<double>>& promediosGenerales);

// A grade typed by the teacher: blanks around it are ignored, the point is
// the decimal separator (a comma makes it no number), an exponent is
// allowed (the edit text of a tiny stored grade has one), and the value
// must lie in 0..10. "-0" reads as 0. NaN and infinities never read.
std::optional<double> leerCalificacion(const QString& texto);

// The stored grade as the grade dialog prefills it: its shortest decimal
// text, with ".0" added to a whole number (8 -> "8.0", 8.25 -> "8.25"), so
// saving it unchanged stores the same value.
QString textoParaEditar(double valor);

// A grade or average with one decimal ("8.0"), or "—" without one.
QString textoCalificacion(std::optional<double> valor);
// A percentage with one decimal and "%" ("85.0%").
QString textoPorcentaje(double porcentaje);

} // namespace Promedios
