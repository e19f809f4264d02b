#pragma once

#include "models/calificacion.h"
#include "repositories/calificacion_repository.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// Activity id -> student id -> grade. Both levels keep the order in which
// their keys were first entered; entering a grade again for the same
// activity and student replaces it where it stands.
class TablaCalificaciones {
public:
    bool isEmpty() const { return m_evidencias.empty(); }
    void clear();
    void insert(const Calificacion& calificacion);
    std::optional<Calificacion> value(const QString& evidenciaId, const QString& alumnoId) const;
    bool contains(const QString& evidenciaId) const { return m_indice.contains(evidenciaId); }
    QStringList evidenciaIds() const;
    // The activity's grades, student by student; empty when it has none.
    QList<Calificacion> deEvidencia(const QString& evidenciaId) const;
    // Every grade, activity by activity.
    QList<Calificacion> todas() const;

private:
    struct PorEvidencia {
        QString evidenciaId;
        QHash<QString, qsizetype> indiceAlumnos;
        QList<Calificacion> calificaciones;
    };
    QHash<QString, size_t> m_indice;
    std::vector<PorEvidencia> m_evidencias;
};

// The grades of the activities last loaded. Synchronous, with the
// notifications and failure rules of RasgoEvaluacionProvider.
class CalificacionProvider : public QObject {
    Q_OBJECT
public:
    // Without a repository the store makes a LocalCalificacionRepository.
    explicit CalificacionProvider(std::unique_ptr<CalificacionRepository> repository = nullptr,
                                  QObject* parent = nullptr);
    ~CalificacionProvider() override;

    const TablaCalificaciones& calificaciones() const { return m_calificaciones; }
    bool isLoading() const { return m_isLoading; }

    void loadCalificaciones(const QStringList& evidenciaIds);
    std::optional<Calificacion> getCalificacion(const QString& evidenciaId, const QString& alumnoId) const;
    // Stores the student's grade on the activity, keeping the id of the one
    // loaded before (a remark of the old grade is not carried over).
    void setCalificacion(const QString& alumnoId, const QString& evidenciaId, double valor);
    // The mean of the activity's loaded grades; none without any.
    std::optional<double> getPromedioEvidencia(const QString& evidenciaId) const;
    QList<Calificacion> getAllLoadedCalificaciones() const { return m_calificaciones.todas(); }

signals:
    void changed();

private:
    std::unique_ptr<CalificacionRepository> m_repository;
    TablaCalificaciones m_calificaciones;
    bool m_isLoading = false;
};
