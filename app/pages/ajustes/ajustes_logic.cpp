/*
 * Pure helpers behind the settings screen: the fixed list of states for its drop-down, short date
 * texts, and the steps of the trimester-dates dialog. When the dialog opens, the page turns a
 * stored calendar into three day ranges with rangosDe and picks the school with escuelaDestino. On
 * save, calendarioEscuela builds the calendar to store from those ranges. Nothing here touches
 * widgets or storage.
 */
#include "pages/ajustes/ajustes_logic.h"

#include "utils/asistencia_text.h"

namespace AjustesLogic {

const QStringList& estados() {
    // Built once on the first call and shared by reference after that; lookups against it compare
    // whole strings exactly, accents included.
    static const QStringList list{
        QStringLiteral("Aguascalientes"),
        QStringLiteral("Baja California"),
        QStringLiteral("Baja California Sur"),
        QStringLiteral("Campeche"),
        QStringLiteral("Chiapas"),
        QStringLiteral("Chihuahua"),
        QStringLiteral("Ciudad de México"),
        QStringLiteral("Coahuila"),
        QStringLiteral("Colima"),
        QStringLiteral("Durango"),
        QStringLiteral("Estado de México"),
        QStringLiteral("Guanajuato"),
        QStringLiteral("Guerrero"),
        QStringLiteral("Hidalgo"),
        QStringLiteral("Jalisco"),
        QStringLiteral("Michoacán"),
        QStringLiteral("Morelos"),
        QStringLiteral("Nayarit"),
        QStringLiteral("Nuevo León"),
        QStringLiteral("Oaxaca"),
        QStringLiteral("Puebla"),
        QStringLiteral("Querétaro"),
        QStringLiteral("Quintana Roo"),
        QStringLiteral("San Luis Potosí"),
        QStringLiteral("Sinaloa"),
        QStringLiteral("Sonora"),
        QStringLiteral("Tabasco"),
        QStringLiteral("Tamaulipas"),
        QStringLiteral("Tlaxcala"),
        QStringLiteral("Veracruz"),
        QStringLiteral("Yucatán"),
        QStringLiteral("Zacatecas"),
    };
    return list;
}

int estadoIndex(const QString& estado) {
    // indexOf gives -1 for a value not in the list, e.g. "Michoacan" without its accent; with 32
    // entries the narrowing to int cannot overflow.
    return int(estados().indexOf(estado));
}

QString fechaCorta(const QDate& date) {
    // An invalid date, such as a default-constructed QDate, prints as "?", so a range whose end is
    // missing reads like "28 Ago 2025 - ?".
    if (!date.isValid())
        return QStringLiteral("?");
    // The day is not zero-padded: the 5th prints as "5", not "05".
    return QStringLiteral("%1 %2 %3").arg(date.day()).arg(AsistenciaText::monthAbbrev(date.month())).arg(date.year());
}

QString textoRango(const RangoFechas& rango) {
    return fechaCorta(rango.inicio) + QStringLiteral(" - ") + fechaCorta(rango.fin);
}

std::array<RangoFechas, 3> rangosDe(const CalendarioEscolar& calendario) {
    std::array<RangoFechas, 3> rangos;
    // getTrimesterRange is called with one-based trimesters 1 to 3, which land in slots 0 to 2.
    for (int t = 1; t <= 3; ++t) {
        const DateTimeRange r = calendario.getTrimesterRange(t);
        // A calendar read from the cloud carries UTC times; the day is the teacher's.
        rangos[size_t(t - 1)] = {r.start.toLocalTime().date(), r.end.toLocalTime().date()};
    }
    return rangos;
}

std::optional<CentroTrabajo> escuelaDestino(const QList<CentroTrabajo>& centros,
                                            const std::optional<QString>& escuelaCargada,
                                            const CalendarioEscolar& base) {
    // Deleted schools are dropped first, so neither lookup below nor the final fallback can ever
    // return one.
    QList<CentroTrabajo> vivos;
    for (const CentroTrabajo& c : centros)
        if (!c.isDeleted)
            vivos.append(c);
    // With no school left the caller gets nothing, and the page shows its "register a school
    // first" bar.
    if (vivos.isEmpty())
        return std::nullopt;
    auto buscar = [&vivos](const std::optional<QString>& id) -> std::optional<CentroTrabajo> {
        // A missing or empty id matches nothing, so an empty stored id falls through to the next
        // choice instead of matching a school whose id is empty.
        if (!id || id->isEmpty())
            return std::nullopt;
        for (const CentroTrabajo& c : vivos)
            if (c.id == *id)
                return c;
        return std::nullopt;
    };
    // The priority order matters: if the loaded school "B" was deleted it is no longer in vivos,
    // so the base calendar's school is tried next, then the first live school.
    if (auto c = buscar(escuelaCargada))
        return c;
    if (auto c = buscar(base.centroTrabajoId))
        return c;
    return vivos.first();
}

CalendarioEscolar calendarioEscuela(const CalendarioEscolar& base, const QString& centroTrabajoId,
                                    const std::array<RangoFechas, 3>& rangos, const QDateTime& now) {
    // The base's id is kept only when the base already belongs to this school, so another school's
    // calendar id is never carried onto this one.
    const bool propio = base.centroTrabajoId && *base.centroTrabajoId == centroTrabajoId;
    // Each edited day becomes the start of that day in local time, which is the form rangosDe
    // reads back with toLocalTime().date().
    auto dia = [](const QDate& d) { return d.startOfDay(); };
    // The school's id takes the place of the base's school, std::nullopt stands where the state
    // goes, and now fills both the made and updated times.
    return CalendarioEscolar(propio ? base.id : QString(), base.cicloNombre, dia(rangos[0].inicio),
                             dia(rangos[0].fin), dia(rangos[1].inicio), dia(rangos[1].fin),
                             dia(rangos[2].inicio), dia(rangos[2].fin), now, now, centroTrabajoId,
                             std::nullopt, base.eventosEspeciales, true);
}

} // namespace AjustesLogic
