#include "utils/decimal_format.h"

#include <cmath>

namespace DecimalFormat {

qint64 tenthsOf(double value) {
    if (!std::isfinite(value))
        return 0;
    // x * 10 is rounded, and may land on the wrong side of a whole number or
    // of a half; fma gives the sign of the exact difference.
    double whole = std::floor(value * 10.0);
    if (std::fma(value, 10.0, -whole) < 0.0)
        whole -= 1.0;
    else if (std::fma(value, 10.0, -(whole + 1.0)) >= 0.0)
        whole += 1.0;
    const double fromHalf = std::fma(value, 10.0, -(whole + 0.5));
    return qint64(fromHalf >= 0.0 ? whole + 1.0 : whole);
}

double roundToTenth(double value) {
    return double(tenthsOf(value)) / 10.0;
}

QString oneDecimal(double value) {
    const qint64 tenths = tenthsOf(value);
    const qint64 magnitude = tenths < 0 ? -tenths : tenths;
    QString text = QString::number(magnitude / 10) + QLatin1Char('.') + QString::number(magnitude % 10);
    if (tenths < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace DecimalFormat
