/*
 * Builds, copies and serializes evaluation-trait records. copyWith and markAsDeleted return
 * changed copies and leave the original untouched. fromJson reads each field through JsonFields,
 * whose readers throw RecordFormatError. toJson and appendJson both go through the one template
 * writeFields, so the tree form and the text form list the same keys in the same order.
 */
#include "models/rasgo_evaluacion.h"

#include "models/json_fields.h"
#include "services/platform.h"

namespace {
// Passed to every reader and writer, so any refusal names this record type.
constexpr const char* kRecord = "RasgoEvaluacion";
}

RasgoEvaluacion::RasgoEvaluacion(QString id, QString grupoId, QString campoFormativo, QString nombre, int porcentaje,
                                 std::optional<QDateTime> deletedAt)
    : id(std::move(id))
    , grupoId(std::move(grupoId))
    , campoFormativo(std::move(campoFormativo))
    , nombre(std::move(nombre))
    , porcentaje(porcentaje)
    , deletedAt(std::move(deletedAt)) {}

RasgoEvaluacion RasgoEvaluacion::copyWith(const QString& nuevoNombre, int nuevoPorcentaje) const {
    RasgoEvaluacion copy = *this;
    copy.nombre = nuevoNombre;
    copy.porcentaje = nuevoPorcentaje;
    return copy;
}

RasgoEvaluacion RasgoEvaluacion::markAsDeleted() const {
    RasgoEvaluacion copy = *this;
    // The clock's time is converted to local time, which is one of the forms readsBack accepts for
    // a deletion time.
    copy.deletedAt = Platform::clock().now().toLocalTime();
    return copy;
}

RasgoEvaluacion RasgoEvaluacion::fromJson(const nlohmann::ordered_json& json) {
    JsonFields::requireObject(json, kRecord);
    RasgoEvaluacion r;
    r.id = JsonFields::requiredText(json, "id", kRecord);
    r.grupoId = JsonFields::requiredText(json, "grupoId", kRecord);
    r.campoFormativo = JsonFields::requiredText(json, "campoFormativo", kRecord);
    r.nombre = JsonFields::requiredText(json, "nombre", kRecord);
    r.porcentaje = JsonFields::integer(json, "porcentaje", kRecord);
    r.deletedAt = JsonFields::optionalDate(json, "deletedAt", kRecord);
    return r;
}

// Writer is either JsonTreeWriter or JsonTextWriter, which offer the same calls. Changing a key or
// its position here therefore changes both outputs together. porcentaje goes in through the
// optional<int> overload of integer().
template <class Writer> void RasgoEvaluacion::writeFields(Writer& w) const {
    w.text("id", id);
    w.text("grupoId", grupoId);
    w.text("campoFormativo", campoFormativo);
    w.text("nombre", nombre);
    w.integer("porcentaje", porcentaje);
    w.dateTime("deletedAt", deletedAt);
}

nlohmann::ordered_json RasgoEvaluacion::toJson() const {
    JsonTreeWriter w(kRecord);
    writeFields(w);
    return w.take();
}

void RasgoEvaluacion::appendJson(std::string& out) const {
    JsonTextWriter w(out, kRecord);
    writeFields(w);
    w.finish();
}

// Only deletedAt is checked here. When it is absent, the optional overload counts the record as
// reading back.
bool RasgoEvaluacion::readsBackUnchanged() const { return JsonFields::readsBack(deletedAt); }
