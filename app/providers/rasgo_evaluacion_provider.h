#pragma once

#include "models/rasgo_evaluacion.h"
#include "repositories/rasgo_evaluacion_repository.h"

#include <QList>
#include <QObject>

#include <memory>

// The evaluation traits of the group last loaded. A group whose stored
// list is empty (no key, or "[]") gets the ten default traits: for each
// formative field, "Conocimientos Evaluados (Examen)" and "Proyectos y
// Tareas" at 50 % each. A group whose traits were all deleted keeps them.
//
// Synchronous. A load notifies when it starts and when the traits are in
// place. An unreadable stored list is thrown to the caller: by a load
// (isLoading() then stays true and the second notification is not sent),
// and by a change before the store is touched.
class RasgoEvaluacionProvider : public QObject {
    Q_OBJECT
public:
    static inline const QString nombreExamen = QStringLiteral("Conocimientos Evaluados (Examen)");
    static inline const QString nombreProyectos = QStringLiteral("Proyectos y Tareas");

    // Without a repository the store makes a LocalRasgoEvaluacionRepository.
    explicit RasgoEvaluacionProvider(std::unique_ptr<RasgoEvaluacionRepository> repository = nullptr,
                                     QObject* parent = nullptr);
    ~RasgoEvaluacionProvider() override;

    bool isLoading() const { return m_isLoading; }
    // The active traits (no deletedAt), in stored order.
    QList<RasgoEvaluacion> rasgos() const;
    // Every trait of the group, deleted ones included.
    const QList<RasgoEvaluacion>& allRasgos() const { return m_rasgos; }

    void loadRasgos(const QString& grupoId);
    void addRasgo(const QString& grupoId, const QString& campoFormativo, const QString& nombre,
                  int porcentaje);
    void updateRasgo(const RasgoEvaluacion& rasgo);
    void deleteRasgo(const RasgoEvaluacion& rasgo);

    // The weights of the field's active traits added up in 64 bits (a
    // weight has no upper bound, so a 32-bit sum could overflow); 0
    // without any.
    qint64 sumPuntosCampo(const QString& campoFormativo) const;
    QList<RasgoEvaluacion> getRasgosPorCampo(const QString& campoFormativo) const;

signals:
    void changed();

private:
    void initDefaultRasgos(const QString& grupoId);

    std::unique_ptr<RasgoEvaluacionRepository> m_repository;
    bool m_isLoading = false;
    QList<RasgoEvaluacion> m_rasgos;
};
