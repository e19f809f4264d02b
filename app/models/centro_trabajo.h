#pragma once

#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

// A school (work centre).
class CentroTrabajo {
public:
    QString id;
    QString nombre;
    std::optional<QString> clave;
    std::optional<QString> sector;
    std::optional<QString> zona;
    std::optional<QString> comunidad;
    bool isDeleted = false;

    CentroTrabajo() = default;
    CentroTrabajo(QString id, QString nombre, std::optional<QString> clave = std::nullopt,
                  std::optional<QString> sector = std::nullopt, std::optional<QString> zona = std::nullopt,
                  std::optional<QString> comunidad = std::nullopt, bool isDeleted = false);

    // Throws RecordFormatError.
    static CentroTrabajo fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
    // The same object as toJson(), appended to `out` as JSON text.
    void appendJson(std::string& out) const;
    // Whether reading the stored form gives back this very value, so that a
    // stored list may keep the records it wrote as its parsed copy.
    bool readsBackUnchanged() const;

    // Records are the same record when their ids match.
    friend bool operator==(const CentroTrabajo& a, const CentroTrabajo& b) { return a.id == b.id; }

private:
    template <class Writer> void writeFields(Writer& w) const;
};

inline size_t qHash(const CentroTrabajo& value, size_t seed = 0) noexcept { return qHash(value.id, seed); }
template <> struct std::hash<CentroTrabajo> {
    size_t operator()(const CentroTrabajo& value) const noexcept { return qHash(value.id); }
};
