#pragma once

// Spanish names for attendance screens, from the app's own tables: QLocale
// gives "mar", "sept" and "M" for Wednesday, which the screens do not use.

#include "models/estado_asistencia.h"

#include <QString>

namespace AsistenciaText {

// "Ene" .. "Dic" for 1..12; empty for any other number.
QString monthAbbrev(int month);
// "Enero" .. "Diciembre" for 1..12; empty for any other number.
QString monthName(int month);
// "L", "M", "Mi", "J", "V", "S", "D" for Qt's day of the week 1..7 (Monday
// first); empty for any other number.
QString weekdayLetter(int dayOfWeek);

// presente -> falta -> retardo -> justificado -> presente.
EstadoAsistencia nextEstado(EstadoAsistencia estado);

} // namespace AsistenciaText
