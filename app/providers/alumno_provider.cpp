#include "providers/alumno_provider.h"

#include "repositories/local_alumno_repository.h"

#include <algorithm>

AlumnoProvider::AlumnoProvider(std::unique_ptr<AlumnoRepository> repository, QObject* parent)
    : QObject(parent)
    , _repository(repository ? std::move(repository) : std::make_unique<LocalAlumnoRepository>()) {}

AlumnoProvider::~AlumnoProvider() = default;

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
    _isLoading = true;
    emit changed();
    QList<Alumno> alumnos = _repository->getAlumnos(grupoId);
    std::stable_sort(alumnos.begin(), alumnos.end(), &AlumnoProvider::precede);
    _alumnos = std::move(alumnos);
    _isLoading = false;
    emit changed();
}

void AlumnoProvider::addAlumno(const Alumno& alumno) {
    _repository->addAlumno(alumno);
    loadAlumnos(alumno.grupoId);
}

void AlumnoProvider::updateAlumno(const Alumno& alumno) {
    _repository->updateAlumno(alumno);
    loadAlumnos(alumno.grupoId);
}

void AlumnoProvider::deleteAlumno(const Alumno& alumno) {
    _repository->deleteAlumno(alumno.id);
    loadAlumnos(alumno.grupoId);
}

void AlumnoProvider::deleteAlumnosPorGrupo(const QString& grupoId) {
    _repository->deleteAlumnosPorGrupo(grupoId);
    if (!_alumnos.isEmpty() && _alumnos.first().grupoId == grupoId) {
        _alumnos.clear();
        emit changed();
    }
}
