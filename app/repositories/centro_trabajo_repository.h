#pragma once

#include "models/centro_trabajo.h"

#include <QList>
#include <QString>

// Schools. Synchronous: every call reads the stored list and a change is on
// disk when it returns. Failures throw (RepositoryError, or the preference
// store's own error).
class CentroTrabajoRepository {
public:
    virtual ~CentroTrabajoRepository() = default;

    // The schools that are not deleted, in stored order.
    virtual QList<CentroTrabajo> getCentros() = 0;
    virtual void addCentro(const CentroTrabajo& centro) = 0;
    // Replaces the stored school of the same id in place; an unknown id changes nothing.
    virtual void updateCentro(const CentroTrabajo& centro) = 0;
    // Marks the school deleted; an unknown id changes nothing.
    virtual void deleteCentro(const QString& id) = 0;
};
