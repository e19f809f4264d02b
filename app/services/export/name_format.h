#pragma once

#include <QString>

namespace exportacion {

// "tipoOracion": each piece between single spaces gets its first character
// upper-cased and the rest lower-cased (runs of spaces survive); any other
// format, "mayusculas" in practice, upper-cases the whole name. Full Unicode
// case mapping, whatever the locale.
QString applyNameFormat(const QString& name, const QString& format);

// One decimal, ties to the larger, as every mark of the export is shown.
double toPrecision(double value);

// "PRIMER", "SEGUNDO", "TERCER"; a number outside 1..3 is held to the nearer end.
QString trimestreOrdinal(int trimestre);

} // namespace exportacion
