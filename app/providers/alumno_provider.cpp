/*
 * Keeps one group's students, sorted, over a repository. Every write goes to the repository first
 * and then reloads the student's group, so the list is always what the repository returns, in
 * precede() order.
 */
#include "providers/alumno_provider.h"

#include "repositories/local_alumno_repository.h"

#include <algorithm>

// A null repository is replaced by a LocalAlumnoRepository, so m_repository is never null.
AlumnoProvider::AlumnoProvider(std::unique_ptr<AlumnoRepository> repository, QObject* parent)
    : QObject(parent)
    , m_repository(repository ? std::move(repository) : std::make_unique<LocalAlumnoRepository>()) {}

AlumnoProvider::~AlumnoProvider() = default;

// Each name is lower-cased and then compared code unit by code unit. A missing second surname
// counts as empty, so "López" with none goes before "López Ruiz".
bool AlumnoProvider::precede(const Alumno& a, const Alumno& b) {
    // Plain code-unit comparison, no collation: the order must not depend on
    // the machine's locale.
    if (const int c =
            QString::compare(a.apellidoPaterno.toLower(), b.apellidoPaterno.toLower(), Qt::CaseSensitive))
        return c < 0;
    if (const int c = QString::compare(a.apellidoMaterno.value_or(QString()).toLower(),
                                       b.apellidoMaterno.value_or(QString()).toLower(), Qt::CaseSensitive))
        return c < 0;
    return QString::compare(a.nombres.toLower(), b.nombres.toLower(), Qt::CaseSensitive) < 0;
}

void AlumnoProvider::loadAlumnos(const QString& grupoId) {
    m_isLoading = true;
    emit changed();
    QList<Alumno> alumnos = m_repository->getAlumnos(grupoId);
    // Stable, so students with equal names keep the repository's order.
    std::stable_sort(alumnos.begin(), alumnos.end(), &AlumnoProvider::precede);
    m_alumnos = std::move(alumnos);
    m_isLoading = false;
    emit changed();
}

void AlumnoProvider::addAlumno(const Alumno& alumno) {
    m_repository->addAlumno(alumno);
    loadAlumnos(alumno.grupoId);
}

void AlumnoProvider::updateAlumno(const Alumno& alumno) {
    m_repository->updateAlumno(alumno);
    loadAlumnos(alumno.grupoId);
}

void AlumnoProvider::deleteAlumno(const Alumno& alumno) {
    m_repository->deleteAlumno(alumno.id);
    loadAlumnos(alumno.grupoId);
}

void AlumnoProvider::deleteAlumnosPorGrupo(const QString& grupoId) {
    m_repository->deleteAlumnosPorGrupo(grupoId);
    // The first student's group stands for the whole loaded list. If the list is empty or holds
    // another group's students, nothing changes and no signal is sent.
    if (!m_alumnos.isEmpty() && m_alumnos.first().grupoId == grupoId) {
        m_alumnos.clear();
        emit changed();
    }
}
