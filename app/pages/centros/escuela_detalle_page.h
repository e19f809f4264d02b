#pragma once

#include "models/centro_trabajo.h"
#include "models/grupo.h"
#include "widgets/eliding_label.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QStackedLayout;
class QVBoxLayout;
class QPushButton;
class ConfirmDialog;

// The right panel for one school: its name, "Ajustes" and "Dar de baja",
// and the cards of its groups. It follows the school store by the school's
// id, so a second "Ajustes" starts from what the first one saved, and it
// lists only its own school's groups whatever scope the group store holds.
class EscuelaDetallePage : public QWidget {
    Q_OBJECT
public:
    explicit EscuelaDetallePage(CentroTrabajo centro, QWidget* parent = nullptr);

    const CentroTrabajo& centro() const { return m_centro; }
    ElidingLabel* titleLabel() const { return m_title; }
    // The group cards shown, in order.
    QList<QWidget*> grupoCards() const;

    // The dialogs the buttons open (returned for tests).
    QDialog* openAjustes();
    QDialog* openAddGrupo();
    QDialog* openEditGrupo(const Grupo& grupo);
    ConfirmDialog* confirmDeleteCentro();
    ConfirmDialog* confirmDeleteGrupo(const Grupo& grupo);

signals:
    void grupoSelected(const Grupo& grupo);
    void centroEliminado();

private:
    void loadGrupos();
    void followCentro();
    void rebuild();
    void deleteGrupo(const Grupo& grupo);
    void deleteCentro();
    QWidget* grupoCard(const Grupo& grupo);

    CentroTrabajo m_centro;
    ElidingLabel* m_title;
    QStackedLayout* m_stack;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    QList<QWidget*> m_cards;
};
