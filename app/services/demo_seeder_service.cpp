/*
 * Writes and removes the demo school directly in the preference store, as JSON lists under the
 * record keys. seed builds the school, group, calendar, students, traits, activities and grades
 * with fresh uuids from the platform's random source, appending each kind to its list.
 * clearDemoSchool finds schools by their code and removes, group by group, everything keyed to
 * them. seedDemoSchool always clears before seeding, so the demo is never stored twice, and turns
 * any exception into a console line and false.
 */
#include "services/demo_seeder_service.h"

#include "models/alumno.h"
#include "models/calendario_escolar.h"
#include "models/calificacion.h"
#include "models/centro_trabajo.h"
#include "models/evidencia.h"
#include "models/grupo.h"
#include "models/rasgo_evaluacion.h"
#include "plugins/preference_store/preference_store_client.h"
#include "providers/campos_formativos.h"
#include "repositories/record_keys.h"
#include "services/platform.h"

#include <QSet>

#include <array>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

const QString kCentros{RecordKeys::centrosTrabajo.storageKey};
const QString kGrupos{RecordKeys::grupos.storageKey};
const QString kAlumnos{RecordKeys::alumnos.storageKey};
const QString kEvidencias{RecordKeys::evidencias.storageKey};
const QString kCalificaciones{RecordKeys::calificaciones.storageKey};
const QString kCalendarios{RecordKeys::calendarios.storageKey};

struct RosterEntry {
    const char16_t* nombres;
    const char16_t* apellidoPaterno;
    const char16_t* apellidoMaterno;
};

// Genders alternate from "Masculino" at position 0.
constexpr std::array<RosterEntry, 25> kRoster{{
    {u"Santiago", u"Hernández", u"López"},
    {u"Valentina", u"García", u"Martínez"},
    {u"Mateo", u"Rodríguez", u"Pérez"},
    {u"Ximena", u"Sánchez", u"Ramírez"},
    {u"Diego", u"Torres", u"Flores"},
    {u"Camila", u"Gómez", u"Díaz"},
    {u"Emiliano", u"Vázquez", u"Cruz"},
    {u"Regina", u"Morales", u"Reyes"},
    {u"Leonardo", u"Jiménez", u"Ruiz"},
    {u"Sofía", u"Mendoza", u"Castillo"},
    {u"Sebastián", u"Aguilar", u"Ortiz"},
    {u"Renata", u"Moreno", u"Gutiérrez"},
    {u"Daniel", u"Romero", u"Chávez"},
    {u"Fernanda", u"Herrera", u"Medina"},
    {u"Alejandro", u"Castro", u"Vargas"},
    {u"Mariana", u"Ramos", u"Guerrero"},
    {u"Iker", u"Domínguez", u"Salazar"},
    {u"Natalia", u"Navarro", u"Delgado"},
    {u"Gael", u"Rojas", u"Mejía"},
    {u"Andrea", u"Contreras", u"Silva"},
    {u"Rodrigo", u"Soto", u"Estrada"},
    {u"Paula", u"Luna", u"Cortés"},
    {u"Tadeo", u"Ríos", u"Juárez"},
    {u"Daniela", u"Cabrera", u"Méndez"},
    {u"Julián", u"Peña", u"Fuentes"},
}};

// Four traits per formative field, in the order of camposFormativos().
constexpr std::array<std::array<const char16_t*, 4>, 5> kTraits{{
    {u"Comprensión Lectora", u"Producción de Textos", u"Ortografía y Redacción", u"Expresión Oral"},
    {u"Resolución de Problemas", u"Pensamiento Lógico", u"Indagación y Experimentos", u"Cálculo Mental"},
    {u"Historia y Cultura", u"Geografía y Entorno", u"Derechos y Ciudadanía", u"Conciencia Ecológica"},
    {u"Educación Socioemocional", u"Hábitos de Vida Activa", u"Expresión Artística", u"Proyectos Comunitarios"},
    {u"Comprensión Auditiva (Inglés)", u"Lectura y Vocabulario (Inglés)", u"Escritura y Gramática (Inglés)",
     u"Conversación y Expresión (Inglés)"},
}};

