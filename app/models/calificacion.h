#pragma once

#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

// One student's grade on one activity.
class Calificacion {
public:
    QString id;
    QString evidenciaId;
    QString alumnoId;
    double valor = 0.0; // 0..10, always written as a real
    std::optional<QString> observacion;

    Calificacion() = default;
    Calificacion(QString id, QString evidenciaId, QString alumnoId, double valor,
                 std::optional<QString> observacion = std::nullopt);

    // Throws RecordFormatError.
    static Calificacion fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
    // The same object as toJson(), appended to `out` as JSON text.
    void appendJson(std::string& out) const;
    // Whether reading the stored form gives back this very value, so that a
    // stored list may keep the records it wrote as its parsed copy.
    bool readsBackUnchanged() const;

    friend bool operator==(const Calificacion& a, const Calificacion& b) { return a.id == b.id; }

private:
    template <class Writer> void writeFields(Writer& w) const;
};

inline size_t qHash(const Calificacion& value, size_t seed = 0) noexcept { return qHash(value.id, seed); }
template <> struct std::hash<Calificacion> {
    size_t operator()(const Calificacion& value) const noexcept { return qHash(value.id); }
};
