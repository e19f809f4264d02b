#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

// One special day or range of a calendar, held exactly as read or built:
// {"tipo": "vacaciones", "inicio": ..., "fin": ...}, {"fecha": ..., "tipo":
// "festivo" | "cte" | "excepcion", "motivo": ...}.
using EventoEspecial = nlohmann::ordered_json;

struct DateTimeRange {
    QDateTime start;
    QDateTime end;
};

// A school-year calendar: of one school (centroTrabajoId set) or of a state.
// Written with snake_case keys, read from snake_case or camelCase.
class CalendarioEscolar {
public:
    QString id; // empty for the built-in calendar
    std::optional<QString> centroTrabajoId;
    std::optional<QString> estadoMexico;
    QString cicloNombre;
    QDateTime t1Inicio;
    QDateTime t1Fin;
    QDateTime t2Inicio;
    QDateTime t2Fin;
    QDateTime t3Inicio;
    QDateTime t3Fin;
    QList<EventoEspecial> eventosEspeciales;
    bool isActive = true;
    QDateTime createdAt;
    QDateTime updatedAt; // never written

    CalendarioEscolar() = default;
    CalendarioEscolar(QString id, QString cicloNombre, QDateTime t1Inicio, QDateTime t1Fin, QDateTime t2Inicio,
                      QDateTime t2Fin, QDateTime t3Inicio, QDateTime t3Fin, QDateTime createdAt,
                      QDateTime updatedAt, std::optional<QString> centroTrabajoId = std::nullopt,
                      std::optional<QString> estadoMexico = std::nullopt,
                      QList<EventoEspecial> eventosEspeciales = {}, bool isActive = true);

    // The built-in calendar of the current school year (by the platform
    // clock): no id, no school, no state, no events.
    static CalendarioEscolar fallback();

    // Trimester 1, 2 or 3; throws std::invalid_argument("Invalid trimester
    // number") for any other.
    DateTimeRange getTrimesterRange(int trimestre) const;

    // Same calendar (id, createdAt and updatedAt included) with other events.
    CalendarioEscolar copyWith(QList<EventoEspecial> eventosEspeciales) const;

    // Throws RecordFormatError.
    static CalendarioEscolar fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
    // The same object as toJson(), appended to `out` as JSON text.
    void appendJson(std::string& out) const;
    // Reading takes the clock (updatedAt, missing dates): a stored list of
    // calendars is parsed on every read rather than kept parsed.
    static constexpr bool kReadTakesTheClock = true;

    friend bool operator==(const CalendarioEscolar& a, const CalendarioEscolar& b) { return a.id == b.id; }

private:
    template <class Writer> void writeFields(Writer& w) const;
};

inline size_t qHash(const CalendarioEscolar& value, size_t seed = 0) noexcept { return qHash(value.id, seed); }
template <> struct std::hash<CalendarioEscolar> {
    size_t operator()(const CalendarioEscolar& value) const noexcept { return qHash(value.id); }
};
