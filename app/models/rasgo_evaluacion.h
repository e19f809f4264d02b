#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

// An evaluation trait of one group, in one formative field.
class RasgoEvaluacion {
public:
    QString id;
    QString grupoId;
    QString campoFormativo;
    QString nombre;
    int porcentaje = 0; // weight in percent
    std::optional<QDateTime> deletedAt; // none while active

    RasgoEvaluacion() = default;
    RasgoEvaluacion(QString id, QString grupoId, QString campoFormativo, QString nombre, int porcentaje,
                    std::optional<QDateTime> deletedAt = std::nullopt);

    bool isActive() const { return !deletedAt.has_value(); }

    // Same id, group, field and deletion time; new name and weight.
    RasgoEvaluacion copyWith(const QString& nombre, int porcentaje) const;
    // Same trait with deletedAt set to the clock's current local time.
    RasgoEvaluacion markAsDeleted() const;

    // Throws RecordFormatError.
    static RasgoEvaluacion fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
    // The same object as toJson(), appended to `out` as JSON text.
    void appendJson(std::string& out) const;
    // Whether reading the stored form gives back this very value, so that a
    // stored list may keep the records it wrote as its parsed copy.
    bool readsBackUnchanged() const;

    friend bool operator==(const RasgoEvaluacion& a, const RasgoEvaluacion& b) { return a.id == b.id; }

private:
    template <class Writer> void writeFields(Writer& w) const;
};

inline size_t qHash(const RasgoEvaluacion& value, size_t seed = 0) noexcept { return qHash(value.id, seed); }
template <> struct std::hash<RasgoEvaluacion> {
    size_t operator()(const RasgoEvaluacion& value) const noexcept { return qHash(value.id); }
};
