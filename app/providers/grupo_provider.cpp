/*
 * Keeps a list of groups in memory on top of a repository: either one school's groups or every
 * active group. Each add, update or delete writes through the repository and then reloads the
 * affected school's groups. That reload replaces the list even when it held every group.
 */
#include "providers/grupo_provider.h"

#include "repositories/local_grupo_repository.h"

GrupoProvider::GrupoProvider(std::unique_ptr<GrupoRepository> repository, QObject* parent)
    : QObject(parent)
    , m_repository(repository ? std::move(repository) : std::make_unique<LocalGrupoRepository>()) {}

GrupoProvider::~GrupoProvider() = default;

void GrupoProvider::loadGrupos(const QString& centroTrabajoId) {
    m_isLoading = true;
    emit changed();
    m_grupos = m_repository->getGrupos(centroTrabajoId);
    m_isLoading = false;
    emit changed();
}

QList<Grupo> GrupoProvider::loadAllGrupos() {
    m_isLoading = true;
    emit changed();
    m_grupos = m_repository->getAllGruposActive();
    m_isLoading = false;
    emit changed();
    return m_grupos;
}

void GrupoProvider::addGrupo(const Grupo& grupo) {
    m_repository->addGrupo(grupo);
    loadGrupos(grupo.centroTrabajoId);
}

void GrupoProvider::updateGrupo(const Grupo& grupo) {
    m_repository->updateGrupo(grupo);
    loadGrupos(grupo.centroTrabajoId);
}

void GrupoProvider::deleteGrupo(const Grupo& grupo) {
    m_repository->deleteGrupo(grupo.id);
    loadGrupos(grupo.centroTrabajoId);
}

void GrupoProvider::deleteGruposPorEscuela(const QString& centroTrabajoId) {
    m_repository->deleteGruposPorEscuela(centroTrabajoId);
    // The loaded school is judged from the first group only. An empty list, or a list from
    // loadAllGrupos whose first group belongs to another school, is left in place.
    if (!m_grupos.isEmpty() && m_grupos.first().centroTrabajoId == centroTrabajoId) {
        m_grupos.clear();
        emit changed();
    }
}
