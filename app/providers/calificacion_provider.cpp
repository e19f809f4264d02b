#include "providers/calificacion_provider.h"

#include "repositories/local_calificacion_repository.h"
#include "services/platform.h"

void TablaCalificaciones::clear() {
    _indice.clear();
    _evidencias.clear();
}

void TablaCalificaciones::insert(const Calificacion& calificacion) {
    auto it = _indice.constFind(calificacion.evidenciaId);
    if (it == _indice.cend()) {
        _evidencias.push_back({calificacion.evidenciaId, {}, {}});
        it = _indice.insert(calificacion.evidenciaId, _evidencias.size() - 1);
    }
    PorEvidencia& entrada = _evidencias[*it];
    const auto alumno = entrada.indiceAlumnos.constFind(calificacion.alumnoId);
    if (alumno == entrada.indiceAlumnos.cend()) {
        entrada.indiceAlumnos.insert(calificacion.alumnoId, entrada.calificaciones.size());
        entrada.calificaciones.append(calificacion);
    } else {
        entrada.calificaciones[*alumno] = calificacion;
    }
}

std::optional<Calificacion> TablaCalificaciones::value(const QString& evidenciaId,
                                                       const QString& alumnoId) const {
    const auto it = _indice.constFind(evidenciaId);
    if (it == _indice.cend())
        return std::nullopt;
    const PorEvidencia& entrada = _evidencias[*it];
    const auto alumno = entrada.indiceAlumnos.constFind(alumnoId);
    if (alumno == entrada.indiceAlumnos.cend())
        return std::nullopt;
    return entrada.calificaciones[*alumno];
}

QStringList TablaCalificaciones::evidenciaIds() const {
    QStringList ids;
    for (const PorEvidencia& entrada : _evidencias)
        ids.append(entrada.evidenciaId);
    return ids;
}

QList<Calificacion> TablaCalificaciones::deEvidencia(const QString& evidenciaId) const {
    const auto it = _indice.constFind(evidenciaId);
    return it == _indice.cend() ? QList<Calificacion>() : _evidencias[*it].calificaciones;
}

QList<Calificacion> TablaCalificaciones::todas() const {
    QList<Calificacion> result;
    for (const PorEvidencia& entrada : _evidencias)
        result.append(entrada.calificaciones);
    return result;
}

CalificacionProvider::CalificacionProvider(std::unique_ptr<CalificacionRepository> repository,
                                           QObject* parent)
    : QObject(parent)
    , _repository(repository ? std::move(repository) : std::make_unique<LocalCalificacionRepository>()) {}

CalificacionProvider::~CalificacionProvider() = default;

void CalificacionProvider::loadCalificaciones(const QStringList& evidenciaIds) {
    _isLoading = true;
    emit changed();
    const QList<Calificacion> leidas = _repository->getCalificacionesPorEvidencias(evidenciaIds);
    TablaCalificaciones tabla;
    for (const Calificacion& calificacion : leidas)
        tabla.insert(calificacion);
    _calificaciones = std::move(tabla);
    _isLoading = false;
    emit changed();
}

std::optional<Calificacion> CalificacionProvider::getCalificacion(const QString& evidenciaId,
                                                                  const QString& alumnoId) const {
    return _calificaciones.value(evidenciaId, alumnoId);
}

void CalificacionProvider::setCalificacion(const QString& alumnoId, const QString& evidenciaId,
                                           double valor) {
    const std::optional<Calificacion> anterior = _calificaciones.value(evidenciaId, alumnoId);
    const Calificacion calificacion(anterior ? anterior->id : Platform::random().uuid(), evidenciaId,
                                    alumnoId, valor);
    _repository->saveCalificacion(calificacion);
    _calificaciones.insert(calificacion);
    emit changed();
}

std::optional<double> CalificacionProvider::getPromedioEvidencia(const QString& evidenciaId) const {
    const QList<Calificacion> calificaciones = _calificaciones.deEvidencia(evidenciaId);
    if (calificaciones.isEmpty())
        return std::nullopt;
    double suma = 0.0;
    for (const Calificacion& calificacion : calificaciones)
        suma += calificacion.valor;
    return suma / static_cast<double>(calificaciones.size());
}
