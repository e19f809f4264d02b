#pragma once

#include "models/asistencia.h"
#include "repositories/asistencia_repository.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>

#include <memory>

// Student id -> day of the month (1..31) -> that day's mark.
using MapaAsistencias = QHash<QString, QMap<int, Asistencia>>;

// The attendance marks of the group and month last loaded, in stored
// order. Synchronous, with the notifications and failure rules of
// CentroTrabajoProvider (but no load of its own at construction).
class AsistenciaProvider : public QObject {
    Q_OBJECT
public:
    // Without a repository the store makes a LocalAsistenciaRepository.
    explicit AsistenciaProvider(std::unique_ptr<AsistenciaRepository> repository = nullptr,
                                QObject* parent = nullptr);
    ~AsistenciaProvider() override;

    const QList<Asistencia>& asistencias() const { return m_asistencias; }
    bool isLoading() const { return m_isLoading; }

    void loadAsistencias(const QString& grupoId, int year, int month);
    // Built anew from asistencias() on every call; of two marks of one
    // student and day the later in the list wins.
    MapaAsistencias getMapaAsistencias() const;
    // Merges the marks by id into the stored list, then reloads the month.
    void saveAsistenciasChanges(const QList<Asistencia>& asistencias, const QString& grupoId, int year,
                                int month);
    // A look-up that leaves the store as it is and notifies nobody.
    QList<Asistencia> getAsistenciasPorRango(const QString& grupoId, const QDateTime& start,
                                             const QDateTime& end);

signals:
    void changed();

private:
    std::unique_ptr<AsistenciaRepository> m_repository;
    QList<Asistencia> m_asistencias;
    bool m_isLoading = false;
};
