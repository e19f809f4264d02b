#pragma once

#include "models/estado_asistencia.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

// One student's attendance state on one day.
class Asistencia {
public:
    QString id;
    QString grupoId;
    QString alumnoId;
    QDateTime fecha; // the day; stored as its date alone, read back as local midnight
    EstadoAsistencia estado = EstadoAsistencia::presente;

    Asistencia() = default;
    Asistencia(QString id, QString grupoId, QString alumnoId, QDateTime fecha, EstadoAsistencia estado);

    // Throws RecordFormatError.
    static Asistencia fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
    // The same object as toJson(), appended to `out` as JSON text.
    void appendJson(std::string& out) const;
    // Whether reading the stored form gives back this very value, so that a
    // stored list may keep the records it wrote as its parsed copy.
    bool readsBackUnchanged() const;

    friend bool operator==(const Asistencia& a, const Asistencia& b) { return a.id == b.id; }

private:
    template <class Writer> void writeFields(Writer& w) const;
};

inline size_t qHash(const Asistencia& value, size_t seed = 0) noexcept { return qHash(value.id, seed); }
template <> struct std::hash<Asistencia> {
    size_t operator()(const Asistencia& value) const noexcept { return qHash(value.id); }
};
