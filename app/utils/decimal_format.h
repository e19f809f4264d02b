#pragma once

#include <QString>
#include <QtGlobal>

// One rounding rule for every grade and average the app shows or writes:
// to the nearest tenth, ties to the larger, decided on the exact value of
// the double (0.15 is stored just below 0.15 and rounds down; -0.25 is
// exact and rounds to -0.2).
namespace DecimalFormat {

// The value in whole tenths (0.25 -> 3, -0.25 -> -2). Not for NaN or
// infinities, which give 0; from 2^49 on it saturates.
qint64 tenthsOf(double value);

// The value rounded to the nearest tenth.
double roundToTenth(double value);

// "8.0", "-0.2"; a value that rounds to zero shows "0.0", never "-0.0".
QString oneDecimal(double value);

} // namespace DecimalFormat
