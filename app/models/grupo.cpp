/*
 * Reads and writes one group as a JSON object. fromJson requires every text field and throws
 * RecordFormatError at the first bad one. writeFields is the one key list, shared by toJson's tree
 * writer and appendJson's text writer.
 */
#include "models/grupo.h"

#include "models/json_fields.h"

namespace {
constexpr const char* kRecord = "Grupo";
}

Grupo::Grupo(QString id, QString centroTrabajoId, QString grado, QString grupoLetra, QString cicloEscolar,
             bool isDeleted)
    : id(std::move(id))
    , centroTrabajoId(std::move(centroTrabajoId))
    , grado(std::move(grado))
    , grupoLetra(std::move(grupoLetra))
    , cicloEscolar(std::move(cicloEscolar))
    , isDeleted(isDeleted) {}

// Joins the fields with no checks. grado "3º", grupoLetra "B" and cicloEscolar "2024-2025" give 3º
// "B" - 2024-2025, and an empty grupoLetra leaves an empty pair of quotes.
QString Grupo::nombreGenerado() const {
    return grado + QStringLiteral(" \"") + grupoLetra + QStringLiteral("\" - ") + cicloEscolar;
}

Grupo Grupo::fromJson(const nlohmann::ordered_json& json) {
    JsonFields::requireObject(json, kRecord);
    Grupo g;
    g.id = JsonFields::requiredText(json, "id", kRecord);
    g.centroTrabajoId = JsonFields::requiredText(json, "centroTrabajoId", kRecord);
    g.grado = JsonFields::requiredText(json, "grado", kRecord);
    g.grupoLetra = JsonFields::requiredText(json, "grupoLetra", kRecord);
    g.cicloEscolar = JsonFields::requiredText(json, "cicloEscolar", kRecord);
    // A group stored without isDeleted, or with null there, reads as not deleted.
    g.isDeleted = JsonFields::flag(json, "isDeleted", kRecord);
    return g;
}

template <class Writer> void Grupo::writeFields(Writer& w) const {
    w.text("id", id);
    w.text("centroTrabajoId", centroTrabajoId);
    w.text("grado", grado);
    w.text("grupoLetra", grupoLetra);
    w.text("cicloEscolar", cicloEscolar);
    w.flag("isDeleted", isDeleted);
}

nlohmann::ordered_json Grupo::toJson() const {
    JsonTreeWriter w(kRecord);
    writeFields(w);
    return w.take();
}

void Grupo::appendJson(std::string& out) const {
    JsonTextWriter w(out, kRecord);
    writeFields(w);
    w.finish();
}

// Every field is text or a flag, so true is returned for any value.
bool Grupo::readsBackUnchanged() const { return true; }
