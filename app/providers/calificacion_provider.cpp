/*
 * TablaCalificaciones is a two-level ordered index. A vector of per-activity entries is reached
 * through a hash of positions, and each entry keeps a list of grades reached through a hash of
 * per-student positions. Look-ups are hashed, yet iteration follows first-entry order.
 * CalificacionProvider builds a new table on each load, and setCalificacion writes one grade to
 * the repository and then into the table, which getPromedioEvidencia averages from.
 */
#include "providers/calificacion_provider.h"

#include "repositories/local_calificacion_repository.h"
#include "services/platform.h"

void TablaCalificaciones::clear() {
    m_indice.clear();
    m_evidencias.clear();
}

// Both hashes store positions, not copies. They stay valid because entries are only ever appended
// or replaced in place, and clear() empties both levels together.
void TablaCalificaciones::insert(const Calificacion& calificacion) {
    auto it = m_indice.constFind(calificacion.evidenciaId);
    if (it == m_indice.cend()) {
        m_evidencias.push_back({calificacion.evidenciaId, {}, {}});
        // size() − 1 is the position of the entry just pushed.
        it = m_indice.insert(calificacion.evidenciaId, m_evidencias.size() - 1);
    }
    PorEvidencia& entrada = m_evidencias[*it];
    const auto alumno = entrada.indiceAlumnos.constFind(calificacion.alumnoId);
    if (alumno == entrada.indiceAlumnos.cend()) {
        // The position is recorded before the append, so it equals the index the appended grade
        // takes.
        entrada.indiceAlumnos.insert(calificacion.alumnoId, entrada.calificaciones.size());
        entrada.calificaciones.append(calificacion);
    } else {
        // A repeated activity and student overwrites the grade at its old position, so the order
        // is unchanged.
        entrada.calificaciones[*alumno] = calificacion;
    }
}

std::optional<Calificacion> TablaCalificaciones::value(const QString& evidenciaId,
                                                       const QString& alumnoId) const {
    const auto it = m_indice.constFind(evidenciaId);
    if (it == m_indice.cend())
        return std::nullopt;
    const PorEvidencia& entrada = m_evidencias[*it];
    const auto alumno = entrada.indiceAlumnos.constFind(alumnoId);
    if (alumno == entrada.indiceAlumnos.cend())
        return std::nullopt;
    return entrada.calificaciones[*alumno];
}

QStringList TablaCalificaciones::evidenciaIds() const {
    QStringList ids;
    for (const PorEvidencia& entrada : m_evidencias)
        ids.append(entrada.evidenciaId);
    return ids;
}

QList<Calificacion> TablaCalificaciones::deEvidencia(const QString& evidenciaId) const {
    const auto it = m_indice.constFind(evidenciaId);
    return it == m_indice.cend() ? QList<Calificacion>() : m_evidencias[*it].calificaciones;
}

QList<Calificacion> TablaCalificaciones::todas() const {
    QList<Calificacion> result;
    for (const PorEvidencia& entrada : m_evidencias)
        result.append(entrada.calificaciones);
    return result;
}

CalificacionProvider::CalificacionProvider(std::unique_ptr<CalificacionRepository> repository,
                                           QObject* parent)
    : QObject(parent)
    , m_repository(repository ? std::move(repository) : std::make_unique<LocalCalificacionRepository>()) {}

CalificacionProvider::~CalificacionProvider() = default;

void CalificacionProvider::loadCalificaciones(const QStringList& evidenciaIds) {
    m_isLoading = true;
    emit changed();
    const QList<Calificacion> leidas = m_repository->getCalificacionesPorEvidencias(evidenciaIds);
    // A fresh table means grades of activities left out of this load are dropped, not merged.
    TablaCalificaciones tabla;
    for (const Calificacion& calificacion : leidas)
        tabla.insert(calificacion);
    m_calificaciones = std::move(tabla);
    m_isLoading = false;
    emit changed();
}

std::optional<Calificacion> CalificacionProvider::getCalificacion(const QString& evidenciaId,
                                                                  const QString& alumnoId) const {
    return m_calificaciones.value(evidenciaId, alumnoId);
}

void CalificacionProvider::setCalificacion(const QString& alumnoId, const QString& evidenciaId,
                                           double valor) {
    const std::optional<Calificacion> anterior = m_calificaciones.value(evidenciaId, alumnoId);
    // Reusing the loaded grade's id lets the repository treat this as an update of the same
    // record; without a loaded grade, a new id is drawn.
    const Calificacion calificacion(anterior ? anterior->id : Platform::random().uuid(), evidenciaId,
                                    alumnoId, valor);
    // The repository is written first, so if the save throws, the table and listeners are left
    // untouched.
    m_repository->saveCalificacion(calificacion);
    m_calificaciones.insert(calificacion);
    emit changed();
}

std::optional<double> CalificacionProvider::getPromedioEvidencia(const QString& evidenciaId) const {
    const QList<Calificacion> calificaciones = m_calificaciones.deEvidencia(evidenciaId);
    if (calificaciones.isEmpty())
        return std::nullopt;
    double suma = 0.0;
    for (const Calificacion& calificacion : calificaciones)
        suma += calificacion.valor;
    // Every loaded grade counts equally: 8, 9 and 10 give 27 / 3 = 9.0. The empty case returned
    // above prevents a division by zero.
    return suma / static_cast<double>(calificaciones.size());
}
