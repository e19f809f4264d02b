/*
 * Reads and writes one activity as a JSON object and makes edited copies of it. fromJson checks
 * each field in key order and throws RecordFormatError at the first bad one. writeFields is the
 * one key list, driven by toJson's tree writer and by appendJson's text writer.
 */
#include "models/evidencia.h"

#include "models/json_fields.h"

namespace {
constexpr const char* kRecord = "Evidencia";
}

Evidencia::Evidencia(QString id, QString rasgoId, QString grupoId, int trimestre, QString nombre,
                     std::optional<QString> descripcion, QDateTime fechaCreacion, bool isDeleted)
    : id(std::move(id))
    , rasgoId(std::move(rasgoId))
    , grupoId(std::move(grupoId))
    , trimestre(trimestre)
    , nombre(std::move(nombre))
    , descripcion(std::move(descripcion))
    , fechaCreacion(std::move(fechaCreacion))
    , isDeleted(isDeleted) {}

// Starts from a full copy, so id, grupoId, trimestre, descripcion and fechaCreacion always carry
// over. For example, copyWith(true) marks the copy deleted and keeps its name and trait.
Evidencia Evidencia::copyWith(std::optional<bool> nuevoIsDeleted, std::optional<QString> nuevoNombre,
                              std::optional<QString> nuevoRasgoId) const {
    Evidencia copy = *this;
    if (nuevoIsDeleted)
        copy.isDeleted = *nuevoIsDeleted;
    if (nuevoNombre)
        copy.nombre = std::move(*nuevoNombre);
    if (nuevoRasgoId)
        copy.rasgoId = std::move(*nuevoRasgoId);
    return copy;
}

Evidencia Evidencia::fromJson(const nlohmann::ordered_json& json) {
    JsonFields::requireObject(json, kRecord);
    Evidencia e;
    e.id = JsonFields::requiredText(json, "id", kRecord);
    e.rasgoId = JsonFields::requiredText(json, "rasgoId", kRecord);
    e.grupoId = JsonFields::requiredText(json, "grupoId", kRecord);
    // A float such as 2.0 throws, and so does a value outside int. The 1..3 range is not checked
    // here, so a stored 7 reads as 7.
    e.trimestre = JsonFields::integer(json, "trimestre", kRecord);
    e.nombre = JsonFields::requiredText(json, "nombre", kRecord);
    e.descripcion = JsonFields::optionalText(json, "descripcion", kRecord);
    // A missing, null or unparsable date throws, and the message quotes the stored text.
    e.fechaCreacion = JsonFields::requiredDate(json, "fechaCreacion", kRecord);
    e.isDeleted = JsonFields::flag(json, "isDeleted", kRecord);
    return e;
}

template <class Writer> void Evidencia::writeFields(Writer& w) const {
    w.text("id", id);
    w.text("rasgoId", rasgoId);
    w.text("grupoId", grupoId);
    w.integer("trimestre", trimestre);
    w.text("nombre", nombre);
    w.text("descripcion", descripcion);
    w.dateTime("fechaCreacion", fechaCreacion);
    w.flag("isDeleted", isDeleted);
}

nlohmann::ordered_json Evidencia::toJson() const {
    JsonTreeWriter w(kRecord);
    writeFields(w);
    return w.take();
}

void Evidencia::appendJson(std::string& out) const {
    JsonTextWriter w(out, kRecord);
    writeFields(w);
    w.finish();
}

// Depends only on fechaCreacion, since the other fields are texts, an int and a flag. The date
// must pass JsonFields::readsBack: it must be local or UTC time within the writable years.
bool Evidencia::readsBackUnchanged() const { return JsonFields::readsBack(fechaCreacion); }
