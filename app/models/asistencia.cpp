/*
 * Reads and writes one attendance mark. writeFields serves both the tree output and the text
 * output and stores the date as its day alone. readsBackUnchanged tells whether that matters for a
 * given value.
 */
#include "models/asistencia.h"

#include "models/json_fields.h"

namespace {
constexpr const char* kRecord = "Asistencia";
}

Asistencia::Asistencia(QString id, QString grupoId, QString alumnoId, QDateTime fecha, EstadoAsistencia estado)
    : id(std::move(id))
    , grupoId(std::move(grupoId))
    , alumnoId(std::move(alumnoId))
    , fecha(std::move(fecha))
    , estado(estado) {}

Asistencia Asistencia::fromJson(const nlohmann::ordered_json& json) {
    JsonFields::requireObject(json, kRecord);
    Asistencia a;
    a.id = JsonFields::requiredText(json, "id", kRecord);
    a.grupoId = JsonFields::requiredText(json, "grupoId", kRecord);
    a.alumnoId = JsonFields::requiredText(json, "alumnoId", kRecord);
    a.fecha = JsonFields::requiredDate(json, "fecha", kRecord);
    // Anything but one of the four names (a typo, a number, nothing) is a
    // present student rather than a lost mark.
    const JsonFields::Json* estado = JsonFields::value(json, "estado");
    // Only a string reaches estadoAsistenciaFromName; a missing key or any other JSON type is
    // settled here without calling it.
    a.estado = estado && estado->is_string()
                   ? estadoAsistenciaFromName(QString::fromStdString(estado->get_ref<const std::string&>()))
                   : EstadoAsistencia::presente;
    return a;
}

template <class Writer> void Asistencia::writeFields(Writer& w) const {
    w.text("id", id);
    w.text("grupoId", grupoId);
    w.text("alumnoId", alumnoId);
    w.dateOnly("fecha", fecha);
    w.text("estado", toString(estado));
}

nlohmann::ordered_json Asistencia::toJson() const {
    JsonTreeWriter w(kRecord);
    writeFields(w);
    return w.take();
}

void Asistencia::appendJson(std::string& out) const {
    JsonTextWriter w(out, kRecord);
    writeFields(w);
    w.finish();
}

// True only when fecha, stored as a date and read back as local midnight, would come back equal,
// as readsBackAsDay judges.
bool Asistencia::readsBackUnchanged() const { return JsonFields::readsBackAsDay(fecha); }
