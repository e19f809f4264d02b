#include "utils/decimal_format.h"

#include <cmath>

namespace DecimalFormat {

namespace {
// 2^49: below it, ten times the value stays under 2^53, where the tenths
// are computed exactly; from it on (only a stray mark from outside gets
// there) the text is the plain decimal rounding and nothing overflows.
constexpr double kWhole = 562949953421312.0;
} // namespace

qint64 tenthsOf(double value) {
    if (!std::isfinite(value))
        return 0;
    if (std::fabs(value) >= kWhole)
        return qint64(value < 0 ? -kWhole : kWhole) * 10;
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
    if (std::isfinite(value) && std::fabs(value) >= kWhole)
        return QString::number(value, 'f', 1).toDouble();
    return double(tenthsOf(value)) / 10.0;
}

QString oneDecimal(double value) {
    if (std::isfinite(value) && std::fabs(value) >= kWhole)
        return QString::number(value, 'f', 1);
    const qint64 tenths = tenthsOf(value);
    const qint64 magnitude = tenths < 0 ? -tenths : tenths;
    QString text = QString::number(magnitude / 10) + QLatin1Char('.') + QString::number(magnitude % 10);
    if (tenths < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace DecimalFormat
