/*
 * Reads and writes one grade as a JSON object. fromJson checks each field through JsonFields and
 * throws RecordFormatError at the first bad one. writeFields holds the single list of keys, which
 * a tree writer runs for toJson and a text writer for appendJson, so both forms carry the same
 * keys in the same order.
 */
#include "models/calificacion.h"

#include "models/json_fields.h"

#include <cmath>

namespace {
constexpr const char* kRecord = "Calificacion";
}

Calificacion::Calificacion(QString id, QString evidenciaId, QString alumnoId, double valor,
                           std::optional<QString> observacion)
    : id(std::move(id))
    , evidenciaId(std::move(evidenciaId))
    , alumnoId(std::move(alumnoId))
    , valor(valor)
    , observacion(std::move(observacion)) {}

Calificacion Calificacion::fromJson(const nlohmann::ordered_json& json) {
    JsonFields::requireObject(json, kRecord);
    Calificacion c;
    c.id = JsonFields::requiredText(json, "id", kRecord);
    c.evidenciaId = JsonFields::requiredText(json, "evidenciaId", kRecord);
    c.alumnoId = JsonFields::requiredText(json, "alumnoId", kRecord);
    // Integers and reals are both accepted, converted to double. A non-finite value throws, so a
    // valor read from storage is always finite.
    c.valor = JsonFields::number(json, "valor", kRecord);
    c.observacion = JsonFields::optionalText(json, "observacion", kRecord);
    return c;
}

template <class Writer> void Calificacion::writeFields(Writer& w) const {
    w.text("id", id);
    w.text("evidenciaId", evidenciaId);
    w.text("alumnoId", alumnoId);
    w.real("valor", valor);
    w.text("observacion", observacion);
}

nlohmann::ordered_json Calificacion::toJson() const {
    JsonTreeWriter w(kRecord);
    writeFields(w);
    return w.take();
}

void Calificacion::appendJson(std::string& out) const {
    JsonTextWriter w(out, kRecord);
    writeFields(w);
    w.finish();
}

// A NaN or infinite valor is refused by number() on reading and by the text writer's real(), which
// goes through JsonFields::finite, so only a finite one can round-trip.
bool Calificacion::readsBackUnchanged() const { return std::isfinite(valor); }
