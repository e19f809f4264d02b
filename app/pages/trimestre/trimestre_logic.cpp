/*
 * Implements the trimester screen's widget-free rules. A fixed table maps each formative field's
 * exact text to a short name, color and icon, with one fallback row for any other text. Averages
 * build upward in steps. For each student and field, the grades of each active trait's activities
 * are gathered into one list per trait and passed to Promedios::promedioCampo.
 * Promedios::mediaDePresentes then combines the field results into the student's general average.
 * calcularEstadisticas repeats this for every student to get the group mean, the per-field means
 * and the distribution. The remaining functions turn numbers and load states into display texts
 * and tab decisions.
 */
#include "pages/trimestre/trimestre_logic.h"

#include "providers/campos_formativos.h"

namespace TrimestreLogic {

namespace {

// One row of the field table. color is an opaque ARGB value that TrimestreLook::campoColor turns
// into a QColor.
struct CampoFila {
    QString campo;
    QString nombreCorto;
    quint32 color;
    QString icono;
};

// Built once on the first call and kept for the program's life, so filaDe can hand out references
// into it.
const QList<CampoFila>& camposTabla() {
    static const QList<CampoFila> tabla{
        {QStringLiteral("Lenguajes"), QStringLiteral("Lenguajes"), 0xFF7E1530u, QStringLiteral("translate")},
        {QStringLiteral("Saberes y Pensamiento Científico"), QStringLiteral("Saberes"), 0xFF1976D2u,
         QStringLiteral("science")},
        {QStringLiteral("Ética, Naturaleza y Sociedades"), QStringLiteral("Ética"), 0xFF388E3Cu,
         QStringLiteral("public")},
        {QStringLiteral("De lo Humano y lo Comunitario"), QStringLiteral("Humano"), 0xFF7B1FA2u,
         QStringLiteral("people")},
        {QStringLiteral("Inglés"), QStringLiteral("Inglés"), 0xFF00796Bu, QStringLiteral("language")},
    };
    return tabla;
}

// A linear search by exact text, so any difference in accents, case or spacing falls to the
// fallback row, which still gives a short name, a color and an icon.
const CampoFila& filaDe(const QString& campo) {
    // Static, so the reference returned for an unknown field stays valid after the call.
    static const CampoFila otro{QString(), QStringLiteral("Campo"), 0xFF607D8Bu, QStringLiteral("book")};
    for (const CampoFila& fila : camposTabla())
        if (fila.campo == campo)
            return fila;
    return otro;
}

} // namespace

QString nombreCortoCampo(const QString& campo) {
    return filaDe(campo).nombreCorto;
}

quint32 colorForCampo(const QString& campo) {
    return filaDe(campo).color;
}

QString iconForCampo(const QString& campo) {
    return filaDe(campo).icono;
}

// isActive is checked again even though the list is named activos, so an inactive trait passed in
// still leaves the activity without a field. The trait is returned by value.
std::optional<RasgoEvaluacion> rasgoDeEvidencia(const Evidencia& evidencia, const QList<RasgoEvaluacion>& activos) {
    for (const RasgoEvaluacion& rasgo : activos)
        if (rasgo.id == evidencia.rasgoId && rasgo.isActive())
            return rasgo;
    return std::nullopt;
}

// Activities whose trait is missing or inactive are left out of every field.
QList<Evidencia> evidenciasDeCampo(const QString& campo, const QList<RasgoEvaluacion>& activos,
                                   const QList<Evidencia>& evidencias) {
    QList<Evidencia> result;
    for (const Evidencia& evidencia : evidencias) {
        const std::optional<RasgoEvaluacion> rasgo = rasgoDeEvidencia(evidencia, activos);
        if (rasgo && rasgo->campoFormativo == campo)
            result.append(evidencia);
    }
    return result;
}

QString etiquetaRasgo(const RasgoEvaluacion& rasgo) {
    return rasgo.nombre + QStringLiteral(" (") + QString::number(rasgo.porcentaje) + QStringLiteral("%)");
}

// Builds one list per active trait of the field, in the order of activos, holding this student's
// grades from every activity under that trait. A trait with no grades still adds an empty list,
// and Promedios::promedioCampo decides how such lists count.
std::optional<double> calcularPromedioCampoAlumno(const QString& alumnoId, const QString& campo,
                                                  const QList<RasgoEvaluacion>& activos,
                                                  const QList<Evidencia>& evidencias,
                                                  const TablaCalificaciones& calificaciones) {
    QList<QList<double>> porRasgo;
    for (const RasgoEvaluacion& rasgo : activos) {
        if (!rasgo.isActive() || rasgo.campoFormativo != campo)
            continue;
        QList<double> valores;
        for (const Evidencia& evidencia : evidencias) {
            if (evidencia.rasgoId != rasgo.id)
                continue;
            // An activity with no grade for this student adds nothing to the list, so it does not
            // count as a zero.
            if (const std::optional<Calificacion> c = calificaciones.value(evidencia.id, alumnoId))
                valores.append(c->valor);
        }
        porRasgo.append(valores);
    }
    return Promedios::promedioCampo(porRasgo);
}

PromediosAlumno promediosAlumno(const QString& alumnoId, const QList<RasgoEvaluacion>& activos,
                                const QList<Evidencia>& evidencias, const TablaCalificaciones& calificaciones) {
    PromediosAlumno p;
    // One entry per field in camposFormativos() order, absent ones included, so index i means the
    // same field in calcularEstadisticas.
    for (const QString& campo : camposFormativos())
        p.porCampo.append(calcularPromedioCampoAlumno(alumnoId, campo, activos, evidencias, calificaciones));
    p.general = Promedios::mediaDePresentes(p.porCampo);
    return p;
}

EstadisticasGrupo calcularEstadisticas(const QList<Alumno>& alumnos, const QList<RasgoEvaluacion>& activos,
                                       const QList<Evidencia>& evidencias,
                                       const TablaCalificaciones& calificaciones) {
    EstadisticasGrupo e;
    // porCampo gets one column per field up front, so each student's i-th field value lands in
    // column i.
    const qsizetype campos = camposFormativos().size();
    QList<QList<std::optional<double>>> porCampo(campos);
    QList<std::optional<double>> generales;
    for (const Alumno& alumno : alumnos) {
        const PromediosAlumno p = promediosAlumno(alumno.id, activos, evidencias, calificaciones);
        for (qsizetype i = 0; i < campos; ++i)
            porCampo[i].append(p.porCampo.value(i));
        generales.append(p.general);
    }
    // When no student has a general average the result is 0, which valorMediaGrupo and
    // barraMediaGrupo then show as no data.
    e.mediaGrupo = Promedios::mediaDePresentes(generales).value_or(0.0);
    for (const QList<std::optional<double>>& valores : porCampo)
        e.mediaPorCampo.append(Promedios::mediaDePresentes(valores));
    e.distribucion = Promedios::distribuir(generales);
    return e;
}

// Every mark counts in the total and only falta subtracts. Example: 20 marks with 3 faltas give
// (20 - 3) / 20 * 100 = 85. An empty list returns before the division, so it never divides by
// zero.
std::optional<double> porcentajeAsistencia(const QList<Asistencia>& marcas) {
    if (marcas.isEmpty())
        return std::nullopt;
    qsizetype faltas = 0;
    for (const Asistencia& marca : marcas)
        if (marca.estado == EstadoAsistencia::falta)
            ++faltas;
    const double total = double(marcas.size());
    return (total - double(faltas)) / total * 100.0;
}

std::optional<QString> nombreValido(const QString& texto) {
    const QString limpio = texto.trimmed();
    if (limpio.isEmpty())
        return std::nullopt;
    return limpio;
}

std::optional<RasgoEntrada> leerRasgo(const QString& nombre, const QString& porcentaje) {
    const std::optional<QString> limpio = nombreValido(nombre);
    bool ok = false;
    // Base 10 parsing fails on text such as "12.5" or "40%", which leaves ok false. " 40 " passes
    // after trimming and gives 40, while 0 and 101 are then rejected by the range test.
    const int valor = porcentaje.trimmed().toInt(&ok, 10);
    if (!limpio || !ok || valor < 1 || valor > 100)
        return std::nullopt;
    return RasgoEntrada{*limpio, valor};
}

bool sumaCompleta(qint64 suma) {
    return suma == 100;
}

QString textoSuma(qint64 suma) {
    return QStringLiteral("Suma: ") + QString::number(suma) + QLatin1Char('%');
}

QString textoSinRasgos(const QString& campo) {
    return QStringLiteral("Antes de registrar actividades bajo el campo \"") + campo +
           QStringLiteral("\", debes configurar al menos un Rasgo de Evaluación (Tab: Rasgos a Evaluar) para poder "
                          "ponderar las calificaciones.");
}

QString textoEliminarActividad(const QString& nombre) {
    return QStringLiteral("¿Estás seguro de eliminar \"") + nombre +
           QStringLiteral("\"? Todas las calificaciones asociadas a esta actividad se perderán de forma permanente.");
}

QString textoEliminarRasgo(const QString& nombre) {
    return QStringLiteral("¿Estás seguro de eliminar el rasgo \"") + nombre +
           QStringLiteral("\"? Las actividades asociadas bajo este rasgo quedarán huérfanas o se perderán.");
}

QString textoReasignada(const QString& rasgo) {
    return QStringLiteral("Actividad re-asignada a: ") + rasgo;
}

QString textoChipCampo(const QString& campo, std::optional<double> promedio) {
    return nombreCortoCampo(campo) + QStringLiteral(": ") + Promedios::textoCalificacion(promedio);
}

QString badgeAlumnos(qsizetype alumnos) {
    return QString::number(alumnos) + QStringLiteral(" Activos");
}

QString textoRasgosNem(qsizetype rasgos) {
    return QString::number(rasgos) + QStringLiteral(" Rasgos NEM");
}

// Loading takes precedence over any percentage. After loading, 0 is still a real value and shows
// as a percentage, and only negatives give no data.
TarjetaAsistencia tarjetaAsistencia(bool calculando, double porcentaje, int trimestre) {
    if (calculando)
        return {QStringLiteral("..."), QStringLiteral("Calculando...")};
    if (porcentaje >= 0.0)
        return {QStringLiteral("Trimestre ") + QString::number(trimestre),
                Promedios::textoPorcentaje(porcentaje) + QStringLiteral(" Promedio")};
    return {QStringLiteral("Sin datos"), QStringLiteral("Sin registros")};
}

// Unlike valorAsistencia, a mean of exactly 0 shows "Sin datos", which matches
// calcularEstadisticas using 0 when nobody has an average.
QString valorMediaGrupo(double media) {
    return media > 0.0 ? Promedios::textoCalificacion(media) : QStringLiteral("Sin datos");
}

// Grades are read on a scale of 10. Example: 8.5 gives 0.85 and 12 is capped at 1. The negated
// comparison sends 0, negatives and NaN to no bar.
std::optional<double> barraMediaGrupo(double media) {
    const double fraccion = media / 10.0;
    if (!(fraccion > 0.0))
        return std::nullopt;
    return qMin(fraccion, 1.0);
}

QString valorAsistencia(double porcentaje) {
    return porcentaje >= 0.0 ? Promedios::textoPorcentaje(porcentaje) : QStringLiteral("Sin datos");
}

// Example: 92.5 gives 0.925. A real 0 draws no bar even though valorAsistencia still prints it as
// a percentage.
std::optional<double> barraAsistencia(double porcentaje) {
    const double fraccion = porcentaje / 100.0;
    if (!(fraccion > 0.0))
        return std::nullopt;
    return qMin(fraccion, 1.0);
}

QString textoMediaCampo(std::optional<double> media) {
    // Writing the test as a negation also makes NaN show the dash.
    if (!media || !(*media > 0.0))
        return QStringLiteral("—");
    return Promedios::textoCalificacion(media);
}

QString textoAlumnos(int cuantos) {
    return QString::number(cuantos) + QStringLiteral(" alumnos");
}

bool pestanaFallida(Pestana pestana, const FallosCarga& fallos) {
    switch (pestana) {
    case Pestana::actividades:
        // Without the traits no activity has a field to stand under.
        return fallos.rasgos || fallos.evidencias;
    case Pestana::rasgos:
        return fallos.rasgos;
    case Pestana::calificaciones:
    case Pestana::estadisticas:
        // Averages over part of the record would look like real ones.
        return fallos.alguno();
    }
    // Reached only for a value outside the four enumerators, since each enumerator returns inside
    // the switch.
    return false;
}

bool tablaCalificacionesFallida(const FallosCarga& fallos) {
    // A grade typed over an unloaded one would be stored as a second grade
    // of the same student and activity.
    return fallos.alumnos || fallos.calificaciones;
}

} // namespace TrimestreLogic
