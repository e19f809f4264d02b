#pragma once

#include <QList>
#include <QString>

// Attendance state, in this order.
enum class EstadoAsistencia {
    presente,
    falta,
    retardo,
    justificado,
};

// The four states in their order.
const QList<EstadoAsistencia>& estadosAsistencia();
// The stored name: "presente", "falta", "retardo", "justificado".
QString toString(EstadoAsistencia estado);
// The state of that name; any other text reads as presente.
EstadoAsistencia estadoAsistenciaFromName(const QString& name);
// "P", "F", "R", "J".
QString letra(EstadoAsistencia estado);
