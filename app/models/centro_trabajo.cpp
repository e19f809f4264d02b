/*
 * Reads and writes a school record as a JSON object. fromJson checks the fields one by one and
 * throws RecordFormatError at the first bad one. writeFields is the one key list, shared by
 * toJson's tree writer and appendJson's text writer.
 */
#include "models/centro_trabajo.h"

#include "models/json_fields.h"

namespace {
constexpr const char* kRecord = "CentroTrabajo";
}

CentroTrabajo::CentroTrabajo(QString id, QString nombre, std::optional<QString> clave, std::optional<QString> sector,
                             std::optional<QString> zona, std::optional<QString> comunidad, bool isDeleted)
    : id(std::move(id))
    , nombre(std::move(nombre))
    , clave(std::move(clave))
    , sector(std::move(sector))
    , zona(std::move(zona))
    , comunidad(std::move(comunidad))
    , isDeleted(isDeleted) {}

CentroTrabajo CentroTrabajo::fromJson(const nlohmann::ordered_json& json) {
    JsonFields::requireObject(json, kRecord);
    CentroTrabajo c;
    c.id = JsonFields::requiredText(json, "id", kRecord);
    c.nombre = JsonFields::requiredText(json, "nombre", kRecord);
    // An absent key and a null both give nullopt, and nullopt is written back as null, so the two
    // stored forms read alike.
    c.clave = JsonFields::optionalText(json, "clave", kRecord);
    c.sector = JsonFields::optionalText(json, "sector", kRecord);
    c.zona = JsonFields::optionalText(json, "zona", kRecord);
    c.comunidad = JsonFields::optionalText(json, "comunidad", kRecord);
    // A missing or null isDeleted reads as false. Any non-boolean throws, even the text "true".
    c.isDeleted = JsonFields::flag(json, "isDeleted", kRecord);
    return c;
}

template <class Writer> void CentroTrabajo::writeFields(Writer& w) const {
    w.text("id", id);
    w.text("nombre", nombre);
    w.text("clave", clave);
    w.text("sector", sector);
    w.text("zona", zona);
    w.text("comunidad", comunidad);
    w.flag("isDeleted", isDeleted);
}

nlohmann::ordered_json CentroTrabajo::toJson() const {
    JsonTreeWriter w(kRecord);
    writeFields(w);
    return w.take();
}

void CentroTrabajo::appendJson(std::string& out) const {
    JsonTextWriter w(out, kRecord);
    writeFields(w);
    w.finish();
}

// Only texts and one flag are held, with no date or real whose stored form could differ, and true
// is returned for every value.
bool CentroTrabajo::readsBackUnchanged() const { return true; }
