#include "providers/grupo_provider.h"

#include "repositories/local_grupo_repository.h"

GrupoProvider::GrupoProvider(std::unique_ptr<GrupoRepository> repository, QObject* parent)
    : QObject(parent)
    , _repository(repository ? std::move(repository) : std::make_unique<LocalGrupoRepository>()) {}

GrupoProvider::~GrupoProvider() = default;

void GrupoProvider::loadGrupos(const QString& centroTrabajoId) {
    _isLoading = true;
    emit changed();
    _grupos = _repository->getGrupos(centroTrabajoId);
    _isLoading = false;
    emit changed();
}

QList<Grupo> GrupoProvider::loadAllGrupos() {
    _isLoading = true;
    emit changed();
    _grupos = _repository->getAllGruposActive();
    _isLoading = false;
    emit changed();
    return _grupos;
}

void GrupoProvider::addGrupo(const Grupo& grupo) {
    _repository->addGrupo(grupo);
    loadGrupos(grupo.centroTrabajoId);
}

void GrupoProvider::updateGrupo(const Grupo& grupo) {
    _repository->updateGrupo(grupo);
    loadGrupos(grupo.centroTrabajoId);
}

void GrupoProvider::deleteGrupo(const Grupo& grupo) {
    _repository->deleteGrupo(grupo.id);
    loadGrupos(grupo.centroTrabajoId);
}

void GrupoProvider::deleteGruposPorEscuela(const QString& centroTrabajoId) {
    _repository->deleteGruposPorEscuela(centroTrabajoId);
    if (!_grupos.isEmpty() && _grupos.first().centroTrabajoId == centroTrabajoId) {
        _grupos.clear();
        emit changed();
    }
}
