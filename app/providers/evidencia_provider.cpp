#include "providers/evidencia_provider.h"

#include "repositories/local_evidencia_repository.h"
#include "services/platform.h"

EvidenciaProvider::EvidenciaProvider(std::unique_ptr<EvidenciaRepository> repository, QObject* parent)
    : QObject(parent)
    , _repository(repository ? std::move(repository) : std::make_unique<LocalEvidenciaRepository>()) {}

EvidenciaProvider::~EvidenciaProvider() = default;

void EvidenciaProvider::loadEvidencias(const QString& grupoId, int trimestre) {
    _isLoading = true;
    emit changed();
    _evidencias = _repository->getEvidenciasPorGrupoTrimestre(grupoId, trimestre);
    _isLoading = false;
    emit changed();
}

Evidencia EvidenciaProvider::addEvidencia(const QDateTime& fecha, const QString& grupoId,
                                          const QString& nombre, const QString& rasgoId, int trimestre) {
    const Evidencia evidencia(Platform::random().uuid(), rasgoId, grupoId, trimestre, nombre, std::nullopt,
                              fecha);
    _repository->saveEvidencia(evidencia);
    _evidencias.append(evidencia);
    emit changed();
    return evidencia;
}

void EvidenciaProvider::updateEvidencia(const Evidencia& evidencia) {
    _repository->saveEvidencia(evidencia);
    const qsizetype index = _evidencias.indexOf(evidencia);
    if (index >= 0) {
        _evidencias[index] = evidencia;
        emit changed();
    }
}

void EvidenciaProvider::deleteEvidencia(const Evidencia& evidencia) {
    _repository->deleteEvidencia(evidencia);
    _evidencias.removeAll(evidencia);
    emit changed();
}
