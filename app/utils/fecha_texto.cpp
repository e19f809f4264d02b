#include "utils/fecha_texto.h"

#include <array>

namespace FechaTexto {

QString mesAbreviado(int mes) {
    static const std::array<QString, 12> nombres{
        QStringLiteral("Ene"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Abr"),
        QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Ago"),
        QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dic")};
    if (mes < 1 || mes > 12)
        return {};
    return nombres[size_t(mes - 1)];
}

QString diaMesAnio(const QDate& fecha) {
    if (!fecha.isValid())
        return {};
    return QString::number(fecha.day()) + QLatin1Char(' ') + mesAbreviado(fecha.month()) + QStringLiteral(", ") +
           QString::number(fecha.year());
}

QString numerica(const QDate& fecha) {
    if (!fecha.isValid())
        return {};
    return QStringLiteral("%1/%2/%3")
        .arg(fecha.day(), 2, 10, QLatin1Char('0'))
        .arg(fecha.month(), 2, 10, QLatin1Char('0'))
        .arg(fecha.year());
}

} // namespace FechaTexto
