/*
 * Turns month and weekday numbers into fixed Spanish labels, and steps an attendance state on to
 * the next one. Each label function keeps a static list that is built on its first call and reads
 * it through pick. pick turns the one-based number into an index and answers with empty text when
 * the number is out of range, so callers need not check the range first.
 */
#include "utils/asistencia_text.h"

#include <QStringList>

namespace AsistenciaText {

namespace {

QString pick(const QStringList& names, int oneBased) {
    // Rejects 0, negatives and anything past the list's end: 13 gives empty for months, and 8 does
    // for weekdays.
    if (oneBased < 1 || oneBased > names.size())
        return {};
    return names.at(oneBased - 1);
}

} // namespace

QString monthAbbrev(int month) {
    static const QStringList names{
        QStringLiteral("Ene"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Abr"),
        QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Ago"),
        QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dic")};
    return pick(names, month);
}

QString monthName(int month) {
    static const QStringList names{
        QStringLiteral("Enero"),      QStringLiteral("Febrero"), QStringLiteral("Marzo"),
        QStringLiteral("Abril"),      QStringLiteral("Mayo"),    QStringLiteral("Junio"),
        QStringLiteral("Julio"),      QStringLiteral("Agosto"),  QStringLiteral("Septiembre"),
        QStringLiteral("Octubre"),    QStringLiteral("Noviembre"), QStringLiteral("Diciembre")};
    return pick(names, month);
}

QString weekdayLetter(int dayOfWeek) {
    // Wednesday, Qt's day 3, is "Mi" so that it does not share "M" with Tuesday.
    static const QStringList letters{QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("Mi"),
                                     QStringLiteral("J"), QStringLiteral("V"), QStringLiteral("S"),
                                     QStringLiteral("D")};
    return pick(letters, dayOfWeek);
}

EstadoAsistencia nextEstado(EstadoAsistencia estado) {
    switch (estado) {
    case EstadoAsistencia::presente:
        return EstadoAsistencia::falta;
    case EstadoAsistencia::falta:
        return EstadoAsistencia::retardo;
    case EstadoAsistencia::retardo:
        return EstadoAsistencia::justificado;
    case EstadoAsistencia::justificado:
        return EstadoAsistencia::presente;
    }
    // Reached only by a value outside the four named states, which starts the cycle again at
    // presente.
    return EstadoAsistencia::presente;
}

} // namespace AsistenciaText
