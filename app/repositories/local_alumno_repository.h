#pragma once

#include "repositories/alumno_repository.h"
#include "repositories/record_keys.h"

// Students under "alumnos", with the reading rules of the schools.
class LocalAlumnoRepository : public AlumnoRepository {
public:
    static inline const QString storageKey{RecordKeys::alumnos.storageKey};

    QList<Alumno> getAlumnos(const QString& grupoId) override;
    void addAlumno(const Alumno& alumno) override;
    void updateAlumno(const Alumno& alumno) override;
    void deleteAlumno(const QString& id) override;
    void deleteAlumnosPorGrupo(const QString& grupoId) override;

private:
    // The student as a deletion leaves it: identity and names kept, the
    // personal details cleared.
    static Alumno deletedCopy(const Alumno& alumno);
};
