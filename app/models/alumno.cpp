/*
 * Builds, reads and writes a student record. fromJson checks each field through JsonFields. One
 * templated writeFields feeds both the tree writer of toJson and the text writer of appendJson, so
 * both outputs have the same keys in the same order.
 */
#include "models/alumno.h"

#include "models/json_fields.h"

namespace {
constexpr const char* kRecord = "Alumno";
}

Alumno::Alumno(QString id, QString grupoId, QString apellidoPaterno, std::optional<QString> apellidoMaterno,
               QString nombres, QString genero, std::optional<QString> matricula, std::optional<int> edad,
               std::optional<QString> observaciones, std::optional<QString> curp, bool isDeleted)
    : id(std::move(id))
    , grupoId(std::move(grupoId))
    , matricula(std::move(matricula))
    , apellidoPaterno(std::move(apellidoPaterno))
    , apellidoMaterno(std::move(apellidoMaterno))
    , nombres(std::move(nombres))
    , genero(std::move(genero))
    , edad(edad)
    , observaciones(std::move(observaciones))
    , curp(std::move(curp))
    , isDeleted(isDeleted) {}

QString Alumno::nombreCompleto() const {
    const QChar space(QLatin1Char(' '));
    // A second surname of only spaces counts as missing, so no double space appears: "Ruiz", "  ",
    // "Ana" gives "Ruiz Ana".
    if (apellidoMaterno && !apellidoMaterno->trimmed().isEmpty())
        return QString(apellidoPaterno + space + *apellidoMaterno + space + nombres).trimmed();
    return QString(apellidoPaterno + space + nombres).trimmed();
}

Alumno Alumno::fromJson(const nlohmann::ordered_json& json) {
    JsonFields::requireObject(json, kRecord);
    // Fields start at their defaults and are set one by one; the first field that fails throws, so
    // no partial record is returned.
    Alumno a;
    a.id = JsonFields::requiredText(json, "id", kRecord);
    a.grupoId = JsonFields::requiredText(json, "grupoId", kRecord);
    a.matricula = JsonFields::optionalText(json, "matricula", kRecord);
    a.apellidoPaterno = JsonFields::requiredText(json, "apellidoPaterno", kRecord);
    a.apellidoMaterno = JsonFields::optionalText(json, "apellidoMaterno", kRecord);
    a.nombres = JsonFields::requiredText(json, "nombres", kRecord);
    a.genero = JsonFields::requiredText(json, "genero", kRecord);
    a.edad = JsonFields::optionalInteger(json, "edad", kRecord);
    a.observaciones = JsonFields::optionalText(json, "observaciones", kRecord);
    a.curp = JsonFields::optionalText(json, "curp", kRecord);
    a.isDeleted = JsonFields::flag(json, "isDeleted", kRecord);
    return a;
}

template <class Writer> void Alumno::writeFields(Writer& w) const {
    w.text("id", id);
    w.text("grupoId", grupoId);
    w.text("matricula", matricula);
    w.text("apellidoPaterno", apellidoPaterno);
    w.text("apellidoMaterno", apellidoMaterno);
    w.text("nombres", nombres);
    w.text("genero", genero);
    w.integer("edad", edad);
    w.text("observaciones", observaciones);
    w.text("curp", curp);
    w.flag("isDeleted", isDeleted);
}

nlohmann::ordered_json Alumno::toJson() const {
    JsonTreeWriter w(kRecord);
    writeFields(w);
    return w.take();
}

void Alumno::appendJson(std::string& out) const {
    JsonTextWriter w(out, kRecord);
    writeFields(w);
    w.finish();
}

// Unconditionally true, unlike Asistencia, whose answer depends on its date.
bool Alumno::readsBackUnchanged() const { return true; }
