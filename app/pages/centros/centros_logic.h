#pragma once

// The rules of the schools screen and its three forms that need no widget:
// the save-time checks of each field, the records a save builds, and what
// the lists and the delete of a school take from the stores.

#include "models/alumno.h"
#include "models/centro_trabajo.h"
#include "models/grupo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace CentrosLogic {

// --- Field checks: the message to show under the field, empty when it passes.

// Required, then at least 3 code units as typed.
QString checkNombreEscuela(const QString& text);
// Absent or empty passes; more than 15 code units as typed fails.
QString checkClave(const QString& text);
// A drop-down value: fails when there is none or its text is blank.
QString checkGrado(const QVariant& value);
QString checkCiclo(const QVariant& value);
// Required, then at most 5 code units as typed.
QString checkGrupoLetra(const QString& text);
QString checkNombres(const QString& text);
QString checkApellidoPaterno(const QString& text);
QString checkGenero(const QVariant& value);

// --- The drop-downs' items.
QStringList grados();
QStringList ciclosEscolares();
QStringList generos();
// 10 .. 20.
QList<int> edades();
// "12 años".
QString edadTexto(int edad);

// --- Records a save builds.
//
// A text field's value as the form read it: none when the teacher never
// typed into it, else the text as typed. In edit mode the form starts from
// the stored record, so a field left alone keeps the stored value (the
// field showed it), and fields the form does not show (a student's CURP)
// are kept as stored.
using Typed = std::optional<QString>;

struct CentroFields {
    Typed nombre, clave, sector, zona, comunidad;
};
// Texts exactly as typed. `original` is the record in edit mode; `newId`
// is used in add mode.
CentroTrabajo buildCentro(const std::optional<CentroTrabajo>& original, const CentroFields& fields,
                          const QString& newId);

struct GrupoFields {
    QVariant grado;      // the drop-down's value (kept when none was chosen)
    Typed grupoLetra;
    QVariant cicloEscolar;
};
// The letter trimmed and in upper case.
Grupo buildGrupo(const std::optional<Grupo>& original, const QString& centroTrabajoId, const GrupoFields& fields,
                 const QString& newId);

struct AlumnoFields {
    Typed matricula, nombres, apellidoPaterno, apellidoMaterno, observaciones;
    QVariant genero;
    QVariant edad; // an int, or invalid for none
};
// Names trimmed; the optional texts trimmed, or absent when never typed.
Alumno buildAlumno(const std::optional<Alumno>& original, const QString& grupoId, const AlumnoFields& fields,
                   const QString& newId);

// --- What the screen shows.

// The school's code, or "Sin clave registrada" when it has none (absent,
// or emptied).
QString claveTexto(const CentroTrabajo& centro);
// "Alumnos Matriculados (3)".
QString alumnosHeader(int count);
// The school of that id in the list, if it is still there.
std::optional<CentroTrabajo> findCentro(const QList<CentroTrabajo>& centros, const QString& id);
// The records of the list that belong to that school or group, in the
// list's order: a store shared by every screen may hold another scope.
QList<Grupo> gruposDe(const QList<Grupo>& grupos, const QString& centroTrabajoId);
QList<Alumno> alumnosDe(const QList<Alumno>& alumnos, const QString& grupoId);

} // namespace CentrosLogic
