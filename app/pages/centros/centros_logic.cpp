/*
 * Holds the rules of the schools, groups and students forms that need no widget: field checks,
 * record building, display texts and list filters. Each check returns the message to show, or an
 * empty string when the value passes. Each build function starts from the stored record in edit
 * mode, or from a default record given `newId` in add mode. It then lays the form's values over
 * that record and always sets `isDeleted` to false. The filters keep the records of one school or
 * group that are not deleted, in the list's order.
 */
#include "pages/centros/centros_logic.h"

namespace CentrosLogic {

namespace {

// Whitespace counts as blank, so "   " fails every required check that uses this.
bool blank(const QString& text) {
    return text.trimmed().isEmpty();
}

QString valueText(const QVariant& value) {
    // A drop-down with no choice yields an empty string, so the builders that use this clear the
    // field rather than keep the stored value.
    return value.isValid() ? value.toString() : QString();
}

QString checkRequiredChoice(const QVariant& value, const QString& message) {
    // An invalid value and a whitespace-only text both return the message.
    return !value.isValid() || blank(value.toString()) ? message : QString();
}

// A field left alone keeps what the record had (edit mode) or stays absent
// (add mode); one typed into holds the text as typed.
std::optional<QString> typedOr(const Typed& typed, const std::optional<QString>& stored) {
    return typed ? typed : stored;
}

// Like typedOr, but typed text is trimmed, so a field typed as "  " is stored as an empty string
// rather than left absent.
std::optional<QString> trimmedOr(const Typed& typed, const std::optional<QString>& stored) {
    return typed ? std::optional<QString>(typed->trimmed()) : stored;
}

} // namespace

QString checkNombreEscuela(const QString& text) {
    if (blank(text))
        return QStringLiteral("El nombre es obligatorio");
    // The length is measured before trimming, so " ab " (4 code units) passes while "ab" fails.
    if (text.size() < 3)
        return QStringLiteral("El nombre debe ser más largo");
    return {};
}

QString checkClave(const QString& text) {
    // There is no required check here, so an empty text passes. Spaces count toward the limit, so
    // 15 letters plus one trailing space fail.
    if (text.size() > 15)
        return QStringLiteral("La clave no puede exceder 15 caracteres");
    return {};
}

QString checkGrado(const QVariant& value) {
    return checkRequiredChoice(value, QStringLiteral("Selecciona un grado"));
}

QString checkCiclo(const QVariant& value) {
    return checkRequiredChoice(value, QStringLiteral("Selecciona un ciclo"));
}

QString checkGrupoLetra(const QString& text) {
    if (blank(text))
        return QStringLiteral("El grupo es obligatorio");
    // The text is untrimmed here although buildGrupo trims it on save, so "AB" followed by five
    // spaces (7 units) fails even though it would be stored as "AB".
    if (text.size() > 5)
        return QStringLiteral("Máximo 5 caracteres");
    return {};
}

QString checkNombres(const QString& text) {
    return blank(text) ? QStringLiteral("El nombre es obligatorio") : QString();
}

QString checkApellidoPaterno(const QString& text) {
    return blank(text) ? QStringLiteral("El apellido paterno es obligatorio") : QString();
}

QString checkGenero(const QVariant& value) {
    return checkRequiredChoice(value, QStringLiteral("Selecciona un género"));
}

QStringList grados() {
    return {QStringLiteral("Primer grado"), QStringLiteral("Segundo grado"), QStringLiteral("Tercer grado")};
}

QStringList ciclosEscolares() {
    return {QStringLiteral("2024-2025"), QStringLiteral("2025-2026"), QStringLiteral("2026-2027"),
            QStringLiteral("2027-2028"), QStringLiteral("2028-2029"), QStringLiteral("2029-2030")};
}

QStringList generos() {
    return {QStringLiteral("Femenino"), QStringLiteral("Masculino")};
}

QList<int> edades() {
    QList<int> list;
    // The range is inclusive at both ends: 10, 11, … 20, eleven entries.
    for (int edad = 10; edad <= 20; ++edad)
        list.append(edad);
    return list;
}

QString edadTexto(int edad) {
    return QString::number(edad) + QStringLiteral(" años");
}

CentroTrabajo buildCentro(const std::optional<CentroTrabajo>& original, const CentroFields& fields,
                          const QString& newId) {
    // In edit mode the stored record is copied, so fields the form never touches survive the save.
    CentroTrabajo centro = original.value_or(CentroTrabajo());
    if (!original)
        centro.id = newId;
    // A name never typed into keeps the stored one; in add mode that is the default-constructed
    // name.
    centro.nombre = fields.nombre.value_or(centro.nombre);
    centro.clave = typedOr(fields.clave, centro.clave);
    centro.sector = typedOr(fields.sector, centro.sector);
    centro.zona = typedOr(fields.zona, centro.zona);
    centro.comunidad = typedOr(fields.comunidad, centro.comunidad);
    centro.isDeleted = false;
    return centro;
}

Grupo buildGrupo(const std::optional<Grupo>& original, const QString& centroTrabajoId, const GrupoFields& fields,
                 const QString& newId) {
    Grupo grupo = original.value_or(Grupo());
    if (!original)
        grupo.id = newId;
    grupo.centroTrabajoId = centroTrabajoId;
    // The grade is replaced on every save, not overlaid, so an invalid drop-down value stores an
    // empty string even in edit mode. The same holds for cicloEscolar below.
    grupo.grado = valueText(fields.grado);
    if (fields.grupoLetra)
        grupo.grupoLetra = fields.grupoLetra->trimmed().toUpper();
    grupo.cicloEscolar = valueText(fields.cicloEscolar);
    grupo.isDeleted = false;
    return grupo;
}

Alumno buildAlumno(const std::optional<Alumno>& original, const QString& grupoId, const AlumnoFields& fields,
                   const QString& newId) {
    Alumno alumno = original.value_or(Alumno());
    if (!original)
        alumno.id = newId;
    alumno.grupoId = grupoId;
    alumno.matricula = trimmedOr(fields.matricula, alumno.matricula);
    if (fields.nombres)
        alumno.nombres = fields.nombres->trimmed();
    if (fields.apellidoPaterno)
        alumno.apellidoPaterno = fields.apellidoPaterno->trimmed();
    alumno.apellidoMaterno = trimmedOr(fields.apellidoMaterno, alumno.apellidoMaterno);
    alumno.observaciones = trimmedOr(fields.observaciones, alumno.observaciones);
    alumno.genero = valueText(fields.genero);
    bool isInt = false;
    // The age is kept only when the value is valid and converts to an int. For example, "abc" sets
    // isInt to false and stores no age.
    const int edad = fields.edad.toInt(&isInt);
    alumno.edad = fields.edad.isValid() && isInt ? std::optional<int>(edad) : std::nullopt;
    alumno.isDeleted = false;
    return alumno;
}

QString claveTexto(const CentroTrabajo& centro) {
    // Only an absent or empty code shows the placeholder; a whitespace-only code is shown as it
    // is.
    if (!centro.clave || centro.clave->isEmpty())
        return QStringLiteral("Sin clave registrada");
    return *centro.clave;
}

QString alumnosHeader(int count) {
    return QStringLiteral("Alumnos Matriculados (") + QString::number(count) + QLatin1Char(')');
}

std::optional<CentroTrabajo> findCentro(const QList<CentroTrabajo>& centros, const QString& id) {
    // When ids repeat, the first match in list order is returned, as a copy.
    for (const CentroTrabajo& centro : centros)
        if (centro.id == id)
            return centro;
    return std::nullopt;
}

QList<Grupo> gruposDe(const QList<Grupo>& grupos, const QString& centroTrabajoId) {
    QList<Grupo> result;
    // Deleted groups are dropped even when they belong to the school.
    for (const Grupo& grupo : grupos)
        if (grupo.centroTrabajoId == centroTrabajoId && !grupo.isDeleted)
            result.append(grupo);
    return result;
}

QList<Alumno> alumnosDe(const QList<Alumno>& alumnos, const QString& grupoId) {
    QList<Alumno> result;
    for (const Alumno& alumno : alumnos)
        if (alumno.grupoId == grupoId && !alumno.isDeleted)
            result.append(alumno);
    return result;
}

} // namespace CentrosLogic
