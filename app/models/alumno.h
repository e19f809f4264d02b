#pragma once

#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

// A student of one group.
class Alumno {
public:
    QString id;
    QString grupoId;
    std::optional<QString> matricula;
    QString apellidoPaterno;
    std::optional<QString> apellidoMaterno;
    QString nombres;
    QString genero; // "Femenino" or "Masculino"
    std::optional<int> edad;
    std::optional<QString> observaciones;
    std::optional<QString> curp;
    bool isDeleted = false;

    Alumno() = default;
    Alumno(QString id, QString grupoId, QString apellidoPaterno, std::optional<QString> apellidoMaterno,
           QString nombres, QString genero, std::optional<QString> matricula = std::nullopt,
           std::optional<int> edad = std::nullopt, std::optional<QString> observaciones = std::nullopt,
           std::optional<QString> curp = std::nullopt, bool isDeleted = false);

    // "Paterno Materno Nombres", or "Paterno Nombres" when the second surname
    // is missing or blank; trimmed at both ends only.
    QString nombreCompleto() const;

    // Throws RecordFormatError.
    static Alumno fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
    // The same object as toJson(), appended to `out` as JSON text.
    void appendJson(std::string& out) const;
    // Whether reading the stored form gives back this very value, so that a
    // stored list may keep the records it wrote as its parsed copy.
    bool readsBackUnchanged() const;

    friend bool operator==(const Alumno& a, const Alumno& b) { return a.id == b.id; }

private:
    template <class Writer> void writeFields(Writer& w) const;
};

inline size_t qHash(const Alumno& value, size_t seed = 0) noexcept { return qHash(value.id, seed); }
template <> struct std::hash<Alumno> {
    size_t operator()(const Alumno& value) const noexcept { return qHash(value.id); }
};
