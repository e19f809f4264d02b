/*
 * Small helpers for the export's text and numbers: a name is upper-cased or put in sentence case
 * piece by piece, a mark is rounded through DecimalFormat, and a trimester number becomes its
 * ordinal word.
 */
#include "services/export/name_format.h"

#include "utils/decimal_format.h"

#include <QStringList>

#include <algorithm>

namespace exportacion {

QString applyNameFormat(const QString& name, const QString& format) {
    // Only the exact string "tipoOracion" picks sentence case; an empty or unknown format
    // upper-cases.
    if (format != QLatin1String("tipoOracion"))
        return name.toUpper();
    QStringList pieces = name.split(QLatin1Char(' '));
    for (QString& piece : pieces) {
        if (piece.isEmpty())
            continue;
        // The first character may be a surrogate pair.
        const qsizetype first = piece.at(0).isHighSurrogate() && piece.size() > 1 ? 2 : 1;
        piece = piece.left(first).toUpper() + piece.mid(first).toLower();
    }
    return pieces.join(QLatin1Char(' '));
}

double toPrecision(double value) {
    return DecimalFormat::roundToTenth(value);
}

QString trimestreOrdinal(int trimestre) {
    switch (std::clamp(trimestre, 1, 3)) {
    case 1: return QStringLiteral("PRIMER");
    case 2: return QStringLiteral("SEGUNDO");
    default: return QStringLiteral("TERCER");
    }
}

} // namespace exportacion
