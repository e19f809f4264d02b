#pragma once

#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

// A group of one school.
class Grupo {
public:
    QString id;
    QString centroTrabajoId;
    QString grado; // as shown, e.g. "1º"
    QString grupoLetra;
    QString cicloEscolar; // e.g. "2025-2026"
    bool isDeleted = false;

    Grupo() = default;
    Grupo(QString id, QString centroTrabajoId, QString grado, QString grupoLetra, QString cicloEscolar,
          bool isDeleted = false);

    // 1º "A" - 2025-2026
    QString nombreGenerado() const;

    // Throws RecordFormatError.
    static Grupo fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
    // The same object as toJson(), appended to `out` as JSON text.
    void appendJson(std::string& out) const;
    // Whether reading the stored form gives back this very value, so that a
    // stored list may keep the records it wrote as its parsed copy.
    bool readsBackUnchanged() const;

    friend bool operator==(const Grupo& a, const Grupo& b) { return a.id == b.id; }

private:
    template <class Writer> void writeFields(Writer& w) const;
};

inline size_t qHash(const Grupo& value, size_t seed = 0) noexcept { return qHash(value.id, seed); }
template <> struct std::hash<Grupo> {
    size_t operator()(const Grupo& value) const noexcept { return qHash(value.id); }
};
