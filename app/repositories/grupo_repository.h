#pragma once

#include "models/grupo.h"

#include <QList>
#include <QString>

// Groups. Synchronous; failures throw (see CentroTrabajoRepository).
class GrupoRepository {
public:
    virtual ~GrupoRepository() = default;

    // The school's groups that are not deleted, in stored order.
    virtual QList<Grupo> getGrupos(const QString& centroTrabajoId) = 0;
    // Every group that is not deleted.
    virtual QList<Grupo> getAllGruposActive() = 0;
    virtual void addGrupo(const Grupo& grupo) = 0;
    virtual void updateGrupo(const Grupo& grupo) = 0;
    virtual void deleteGrupo(const QString& id) = 0;
    // Marks every group of the school deleted; writes only when one changed.
    virtual void deleteGruposPorEscuela(const QString& centroTrabajoId) = 0;
};
