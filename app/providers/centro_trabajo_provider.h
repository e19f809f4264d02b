#pragma once

#include "models/centro_trabajo.h"
#include "repositories/centro_trabajo_repository.h"

#include <QList>
#include <QObject>

#include <memory>

// The schools that are not deleted.
//
// Like every data store, its operations are synchronous (the repositories
// answer from the preference client's in-memory copy and a change is on
// disk when it returns). A load emits changed() when it starts (old list
// still in place, isLoading() true) and again when the new list is in place
// (isLoading() false). A repository failure is thrown to the caller; a load
// that fails leaves isLoading() true and sends no second notification, and
// an add, update or delete that fails is followed by no reload.
//
// The store starts loading by itself on the next turn of the event loop
// after its construction, so an observer that connects right after
// creating it hears both notifications. A failure of that first load is
// logged, never thrown into the event loop.
class CentroTrabajoProvider : public QObject {
    Q_OBJECT
public:
    // Without a repository the store makes a LocalCentroTrabajoRepository.
    explicit CentroTrabajoProvider(std::unique_ptr<CentroTrabajoRepository> repository = nullptr,
                                   QObject* parent = nullptr);
    ~CentroTrabajoProvider() override;

    const QList<CentroTrabajo>& centros() const { return m_centros; }
    bool isLoading() const { return m_isLoading; }

    void loadCentros();
    void addCentro(const CentroTrabajo& centro);
    void updateCentro(const CentroTrabajo& centro);
    void deleteCentro(const QString& id);

signals:
    void changed();

private:
    void firstLoad();

    std::unique_ptr<CentroTrabajoRepository> m_repository;
    QList<CentroTrabajo> m_centros;
    bool m_isLoading = false;
};
