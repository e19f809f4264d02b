/*
 * Maps the four attendance states to their stored names and one-letter marks, and maps stored
 * names back to states. Parsing searches the same list and names that writing uses.
 */
#include "models/estado_asistencia.h"

const QList<EstadoAsistencia>& estadosAsistencia() {
    static const QList<EstadoAsistencia> all{EstadoAsistencia::presente, EstadoAsistencia::falta,
                                             EstadoAsistencia::retardo, EstadoAsistencia::justificado};
    return all;
}

QString toString(EstadoAsistencia estado) {
    switch (estado) {
    case EstadoAsistencia::presente:
        return QStringLiteral("presente");
    case EstadoAsistencia::falta:
        return QStringLiteral("falta");
    case EstadoAsistencia::retardo:
        return QStringLiteral("retardo");
    case EstadoAsistencia::justificado:
        return QStringLiteral("justificado");
    }
    // Reached only for a value outside the four enumerators, such as one cast from an int. It
    // falls back to presente, as parsing does.
    return QStringLiteral("presente");
}

EstadoAsistencia estadoAsistenciaFromName(const QString& name) {
    // Compares against toString of each state, so stored names and parsing cannot disagree. The
    // match is case-sensitive: "Falta" reads as presente.
    for (EstadoAsistencia estado : estadosAsistencia()) {
        if (toString(estado) == name)
            return estado;
    }
    return EstadoAsistencia::presente;
}

QString letra(EstadoAsistencia estado) {
    switch (estado) {
    case EstadoAsistencia::presente:
        return QStringLiteral("P");
    case EstadoAsistencia::falta:
        return QStringLiteral("F");
    case EstadoAsistencia::retardo:
        return QStringLiteral("R");
    case EstadoAsistencia::justificado:
        return QStringLiteral("J");
    }
    return QStringLiteral("P");
}
