#pragma once

#include <QDate>
#include <QString>

// Dates as the screens and files write them with Spanish month names,
// taken from AsistenciaText's table and never from the locale.
namespace FechaTexto {

// "5 Mar, 2025": the day without a leading zero, the short month name, a
// comma and the year. Empty for an invalid date.
QString diaMesAnio(const QDate& fecha);

// "05/03/2025". Empty for an invalid date.
QString numerica(const QDate& fecha);

} // namespace FechaTexto
