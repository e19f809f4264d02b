/*
 * Declares the team-maker page. Its state (mode, chosen number, loaded students, generated teams
 * and their names) is readable through getters, and its public actions are the same ones the
 * buttons trigger. The widget pointers are set once by the build methods and reused by every
 * refresh.
 */
#pragma once

#include "models/alumno.h"
#include "pages/herramientas/equipos_logic.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppBar;
class FlowLayout;
class ModeTile;
class NumberChip;
class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class TeamGrid;

// Splits the students of one group into random teams: by a number of teams
// or of students per team. Nothing is stored; the teams live while the
// screen is shown.
class EquiposPage : public QWidget {
    Q_OBJECT
public:
    EquiposPage(QString grupoId, QString grupoNombre, QWidget* parent = nullptr);
    ~EquiposPage() override;

    const QString& grupoId() const { return m_grupoId; }
    const QString& grupoNombre() const { return m_grupoNombre; }

    ModoEquipo mode() const { return m_mode; }
    // Empty until a chip is chosen; cleared by a mode change and by loadAlumnos.
    std::optional<int> chosenNumber() const { return m_chosen; }
    // True from a successful generateTeams until clearResults or loadAlumnos, and it selects the
    // results view.
    bool isGenerated() const { return m_generated; }
    const QList<QList<Alumno>>& teams() const { return m_teams; }
    const QStringList& teamNames() const { return m_teamNames; }
    const QList<Alumno>& alumnos() const { return m_alumnos; }
    // The fade of the results, for tests to drive to its end.
    QPropertyAnimation* fadeAnimation() const { return m_fade; }

    void loadAlumnos();
    void setMode(ModoEquipo mode);
    void choose(int number);
    void generateTeams();
    void reshuffleTeams();
    void clearResults();

private:
    QWidget* buildMessageView();
    QWidget* buildSettingsView();
    QWidget* buildResultsView();
    void refresh();
    void refreshSettings();
    void refreshResults();

    QString m_grupoId;
    QString m_grupoNombre;
    ModoEquipo m_mode = ModoEquipo::porCantidad;
    std::optional<int> m_chosen;
    QList<Alumno> m_alumnos;
    QList<QList<Alumno>> m_teams;
    QStringList m_teamNames;
    bool m_generated = false;

    AppBar* m_bar = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_messageView = nullptr;
    QWidget* m_settingsView = nullptr;
    QWidget* m_resultsView = nullptr;
    QLabel* m_messageCount = nullptr;
    QLabel* m_available = nullptr;
    ModeTile* m_modeCantidad = nullptr;
    ModeTile* m_modeParticipantes = nullptr;
    QLabel* m_question = nullptr;
    QWidget* m_chipsBox = nullptr;
    FlowLayout* m_chips = nullptr;
    // The chips in the order they were added. refreshSettings compares their numbers with
    // validTeamCounts to decide whether to rebuild them.
    QList<NumberChip*> m_chipList;
    QWidget* m_preview = nullptr;
    QLabel* m_previewText = nullptr;
    QPushButton* m_generar = nullptr;
    QLabel* m_resultsTitle = nullptr;
    QScrollArea* m_gridScroll = nullptr;
    TeamGrid* m_grid = nullptr;
    // Attached to the grid; m_fade drives its opacity.
    QGraphicsOpacityEffect* m_opacity = nullptr;
    QPropertyAnimation* m_fade = nullptr;
};
