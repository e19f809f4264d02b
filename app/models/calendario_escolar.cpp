/*
 * Models a school calendar of three trimesters. It reads either snake_case or camelCase keys but
 * writes only snake_case. fromJson fills missing dates with a single current moment and always
 * sets updatedAt to it. fallback builds a calendar without an id from today's date; writeFields
 * omits the empty id and appendJson refuses to store it. toJson and appendJson share writeFields,
 * so the tree and text outputs agree.
 */
#include "models/calendario_escolar.h"

#include "models/json_fields.h"
#include "models/record_format_error.h"
#include "services/platform.h"

#include <stdexcept>

namespace {
constexpr const char* kRecord = "CalendarioEscolar";
using Json = nlohmann::ordered_json;

// The value under the snake_case key, else under the camelCase one; nullptr
// when neither holds one.
const Json* pick(const Json& json, const char* snake, const char* camel) {
    // When both keys are present, the snake_case one wins and the camelCase one is ignored.
    if (const Json* v = JsonFields::value(json, snake))
        return v;
    return JsonFields::value(json, camel);
}

std::optional<QString> optionalText(const Json& json, const char* snake, const char* camel) {
    const Json* v = pick(json, snake, camel);
    if (!v)
        return std::nullopt;
    // Errors name the snake_case key even when the value came from the camelCase one.
    return JsonFields::textOf(*v, snake);
}

QDateTime dateOr(const Json& json, const char* snake, const char* camel, const QDateTime& missing) {
    const Json* v = pick(json, snake, camel);
    if (!v)
        return missing;
    // A present value is decoded by dateOf alone; `missing` applies only when neither key gives a
    // value.
    return JsonFields::dateOf(*v, snake);
}
} // namespace

CalendarioEscolar::CalendarioEscolar(QString id, QString cicloNombre, QDateTime t1Inicio, QDateTime t1Fin,
                                     QDateTime t2Inicio, QDateTime t2Fin, QDateTime t3Inicio, QDateTime t3Fin,
                                     QDateTime createdAt, QDateTime updatedAt, std::optional<QString> centroTrabajoId,
                                     std::optional<QString> estadoMexico, QList<EventoEspecial> eventosEspeciales,
                                     bool isActive)
    : id(std::move(id))
    , centroTrabajoId(std::move(centroTrabajoId))
    , estadoMexico(std::move(estadoMexico))
    , cicloNombre(std::move(cicloNombre))
    , t1Inicio(std::move(t1Inicio))
    , t1Fin(std::move(t1Fin))
    , t2Inicio(std::move(t2Inicio))
    , t2Fin(std::move(t2Fin))
    , t3Inicio(std::move(t3Inicio))
    , t3Fin(std::move(t3Fin))
    , eventosEspeciales(std::move(eventosEspeciales))
    , isActive(isActive)
    , createdAt(std::move(createdAt))
    , updatedAt(std::move(updatedAt)) {}

CalendarioEscolar CalendarioEscolar::fallback() {
    // Months 1 to 7 belong to the cycle that began the year before. In March of year Y, a is Y-1
    // and the name reads "Y-1-Y"; from August on, a is Y.
    const QDate today = Platform::clock().now().toLocalTime().date();
    const int a = today.month() <= 7 ? today.year() - 1 : today.year();
    const QDateTime now = Platform::clock().now();
    auto midnight = [](int year, int month, int day) { return QDate(year, month, day).startOfDay(); };
    // Trimesters run 28 Aug–30 Nov, 1 Dec–31 Mar and 1 Apr–15 Jul, each bound being the start of
    // its day. The empty id marks the built-in calendar.
    return CalendarioEscolar(QString(), QStringLiteral("%1-%2").arg(a).arg(a + 1), midnight(a, 8, 28),
                             midnight(a, 11, 30), midnight(a, 12, 1), midnight(a + 1, 3, 31), midnight(a + 1, 4, 1),
                             midnight(a + 1, 7, 15), now, now);
}

// Trimesters are numbered 1 to 3; any other number throws std::invalid_argument.
DateTimeRange CalendarioEscolar::getTrimesterRange(int trimestre) const {
    switch (trimestre) {
    case 1:
        return {t1Inicio, t1Fin};
    case 2:
        return {t2Inicio, t2Fin};
    case 3:
        return {t3Inicio, t3Fin};
    default:
        throw std::invalid_argument("Invalid trimester number");
    }
}

CalendarioEscolar CalendarioEscolar::copyWith(QList<EventoEspecial> eventos) const {
    // Every other field, id and updatedAt included, carries over unchanged.
    CalendarioEscolar copy = *this;
    copy.eventosEspeciales = std::move(eventos);
    return copy;
}

