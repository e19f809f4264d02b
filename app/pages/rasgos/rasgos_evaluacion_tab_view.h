#pragma once

#include "models/rasgo_evaluacion.h"

#include <QDialog>
#include <QString>
#include <QWidget>

class ConfirmDialog;
class OutlinedTextField;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

// The add and edit dialog of a trait: "Nombre del Rasgo" and "Porcentaje
// (%)" with a help line; the checks run when the confirming button is
// pressed. The opener does the write and closes it (accept()) when the
// write succeeded.
class RasgoDialog : public QDialog {
    Q_OBJECT
public:
    RasgoDialog(const QString& title, const QString& confirmText, const QString& nombre, const QString& porcentaje,
                const QString& help, QWidget* parent);

    OutlinedTextField* nombreField() const { return m_nombre; }
    OutlinedTextField* porcentajeField() const { return m_porcentaje; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* helpLabel() const { return m_help; }
    // Runs the checks; emits submitted(name as typed, weight) when both pass.
    void submit();

signals:
    void submitted(const QString& nombre, int porcentaje);

private:
    OutlinedTextField* m_nombre;
    OutlinedTextField* m_porcentaje;
    QLabel* m_help;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

// The evaluation traits of one group, one card per formative field, with
// the check that each field's weights add up to exactly 100. Embedded in
// the group panel. It shows and sums only its own group's traits, and its
// spinner follows its own load, not the shared store's flag.
class RasgosEvaluacionTabView : public QWidget {
    Q_OBJECT
public:
    explicit RasgosEvaluacionTabView(QString grupoId, QWidget* parent = nullptr);

    const QString& grupoId() const { return m_grupoId; }
    bool isLoading() const { return m_loading; }
    bool loadFailed() const { return m_loadFailed; }
    // The card of a field (object name "campoCard"), if shown.
    QWidget* campoCard(const QString& campo) const;

    RasgoDialog* showAddDialog(const QString& campo);
    RasgoDialog* showEditDialog(const RasgoEvaluacion& rasgo);
    ConfirmDialog* confirmDelete(const RasgoEvaluacion& rasgo);

private:
    void loadRasgos();
    void rebuild();
    QWidget* buildCampoSection(const QString& campo);

    QString m_grupoId;
    bool m_loading = true;
    bool m_loadFailed = false;
    QStackedLayout* m_stack;
    QWidget* m_list;
    QVBoxLayout* m_cards;
    QList<QWidget*> m_sections;
};
