#pragma once

#include "models/grupo.h"
#include "repositories/grupo_repository.h"

#include <QList>
#include <QObject>

#include <memory>

// The groups of the school last loaded, or every group after
// loadAllGrupos(). Synchronous, with the notifications and failure rules
// of CentroTrabajoProvider (but no load of its own at construction).
class GrupoProvider : public QObject {
    Q_OBJECT
public:
    // Without a repository the store makes a LocalGrupoRepository.
    explicit GrupoProvider(std::unique_ptr<GrupoRepository> repository = nullptr, QObject* parent = nullptr);
    ~GrupoProvider() override;

    const QList<Grupo>& grupos() const { return m_grupos; }
    bool isLoading() const { return m_isLoading; }

    void loadGrupos(const QString& centroTrabajoId);
    // Returns the list it put into grupos().
    QList<Grupo> loadAllGrupos();
    // Each reloads the groups of the group's school.
    void addGrupo(const Grupo& grupo);
    void updateGrupo(const Grupo& grupo);
    void deleteGrupo(const Grupo& grupo);
    // Empties grupos() (and notifies) only when the loaded groups are that
    // school's; isLoading() is not touched.
    void deleteGruposPorEscuela(const QString& centroTrabajoId);

signals:
    void changed();

private:
    std::unique_ptr<GrupoRepository> m_repository;
    QList<Grupo> m_grupos;
    bool m_isLoading = false;
};
