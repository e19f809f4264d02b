/*
 * Keeps the activities of one group and trimester in memory on top of a repository. A load
 * replaces the list with what the repository returns. Add, update and delete write to the
 * repository first and then patch the in-memory list without rereading it, so a write that throws
 * leaves the list as it was.
 */
#include "providers/evidencia_provider.h"

#include "repositories/local_evidencia_repository.h"
#include "services/platform.h"

EvidenciaProvider::EvidenciaProvider(std::unique_ptr<EvidenciaRepository> repository, QObject* parent)
    : QObject(parent)
    , m_repository(repository ? std::move(repository) : std::make_unique<LocalEvidenciaRepository>()) {}

EvidenciaProvider::~EvidenciaProvider() = default;

void EvidenciaProvider::loadEvidencias(const QString& grupoId, int trimestre) {
    m_isLoading = true;
    emit changed();
    m_evidencias = m_repository->getEvidenciasPorGrupoTrimestre(grupoId, trimestre);
    m_isLoading = false;
    emit changed();
}

Evidencia EvidenciaProvider::addEvidencia(const QDateTime& fecha, const QString& grupoId,
                                          const QString& nombre, const QString& rasgoId, int trimestre) {
    const Evidencia evidencia(Platform::random().uuid(), rasgoId, grupoId, trimestre, nombre, std::nullopt,
                              fecha);
    m_repository->saveEvidencia(evidencia);
    // Appended without checking that grupoId and trimestre match the loaded ones, so the list can
    // hold an activity of another group until the next load.
    m_evidencias.append(evidencia);
    emit changed();
    return evidencia;
}

void EvidenciaProvider::updateEvidencia(const Evidencia& evidencia) {
    m_repository->saveEvidencia(evidencia);
    // Located with Evidencia's equality. When it is not found, the activity is still saved, but
    // the list is left unchanged and changed() is not emitted.
    const qsizetype index = m_evidencias.indexOf(evidencia);
    if (index >= 0) {
        m_evidencias[index] = evidencia;
        emit changed();
    }
}

void EvidenciaProvider::deleteEvidencia(const Evidencia& evidencia) {
    m_repository->deleteEvidencia(evidencia);
    // removeAll drops every equal entry, and changed() is emitted even when none matched.
    m_evidencias.removeAll(evidencia);
    emit changed();
}
