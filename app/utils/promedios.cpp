/*
 * Turns stored grades into trait means, field averages, colour bands and performance buckets, and
 * converts a grade between text and a double. Every mean goes through the same two filters:
 * mediaRasgo drops grades that cuentaEnPromedio rejects, and mediaDePresentes averages only the
 * optional values that exist, so promedioCampo is those two steps in a row. The band and bucket
 * functions compare the exact double against fixed inclusive thresholds, and distribuir reuses
 * nivelDesempeno so its counts agree with the labels of etiquetaNivel. leerCalificacion and
 * textoParaEditar are the read and write sides of the grade dialog.
 */
#include "utils/promedios.h"

#include "utils/decimal_format.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace Promedios {

bool cuentaEnPromedio(double valor) {
    // NaN fails isfinite, and infinities and negatives are rejected too; -0.0 passes because it
    // compares equal to 0.0.
    return std::isfinite(valor) && valor >= 0.0;
}

// Sums, then divides once: {9, NaN, -1, 7} keeps 9 and 7 and gives 8.0. With no counting grade the
// result is none rather than 0, so an empty trait is skipped instead of pulling the field average
// down.
std::optional<double> mediaRasgo(const QList<double>& calificaciones) {
    double suma = 0.0;
    int usadas = 0;
    for (double valor : calificaciones) {
        if (!cuentaEnPromedio(valor))
            continue;
        suma += valor;
        ++usadas;
    }
    if (usadas == 0)
        return std::nullopt;
    return suma / usadas;
}

// Absent entries are neither summed nor counted, so {8, none, 6} gives 7, not 4.67. Present values
// are not filtered again.
std::optional<double> mediaDePresentes(const QList<std::optional<double>>& valores) {
    double suma = 0.0;
    int presentes = 0;
    for (const std::optional<double>& valor : valores) {
        if (!valor)
            continue;
        suma += *valor;
        ++presentes;
    }
    if (presentes == 0)
        return std::nullopt;
    return suma / presentes;
}

// Each trait adds one mean, however many grades it has: traits [[10, 10, 10], [6]] give means 10
// and 6 and a field average of 8, where pooling all grades would give 9.
std::optional<double> promedioCampo(const QList<QList<double>>& calificacionesPorRasgo) {
    QList<std::optional<double>> medias;
    for (const QList<double>& calificaciones : calificacionesPorRasgo)
        medias.append(mediaRasgo(calificaciones));
    return mediaDePresentes(medias);
}

BandaCalificacion bandaCalificacion(std::optional<double> valor) {
    // NaN is tested here because every comparison below is false for it, so it would otherwise
    // fall through to red.
    if (!valor || std::isnan(*valor))
        return BandaCalificacion::sinCalificacion;
    // Checked from the top with inclusive bounds: 8.0 is green, 7.99 orange, 5.999 red.
    if (*valor >= 8.0)
        return BandaCalificacion::verde;
    if (*valor >= 6.0)
        return BandaCalificacion::naranja;
    return BandaCalificacion::roja;
}

NivelDesempeno nivelDesempeno(double promedioGeneral) {
    // Same top-down order: 9.0 is excelente, 8.999 sobresaliente, 6.0 basico. A NaN fails every
    // comparison and ends in requiereApoyo.
    if (promedioGeneral >= 9.0)
        return NivelDesempeno::excelente;
    if (promedioGeneral >= 8.0)
        return NivelDesempeno::sobresaliente;
    if (promedioGeneral >= 6.0)
        return NivelDesempeno::basico;
    return NivelDesempeno::requiereApoyo;
}

// A function-local static built on the first call and returned by reference, so callers may keep
// the reference.
const QList<NivelDesempeno>& nivelesDesempeno() {
    static const QList<NivelDesempeno> niveles{NivelDesempeno::excelente, NivelDesempeno::sobresaliente,
                                               NivelDesempeno::basico, NivelDesempeno::requiereApoyo};
    return niveles;
}

QString etiquetaNivel(NivelDesempeno nivel) {
    switch (nivel) {
    case NivelDesempeno::excelente:
        return QStringLiteral("Excelente (9.0 - 10)");
    case NivelDesempeno::sobresaliente:
        return QStringLiteral("Sobresaliente (8.0 - 8.9)");
    case NivelDesempeno::basico:
        return QStringLiteral("Básico (6.0 - 7.9)");
    case NivelDesempeno::requiereApoyo:
        break;
    }
    // requiereApoyo breaks out of the switch so this final return serves it and keeps every path
    // returning a value.
    return QStringLiteral("Requiere Apoyo (< 6.0)");
}

int DistribucionDesempeno::de(NivelDesempeno nivel) const {
    switch (nivel) {
    case NivelDesempeno::excelente:
        return excelente;
    case NivelDesempeno::sobresaliente:
        return sobresaliente;
    case NivelDesempeno::basico:
        return basico;
    case NivelDesempeno::requiereApoyo:
        break;
    }
    return requiereApoyo;
}

// Absent averages are skipped, not counted as requiereApoyo, so the four counts can sum to less
// than the list size: {9.5, none, 5.0} gives excelente 1 and requiereApoyo 1.
DistribucionDesempeno distribuir(const QList<std::optional<double>>& promediosGenerales) {
    DistribucionDesempeno d;
    for (const std::optional<double>& promedio : promediosGenerales) {
        if (!promedio)
            continue;
        switch (nivelDesempeno(*promedio)) {
        case NivelDesempeno::excelente:
            ++d.excelente;
            break;
        case NivelDesempeno::sobresaliente:
            ++d.sobresaliente;
            break;
        case NivelDesempeno::basico:
            ++d.basico;
            break;
        case NivelDesempeno::requiereApoyo:
            ++d.requiereApoyo;
            break;
        }
    }
    return d;
}

std::optional<double> leerCalificacion(const QString& texto) {
    // Only plain decimal notation gets through to the conversion, which
    // would also take "nan", "inf" and digit-group commas.
    static const QRegularExpression numero(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    // Trimming first lets " 8.5 " match the anchored pattern.
    const QString limpio = texto.trimmed();
    if (!numero.match(limpio).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The C locale fixes the point as the separator whatever the user's locale is.
    const double valor = QLocale::c().toDouble(limpio, &ok);
    // The pattern allows any magnitude, so the range is checked after conversion: "1e1" reads 10
    // and passes, "1e2" reads 100 and gives none.
    if (!ok || !std::isfinite(valor) || valor < 0.0 || valor > 10.0)
        return std::nullopt;
    // "-0" is 0, not a negative zero that would print as "-0.0".
    return valor == 0.0 ? 0.0 : valor;
}

QString textoParaEditar(double valor) {
    // FloatingPointShortest gives the fewest digits that convert back to the same double, so 0.1
    // shows as "0.1", and a tiny value gets an exponent.
    QString texto = QString::number(valor, 'g', QLocale::FloatingPointShortest);
    // A text with an exponent is left alone, since appending ".0" would spoil it; the finiteness
    // test keeps "inf" from becoming "inf.0".
    if (!texto.contains(QLatin1Char('.')) && !texto.contains(QLatin1Char('e')) && std::isfinite(valor))
        texto += QStringLiteral(".0");
    return texto;
}

QString textoCalificacion(std::optional<double> valor) {
    // An em dash keeps a missing grade apart from a real 0.0.
    if (!valor)
        return QStringLiteral("—");
    return DecimalFormat::oneDecimal(*valor);
}

QString textoPorcentaje(double porcentaje) {
    return DecimalFormat::oneDecimal(porcentaje) + QLatin1Char('%');
}

} // namespace Promedios
