/*
 * Declares the roulette page. It holds the group's participants, the students taken off, the
 * winner's name and the wheel's resting angle, along with the widgets that show them. The public
 * actions change this state and then redraw everything. The accessors let callers read the state
 * and drive the spin animation.
 */
#pragma once

#include "models/alumno.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class AppBar;
class Pill;
class QLabel;
class QPushButton;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;
class WheelView;
class WinnerBanner;

// Picks a student of one group with a spinning wheel. Students can be taken
// off the wheel and brought back; nothing is stored.
class RuletaPage : public QWidget {
    Q_OBJECT
public:
    RuletaPage(QString grupoId, QString grupoNombre, QWidget* parent = nullptr);
    ~RuletaPage() override;

    const QString& grupoId() const { return m_grupoId; }
    const QString& grupoNombre() const { return m_grupoNombre; }

    const QList<Alumno>& participants() const { return m_participants; }
    const QList<Alumno>& excluded() const { return m_excluded; }
    const std::optional<QString>& winnerName() const { return m_winner; }
    double baseAngle() const { return m_baseAngle; }
    bool isSpinning() const { return m_spinning; }
    // The spin in progress, for tests to drive to its end.
    QVariantAnimation* spinAnimation() const { return m_spin; }
    WheelView* wheel() const { return m_wheel; }
    WinnerBanner* banner() const { return m_banner; }

    void loadAlumnos();
    void spin();
    void removeWinner();
    void excludeAt(int row);
    void restoreAlumno(const Alumno& alumno);
    void resetAll();

private:
    void endSpin();
    void refresh();
    void refreshBanner();
    void rebuildParticipants();
    void rebuildExcluded();
    QWidget* buildWheelSection();
    QWidget* buildSidebar();

    QString m_grupoId;
    QString m_grupoNombre;
    // The order of the wheel's segments: participant i is segment i and sidebar row i.
    QList<Alumno> m_participants;
    // Kept in the order students were taken off.
    QList<Alumno> m_excluded;
    // A full name rather than an index. It is cleared when a spin starts and by most list changes.
    std::optional<QString> m_winner;
    // In radians. It lies in [0, 2π) after a spin and goes back to 0 whenever the participant list
    // changes.
    double m_baseAngle = 0;
    // The rotation the running spin adds, drawn by RuletaLogic::drawSpinTarget.
    double m_target = 0;
    bool m_spinning = false;

    AppBar* m_bar = nullptr;
    QPushButton* m_reiniciar = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_content = nullptr;
    WinnerBanner* m_banner = nullptr;
    WheelView* m_wheel = nullptr;
    QPushButton* m_girar = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_count = nullptr;
    Pill* m_quitar = nullptr;
    QWidget* m_list = nullptr;
    // Its last item is always the stretch that keeps rows at the top.
    QVBoxLayout* m_listRows = nullptr;
    QWidget* m_excludedBand = nullptr;
    QLabel* m_excludedTitle = nullptr;
    QScrollArea* m_excludedScroll = nullptr;
    QWidget* m_excludedList = nullptr;
    QVBoxLayout* m_excludedRows = nullptr;
    QVariantAnimation* m_spin = nullptr;
};
