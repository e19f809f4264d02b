#pragma once

#include "models/alumno.h"

#include <QList>
#include <QString>

// Students. Synchronous; failures throw (see CentroTrabajoRepository).
class AlumnoRepository {
public:
    virtual ~AlumnoRepository() = default;

    // The group's students that are not deleted, in stored order (unsorted).
    virtual QList<Alumno> getAlumnos(const QString& grupoId) = 0;
    virtual void addAlumno(const Alumno& alumno) = 0;
    virtual void updateAlumno(const Alumno& alumno) = 0;
    // Marks the student deleted and clears matricula, edad, observaciones and curp.
    virtual void deleteAlumno(const QString& id) = 0;
    // The same for every student of the group; writes only when one changed.
    virtual void deleteAlumnosPorGrupo(const QString& grupoId) = 0;
};
