#pragma once

#include <QStringList>

// The formative fields, in the order every screen lists them: "Lenguajes",
// "Saberes y Pensamiento Científico", "Ética, Naturaleza y Sociedades",
// "De lo Humano y lo Comunitario", "Inglés".
const QStringList& camposFormativos();
