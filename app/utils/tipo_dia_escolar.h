#pragma once

// What kind of day a date is for one school-year calendar, in this order.
enum class TipoDiaEscolar {
    habil,
    finDeSemana,
    vacaciones,
    consejoTecnico,
    festivo,
    fueraDeCiclo,
    excepcion,
};
