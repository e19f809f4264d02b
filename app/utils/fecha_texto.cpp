/*
 * Formats dates for display with month names from AsistenciaText, and returns empty text for an
 * invalid date.
 */
#include "utils/fecha_texto.h"

#include "utils/asistencia_text.h"


namespace FechaTexto {

QString diaMesAnio(const QDate& fecha) {
    if (!fecha.isValid())
        return {};
    return QString::number(fecha.day()) + QLatin1Char(' ') + AsistenciaText::monthAbbrev(fecha.month()) + QStringLiteral(", ") +
           QString::number(fecha.year());
}

QString numerica(const QDate& fecha) {
    if (!fecha.isValid())
        return {};
    // Day and month are zero-padded to two digits; the year is written without padding.
    return QStringLiteral("%1/%2/%3")
        .arg(fecha.day(), 2, 10, QLatin1Char('0'))
        .arg(fecha.month(), 2, 10, QLatin1Char('0'))
        .arg(fecha.year());
}

} // namespace FechaTexto
