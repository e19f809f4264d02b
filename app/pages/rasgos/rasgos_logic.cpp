/*
 * Pure functions behind the traits matrix. rasgosDelCampo narrows the store to one group and
 * field, and suma totals those weights in 64 bits. The other functions turn that sum into the
 * completeness test, the suggested and available points, the pill's text and colours, and the form
 * checks' messages.
 */
#include "pages/rasgos/rasgos_logic.h"

#include <algorithm>
#include <limits>

namespace RasgosLogic {

QList<RasgoEvaluacion> rasgosDelCampo(const QList<RasgoEvaluacion>& rasgos, const QString& grupoId,
                                      const QString& campo) {
    QList<RasgoEvaluacion> result;
    for (const RasgoEvaluacion& r : rasgos)
        if (r.isActive() && r.grupoId == grupoId && r.campoFormativo == campo)
            result.append(r);
    return result;
}

qint64 suma(const QList<RasgoEvaluacion>& rasgos) {
    qint64 total = 0;
    for (const RasgoEvaluacion& r : rasgos)
        total += qint64(r.porcentaje);
    return total;
}

bool completo(qint64 s) {
    return s == 100;
}

qint64 sugeridos(qint64 s) {
    // Example: S = 30 suggests 70; S = 130 gives -30, clamped to 0.
    return std::clamp<qint64>(100 - s, 0, 100);
}

qint64 disponibles(qint64 propio, qint64 s) {
    // The points a trait being edited could take without passing 100. With own 20 and S 90 that is
    // 30; with own 0 and S 150 it is -50, clamped to 0.
    return std::clamp<qint64>(propio - s + 100, 0, 100);
}

bool completaElCampo(qint64 puntos, qint64 s) {
    return puntos + s == 100;
}

QString sumaTexto(qint64 s) {
    return QStringLiteral("Σ ") + QString::number(s) + QStringLiteral(" / 100 %");
}

PillColors pillColors(qint64 s) {
    if (completo(s))
        return {0xFFE8F5E9, 0xFF4CAF50, 0xFF388E3C};
    return {0xFFFFEBEE, 0xFFF44336, 0xFFD32F2F};
}

QString checkNombre(const QString& nombre) {
    return nombre.trimmed().isEmpty() ? QStringLiteral("Requerido") : QString();
}

std::optional<int> porcentaje(const QString& text) {
    bool ok = false;
    // Parses the trimmed text, so " 42 " gives 42, while "4.5" or "12a" leave ok false and give no
    // value.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0 || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

QString checkPorcentaje(const QString& text) {
    // Tests the untrimmed text, so a text of only blanks is not empty here and gets the second
    // message from porcentaje.
    if (text.isEmpty())
        return QStringLiteral("Requerido");
    if (!porcentaje(text))
        return QStringLiteral("Debe ser mayor o igual a 0");
    return {};
}

QString textoRemover(const RasgoEvaluacion& rasgo) {
    return QStringLiteral("¿Deseas remover \"") + rasgo.nombre + QStringLiteral("\" (") +
           QString::number(rasgo.porcentaje) +
           QStringLiteral("%)? Esta acción no sumará estos puntos de inmediato hasta que agregues uno nuevo.");
}

} // namespace RasgosLogic
