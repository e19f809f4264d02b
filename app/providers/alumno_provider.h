#pragma once

#include "models/alumno.h"
#include "repositories/alumno_repository.h"

#include <QList>
#include <QObject>

#include <memory>

// The students of the group last loaded, sorted by first surname, second
// surname and given names (lower-cased, compared by character code, so "á"
// sorts after "z"). Synchronous, with the notifications and failure rules
// of CentroTrabajoProvider (but no load of its own at construction).
class AlumnoProvider : public QObject {
    Q_OBJECT
public:
    // Without a repository the store makes a LocalAlumnoRepository.
    explicit AlumnoProvider(std::unique_ptr<AlumnoRepository> repository = nullptr,
                            QObject* parent = nullptr);
    ~AlumnoProvider() override;

    const QList<Alumno>& alumnos() const { return m_alumnos; }
    bool isLoading() const { return m_isLoading; }

    void loadAlumnos(const QString& grupoId);
    // Each reloads the students of the student's group.
    void addAlumno(const Alumno& alumno);
    void updateAlumno(const Alumno& alumno);
    void deleteAlumno(const Alumno& alumno);
    // Empties alumnos() (and notifies) only when the loaded students are
    // that group's.
    void deleteAlumnosPorGrupo(const QString& grupoId);

    // The order of loadAlumnos(): true when a goes before b.
    static bool precede(const Alumno& a, const Alumno& b);

signals:
    void changed();

private:
    std::unique_ptr<AlumnoRepository> m_repository;
    QList<Alumno> m_alumnos;
    bool m_isLoading = false;
};
