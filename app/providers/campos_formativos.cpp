/*
 * Keeps the formative fields in one function-local static list, built once on the first call, and
 * hands out a reference to that same list.
 */
#include "providers/campos_formativos.h"

const QStringList& camposFormativos() {
    static const QStringList campos = {
        QStringLiteral("Lenguajes"),
        QStringLiteral("Saberes y Pensamiento Científico"),
        QStringLiteral("Ética, Naturaleza y Sociedades"),
        QStringLiteral("De lo Humano y lo Comunitario"),
        QStringLiteral("Inglés"),
    };
    return campos;
}
