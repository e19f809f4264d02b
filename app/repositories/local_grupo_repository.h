/*
 * Declares the group store over one preference key taken from the record table. getGrupos filters
 * by school, getAllGruposActive spans all schools, and the deletes mark groups rather than remove
 * them.
 */
#pragma once

#include "repositories/grupo_repository.h"
#include "repositories/record_keys.h"

// Groups under "grupos", with the reading rules of the schools.
class LocalGrupoRepository : public GrupoRepository {
public:
    static inline const QString storageKey{RecordKeys::grupos.storageKey};

    QList<Grupo> getGrupos(const QString& centroTrabajoId) override;
    QList<Grupo> getAllGruposActive() override;
    void addGrupo(const Grupo& grupo) override;
    void updateGrupo(const Grupo& grupo) override;
    void deleteGrupo(const QString& id) override;
    void deleteGruposPorEscuela(const QString& centroTrabajoId) override;
};
