#pragma once

#include "models/evidencia.h"
#include "repositories/evidencia_repository.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <memory>

// The activities of the group and trimester last loaded that are not
// deleted. Synchronous, with the notifications and failure rules of
// RasgoEvaluacionProvider.
class EvidenciaProvider : public QObject {
    Q_OBJECT
public:
    // Without a repository the store makes a LocalEvidenciaRepository.
    explicit EvidenciaProvider(std::unique_ptr<EvidenciaRepository> repository = nullptr,
                               QObject* parent = nullptr);
    ~EvidenciaProvider() override;

    const QList<Evidencia>& evidencias() const { return m_evidencias; }
    bool isLoading() const { return m_isLoading; }

    void loadEvidencias(const QString& grupoId, int trimestre);
    // A new activity (new id, no description, not deleted), stored, appended
    // to evidencias() and returned.
    Evidencia addEvidencia(const QDateTime& fecha, const QString& grupoId, const QString& nombre,
                           const QString& rasgoId, int trimestre);
    void updateEvidencia(const Evidencia& evidencia);
    // Stores the activity as deleted and takes it out of evidencias().
    void deleteEvidencia(const Evidencia& evidencia);

signals:
    void changed();

private:
    std::unique_ptr<EvidenciaRepository> m_repository;
    QList<Evidencia> m_evidencias;
    bool m_isLoading = false;
};