// Diagnostics only; the log file is not the place for them.
void console(const QString& line) {
    // Writes straight to stderr and flushes, so each line appears at once.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QString text(const char16_t* value) { return QString::fromUtf16(value); }

// Missing keys, non-string values and non-object elements all read as an empty string, so damaged
// records are simply not matched.
QString textOf(const Json& object, const char* key) {
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

// The list under a key; none when the key is missing or its text empty.
// A text that is not a JSON list throws: writing over it would lose it.
std::optional<Json> readList(const QString& key) {
    const std::optional<QString> stored = Platform::preferences().getString(key);
    if (!stored || stored->isEmpty())
        return std::nullopt;
    // Parsing the UTF-8 bytes in one pass; a parse failure is rethrown as runtime_error naming the
    // key.
    const QByteArray utf8 = stored->toUtf8();
    Json json;
    try {
        json = Json::parse(utf8.constBegin(), utf8.constEnd());
    } catch (const Json::exception& e) {
        throw std::runtime_error(QStringLiteral("\"%1\" no contiene JSON válido: %2")
                                     .arg(key, QString::fromUtf8(e.what()))
                                     .toStdString());
    }
    if (!json.is_array())
        throw std::runtime_error(QStringLiteral("\"%1\" no contiene una lista JSON").arg(key).toStdString());
    return json;
}

void writeList(const QString& key, const Json& list) {
    // Compact output; invalid UTF-8 in a string is replaced by the replacement character instead
    // of making dump throw.
    const std::string dumped = list.dump(-1, ' ', false, Json::error_handler_t::replace);
    Platform::preferences().setString(key, QString::fromUtf8(dumped.data(), qsizetype(dumped.size())));
}

template <class T> void append(const QString& key, const QList<T>& records) {
    // Adds to whatever the key already holds; because readList throws on a non-list text, that
    // text is never overwritten.
    Json list = readList(key).value_or(Json::array());
    // The stored form, which refuses what its reader would refuse.
    std::string text;
    for (const T& record : records) {
        text.clear();
        record.appendJson(text);
        // Each record goes through its own text form and a parse, so a record that does not parse
        // throws here before anything is written.
        list.push_back(Json::parse(text));
    }
    writeList(key, list);
}

QDateTime midnight(int year, int month, int day) { return QDate(year, month, day).startOfDay(); }

// Keeps the elements `drop` does not match; whether any went.
template <class Pred> bool removeWhere(Json& list, Pred drop) {
    // Builds a new array rather than erasing in place, keeping the survivors in their order.
    Json kept = Json::array();
    bool removed = false;
    for (const Json& element : list) {
        if (drop(element))
            removed = true;
        else
            kept.push_back(element);
    }
    list = std::move(kept);
    return removed;
}

void seed() {
    RandomSource& random = Platform::random();
    const QDateTime now = Platform::clock().now();
    const QDate today = now.date();
    // The school year starts in August: on a day in September 2024 a is 2024, and on a day in
    // March 2025 it is still 2024, giving "2024-2025".
    const int a = today.month() >= 8 ? today.year() : today.year() - 1;
    const QString ciclo = QStringLiteral("%1-%2").arg(a).arg(a + 1);

    const CentroTrabajo centro(random.uuid(), QStringLiteral("Plan de Ayutla"), DemoSeederService::demoClave,
                               QStringLiteral("03"), QStringLiteral("084"), QStringLiteral("Puebla de Zaragoza"));
    append(kCentros, QList<CentroTrabajo>{centro});

    const Grupo grupo(random.uuid(), centro.id, QStringLiteral("1º"), QStringLiteral("A"), ciclo);
    append(kGrupos, QList<Grupo>{grupo});

    // Trimesters run 28 Aug to 30 Nov, 1 Dec to 31 Mar and 1 Apr to 15 Jul, all at local midnight;
    // creation and update times are both now.
    const CalendarioEscolar calendario(random.uuid(), ciclo, midnight(a, 8, 28), midnight(a, 11, 30),
                                       midnight(a, 12, 1), midnight(a + 1, 3, 31), midnight(a + 1, 4, 1),
                                       midnight(a + 1, 7, 15), now, now, centro.id, QStringLiteral("Puebla"));
    append(kCalendarios, QList<CalendarioEscolar>{calendario});

    QList<Alumno> alumnos;
    for (int i = 0; i < int(kRoster.size()); ++i) {
        const RosterEntry& entry = kRoster[size_t(i)];
        const QString nombres = text(entry.nombres);
        const QString paterno = text(entry.apellidoPaterno);
        const QString materno = text(entry.apellidoMaterno);
        // For entry 0 with a = 2024 this gives "DEMO" + "HE" + "L" + "S" + "2012" + "0101HMXXS0" +
        // "0", that is "DEMOHELS20120101HMXXS00"; from entry 10 on the index has two digits.
        const QString curp = QStringLiteral("DEMO") + paterno.left(2).toUpper() + materno.left(1).toUpper() +
                             nombres.left(1).toUpper() + QString::number(a - 12) + QStringLiteral("0101HMXXS0") +
                             QString::number(i);
        // Enrolment numbers run from "TS-2025000" to "TS-2025024"; every student is given age 12.
        alumnos.append(Alumno(random.uuid(), grupo.id, paterno, materno, nombres,
                              i % 2 == 0 ? QStringLiteral("Masculino") : QStringLiteral("Femenino"),
                              QStringLiteral("TS-") + QString::number(2025000 + i), 12,
                              QStringLiteral("Alumno de demostración."), curp));
    }
    append(kAlumnos, alumnos);

    QList<RasgoEvaluacion> rasgos;
    // Traits of field k take the k-th entry of camposFormativos(), so the two lists must stay in
    // the same order; 5 fields times 4 traits gives 20.
    for (size_t field = 0; field < kTraits.size(); ++field) {
        for (const char16_t* nombre : kTraits[field])
            rasgos.append(RasgoEvaluacion(random.uuid(), grupo.id, camposFormativos().at(qsizetype(field)),
                                          text(nombre), 25));
    }
    Json traitList = Json::array();
    for (const RasgoEvaluacion& rasgo : rasgos)
        traitList.push_back(rasgo.toJson());
    // The traits are written as a whole new list under the group's own key rather than appended,
    // since the group is new.
    writeList(RecordKeys::rasgos.keyOf(grupo.id), traitList);

    // Activity dates per trimester: activity 1, activity 2.
    const std::array<std::array<QDateTime, 2>, 3> fechas{{
        {midnight(a, 9, 15), midnight(a, 10, 20)},
        {midnight(a, 12, 15), midnight(a + 1, 2, 10)},
        {midnight(a + 1, 4, 20), midnight(a + 1, 5, 25)},
    }};
    // Each activity gets a grade for each of the 25 students: 20 traits, 3 trimesters and 2
    // activities make 120 activities and 3000 grades.
    static constexpr std::array<double, 4> kValores{7.0, 8.0, 9.0, 10.0};
    QList<Evidencia> evidencias;
    QList<Calificacion> calificaciones;
    for (const RasgoEvaluacion& rasgo : rasgos) {
        for (int trimestre = 1; trimestre <= 3; ++trimestre) {
            for (int numero = 1; numero <= 2; ++numero) {
                const Evidencia evidencia(random.uuid(), rasgo.id, grupo.id, trimestre,
                                          QStringLiteral("Evidencia %1 (T%2)").arg(numero).arg(trimestre),
                                          QStringLiteral("Proyecto evaluatorio de demostración académica."),
                                          fechas[size_t(trimestre - 1)][size_t(numero - 1)]);
                evidencias.append(evidencia);
                for (const Alumno& alumno : alumnos) {
                    // The modulo keeps the index below 4 whatever bounded returns; only a 10.0
                    // carries the comment text.
                    const double valor = kValores[random.bounded(quint32(kValores.size())) % kValores.size()];
                    calificaciones.append(Calificacion(
                        random.uuid(), evidencia.id, alumno.id, valor,
                        valor == 10.0 ? std::optional<QString>(QStringLiteral("¡Excelente desempeño!"))
                                      : std::nullopt));
                }
            }
        }
    }
    // Activities and grades are appended last, after every record they refer to is stored.
    append(kEvidencias, evidencias);
    append(kCalificaciones, calificaciones);
}

} // namespace

bool DemoSeederService::seedDemoSchool() {
    try {
        // Clearing first means a second seeding replaces the first demo school instead of adding
        // another.
        clearDemoSchool();
        seed();
        return true;
    } catch (const std::exception& e) {
        console(QStringLiteral("No se pudo cargar la escuela demo: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        console(QStringLiteral("No se pudo cargar la escuela demo"));
    }
    return false;
}

void DemoSeederService::clearDemoSchool() {
    // No school list at all means there is nothing to clear and nothing is written.
    std::optional<Json> centros = readList(kCentros);
    if (!centros)
        return;
    QSet<QString> demoIds;
    for (const Json& centro : *centros) {
        // Several stored schools can carry the demo code; each of their ids is collected.
        if (textOf(centro, "clave") == demoClave)
            demoIds.insert(textOf(centro, "id"));
    }
    if (demoIds.isEmpty())
        return;
    // The school list is rewritten before the groups, using the same code test that built demoIds.
    removeWhere(*centros, [](const Json& centro) { return textOf(centro, "clave") == demoClave; });
    writeList(kCentros, *centros);

    // Groups are matched by school id, and their ids kept for the per-group removals below.
    if (std::optional<Json> grupos = readList(kGrupos)) {
        QStringList removedGroups;
        for (const Json& grupo : *grupos) {
            if (demoIds.contains(textOf(grupo, "centroTrabajoId")))
                removedGroups.append(textOf(grupo, "id"));
        }
        removeWhere(*grupos, [&demoIds](const Json& grupo) { return demoIds.contains(textOf(grupo, "centroTrabajoId")); });
        writeList(kGrupos, *grupos);

        for (const QString& grupoId : removedGroups) {
            // Each removed group loses its own trait key outright.
            Platform::preferences().remove(RecordKeys::rasgos.keyOf(grupoId));
            // Students and activities carry the group id; grades do not, so they are matched
            // through the ids of the group's activities.
            const auto ofGroup = [&grupoId](const Json& record) { return textOf(record, "grupoId") == grupoId; };

            // Lists are read again for every group, so each pass sees the previous pass's writes.
            if (std::optional<Json> alumnos = readList(kAlumnos)) {
                removeWhere(*alumnos, ofGroup);
                writeList(kAlumnos, *alumnos);
            }

            std::optional<Json> evidencias = readList(kEvidencias);
            // Without an activity list no grades can be matched for this group, so it moves to the
            // next one.
            if (!evidencias)
                continue;
            QSet<QString> evidenciaIds;
            for (const Json& evidencia : *evidencias) {
                if (ofGroup(evidencia))
                    evidenciaIds.insert(textOf(evidencia, "id"));
            }
            removeWhere(*evidencias, ofGroup);
            writeList(kEvidencias, *evidencias);

            if (std::optional<Json> calificaciones = readList(kCalificaciones)) {
                removeWhere(*calificaciones, [&evidenciaIds](const Json& calificacion) {
                    return evidenciaIds.contains(textOf(calificacion, "evidenciaId"));
                });
                writeList(kCalificaciones, *calificaciones);
            }
        }
    }

    // A calendar written here keys its school as centro_trabajo_id; one that
    // came with a download as centroTrabajoId.
    if (std::optional<Json> calendarios = readList(kCalendarios)) {
        // A calendar with neither key is kept, because its school is empty.
        removeWhere(*calendarios, [&demoIds](const Json& calendario) {
            QString school = textOf(calendario, "centro_trabajo_id");
            if (school.isEmpty())
                school = textOf(calendario, "centroTrabajoId");
            return !school.isEmpty() && demoIds.contains(school);
        });
        writeList(kCalendarios, *calendarios);
    }
}