CalendarioEscolar CalendarioEscolar::fromJson(const nlohmann::ordered_json& json) {
    JsonFields::requireObject(json, kRecord);
    // One moment for every missing date and for updatedAt.
    const QDateTime now = Platform::clock().now();
    CalendarioEscolar c;
    c.id = JsonFields::requiredText(json, "id", kRecord);
    // An empty id is the built-in calendar's, which is never stored: its
    // writer would leave the key out and this reader would then refuse it.
    if (c.id.isEmpty())
        throw RecordFormatError(QStringLiteral("CalendarioEscolar.id: el id está vacío"));
    c.centroTrabajoId = optionalText(json, "centro_trabajo_id", "centroTrabajoId");
    c.estadoMexico = optionalText(json, "estado_republica", "estadoMexico");
    // A missing cycle name becomes an empty string rather than an error.
    c.cicloNombre = optionalText(json, "ciclo_nombre", "cicloNombre").value_or(QString());
    c.t1Inicio = dateOr(json, "t1_inicio", "t1Inicio", now);
    c.t1Fin = dateOr(json, "t1_fin", "t1Fin", now);
    c.t2Inicio = dateOr(json, "t2_inicio", "t2Inicio", now);
    c.t2Fin = dateOr(json, "t2_fin", "t2Fin", now);
    c.t3Inicio = dateOr(json, "t3_inicio", "t3Inicio", now);
    c.t3Fin = dateOr(json, "t3_fin", "t3Fin", now);
    if (const Json* eventos = pick(json, "eventos_especiales", "eventosEspeciales")) {
        // A value that is present but not a list is an error; when the key is absent, the list
        // stays empty.
        if (!eventos->is_array())
            throw RecordFormatError(QStringLiteral("CalendarioEscolar.eventos_especiales: se esperaba una lista y llegó %1")
                                        .arg(QLatin1String(eventos->type_name())));
        // reserve only sizes the list. Each event is appended only after checkHeld passes, and the
        // first one that fails throws.
        c.eventosEspeciales.reserve(qsizetype(eventos->size()));
        for (const Json& evento : *eventos) {
            // Events are flat objects of texts; a deeply nested value from the
            // cloud would only cost stack every time it is written or compared,
            // and a number past the doubles would be written back as null.
            JsonFields::checkHeld(evento, "CalendarioEscolar.eventos_especiales");
            c.eventosEspeciales.append(evento);
        }
    }
    // When the key is absent, isActive keeps its default. When present, only a JSON boolean is
    // accepted, so 1 or "true" throw.
    if (const Json* activo = pick(json, "is_active", "isActive")) {
        if (!activo->is_boolean())
            throw RecordFormatError(QStringLiteral("CalendarioEscolar.is_active: se esperaba true o false y llegó %1")
                                        .arg(QLatin1String(activo->type_name())));
        c.isActive = activo->get<bool>();
    }
    c.createdAt = dateOr(json, "created_at", "createdAt", now);
    // updatedAt is never read from the JSON, so every parse stamps it with the moment of reading.
    c.updatedAt = now;
    return c;
}

template <class Writer> void CalendarioEscolar::writeFields(Writer& w) const {
    // The id is the one key that may be left out; toJson allows that, while appendJson refuses it
    // before getting here.
    if (!id.isEmpty())
        w.text("id", id);
    w.text("centro_trabajo_id", centroTrabajoId);
    w.text("estado_republica", estadoMexico);
    w.text("ciclo_nombre", cicloNombre);
    w.dateOnly("t1_inicio", t1Inicio);
    w.dateOnly("t1_fin", t1Fin);
    w.dateOnly("t2_inicio", t2Inicio);
    w.dateOnly("t2_fin", t2Fin);
    w.dateOnly("t3_inicio", t3Inicio);
    w.dateOnly("t3_fin", t3Fin);
    // Events are written back as the JSON values read in, each already passed by checkHeld.
    w.list("eventos_especiales", eventosEspeciales);
    w.flag("is_active", isActive);
    // updatedAt stays on this machine.
    w.dateTime("created_at", createdAt);
}

nlohmann::ordered_json CalendarioEscolar::toJson() const {
    // Unlike appendJson, this accepts the built-in calendar without an id and simply omits the
    // key.
    JsonTreeWriter w(kRecord);
    writeFields(w);
    return w.take();
}

void CalendarioEscolar::appendJson(std::string& out) const {
    // The stored form: a calendar without an id would make the whole stored
    // list unreadable. Only the built-in calendar has none, and it is never
    // stored.
    if (id.isEmpty())
        throw RecordFormatError(QStringLiteral("CalendarioEscolar.id: no se guarda un calendario sin id"));
    // Reached only with a non-empty id, so every stored calendar carries one.
    JsonTextWriter w(out, kRecord);
    writeFields(w);
    w.finish();
}
