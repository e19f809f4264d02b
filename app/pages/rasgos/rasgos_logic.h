#pragma once

// The evaluation-traits matrix's rules that need no widget: a field's sum
// and whether it is complete, the points a dialog suggests, the pill's
// colours, and the two form checks. Sums are 64-bit: a weight has no upper
// bound, so two large weights would overflow 32 bits.

#include "models/rasgo_evaluacion.h"

#include <QList>
#include <QString>

#include <optional>

namespace RasgosLogic {

// The active traits of that group and field, in stored order: the store
// may still hold another group's traits after a failed load.
QList<RasgoEvaluacion> rasgosDelCampo(const QList<RasgoEvaluacion>& rasgos, const QString& grupoId,
                                      const QString& campo);
qint64 suma(const QList<RasgoEvaluacion>& rasgos);
// Exactly 100; 99 and 101 are both incomplete.
bool completo(qint64 suma);
// R = 100 - S, clamped to 0..100.
qint64 sugeridos(qint64 suma);
// A = own - S + 100, clamped to 0..100.
qint64 disponibles(qint64 propio, qint64 suma);
// After a valid add of `puntos`: whether the field reaches exactly 100.
bool completaElCampo(qint64 puntos, qint64 suma);

// "Σ 100 / 100 %".
QString sumaTexto(qint64 suma);
struct PillColors {
    quint32 background, border, text;
};
// Green at exactly 100, red otherwise.
PillColors pillColors(qint64 suma);

// "Requerido" for an empty or blank name; empty text when it passes.
QString checkNombre(const QString& nombre);
// The weight as typed: "Requerido" when empty; "Debe ser mayor o igual a 0"
// when it is not a whole number within 32 bits (blanks around it are
// allowed) or is below 0.
QString checkPorcentaje(const QString& text);
// The weight a passing text gives.
std::optional<int> porcentaje(const QString& text);

// The remove dialog's question.
QString textoRemover(const RasgoEvaluacion& rasgo);

} // namespace RasgosLogic
