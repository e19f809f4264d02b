#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

// An activity of one group in one trimester, graded under one trait.
class Evidencia {
public:
    QString id;
    QString rasgoId;
    QString grupoId;
    int trimestre = 1; // 1..3
    QString nombre;
    std::optional<QString> descripcion;
    QDateTime fechaCreacion;
    bool isDeleted = false;

    Evidencia() = default;
    Evidencia(QString id, QString rasgoId, QString grupoId, int trimestre, QString nombre,
              std::optional<QString> descripcion, QDateTime fechaCreacion, bool isDeleted = false);

    // Each given value replaces the stored one; the rest is kept.
    Evidencia copyWith(std::optional<bool> isDeleted = std::nullopt, std::optional<QString> nombre = std::nullopt,
                       std::optional<QString> rasgoId = std::nullopt) const;

    // Throws RecordFormatError.
    static Evidencia fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
    // The same object as toJson(), appended to `out` as JSON text.
    void appendJson(std::string& out) const;
    // Whether reading the stored form gives back this very value, so that a
    // stored list may keep the records it wrote as its parsed copy.
    bool readsBackUnchanged() const;

    friend bool operator==(const Evidencia& a, const Evidencia& b) { return a.id == b.id; }

private:
    template <class Writer> void writeFields(Writer& w) const;
};

inline size_t qHash(const Evidencia& value, size_t seed = 0) noexcept { return qHash(value.id, seed); }
template <> struct std::hash<Evidencia> {
    size_t operator()(const Evidencia& value) const noexcept { return qHash(value.id); }
};
