#pragma once

#include "models/centro_trabajo.h"
#include "models/grupo.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppBar;
class EscuelaDetallePage;
class GrupoDetallePage;
class QDialog;
class QLabel;
class QStackedLayout;
class QVBoxLayout;

// "Administración": the teacher's schools on the left and, on the right, a
// prompt, the chosen school or a chosen group of it. The school list is the
// school store's, which loads itself when it is made.
class CentrosTrabajoPage : public QWidget {
    Q_OBJECT
public:
    explicit CentrosTrabajoPage(QWidget* parent = nullptr);

    const std::optional<CentroTrabajo>& selectedCentro() const { return m_selectedCentro; }
    const std::optional<Grupo>& selectedGrupo() const { return m_selectedGrupo; }
    // The right panel on screen: the prompt, an EscuelaDetallePage or a
    // GrupoDetallePage.
    QWidget* rightPanel() const { return m_right; }
    EscuelaDetallePage* escuelaPanel() const;
    GrupoDetallePage* grupoPanel() const;
    // The school rows shown, in order.
    QList<QWidget*> centroRows() const { return m_rows; }
    AppBar* appBar() const { return m_bar; }

    void selectCentro(const CentroTrabajo& centro);
    void selectGrupo(const Grupo& grupo);
    void backToGrupos();
    QDialog* openAddCentro();

private:
    void rebuildList();
    void showRightPanel();
    QWidget* centroRow(const CentroTrabajo& centro);

    std::optional<CentroTrabajo> m_selectedCentro;
    std::optional<Grupo> m_selectedGrupo;
    AppBar* m_bar;
    QStackedLayout* m_listStack;
    QWidget* m_listHolder;
    QVBoxLayout* m_listLayout;
    QList<QWidget*> m_rows;
    QList<QWidget*> m_dividers;
    QVBoxLayout* m_rightLayout;
    QPointer<QWidget> m_right;
};
