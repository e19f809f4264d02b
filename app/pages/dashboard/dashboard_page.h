#pragma once

#include "models/alumno.h"
#include "models/calendario_escolar.h"
#include "models/centro_trabajo.h"
#include "models/grupo.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppBar;
class AttendanceCard;
class CircularSpinner;
class QScrollArea;
class QStackedLayout;
class QTimer;
class QuickRollCallDialog;
class SuspendDialog;
class Navigator;

// The home screen once a teacher is signed in: picks the school and group,
// greets, offers the support chat, shows the week's attendance of the
// group, the trimester under way, the classroom tools and the three
// trimesters, and opens the other screens from there.
//
// In the background it runs the first load of the local record (restoring
// the cloud copy, or seeding the demo school, when the record is empty) and
// asks for the automatic upload every ten minutes and whenever the app is
// paused or hidden, or its window minimised or hidden.
//
// It reads the shared stores and owns none of them. While another screen
// is on top it keeps its selection, whatever that screen loads into the
// stores; once it is on top again it reloads what it shows.
class DashboardPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int autoSyncIntervalMs = 600 * 1000;

    enum class Lifecycle { resumed, inactive, hidden, paused };

    explicit DashboardPage(QWidget* parent = nullptr);
    ~DashboardPage() override;

    // True until the first load has finished.
    bool isLoading() const { return m_loading; }
    const std::optional<CentroTrabajo>& selectedCentro() const { return m_centro; }
    const std::optional<Grupo>& selectedGrupo() const { return m_grupo; }
    QDate selectedDate() const { return m_selectedDate; }
    QDate currentWeekBase() const { return m_currentWeekBase; }
    // Trimesters 1..3 of the calendar that applies; empty until loaded.
    const QList<DateTimeRange>& trimesterRanges() const { return m_trimesterRanges; }
    QString greeting() const { return m_greeting; }
    QTimer* autoSyncTimer() const { return m_autoSyncTimer; }
    // The card as it stands now (none while no group is selected).
    AttendanceCard* attendanceCard() const;

    // The application's lifecycle as the dashboard follows it: paused and
    // hidden ask for the automatic upload, when the setting is on.
    void onLifecycleChanged(Lifecycle state);

    // The selectors' handlers.
    void onEscuelaSelected(const std::optional<CentroTrabajo>& centro);
    void onGrupoSelected(const std::optional<Grupo>& grupo);

    // The attendance card's actions.
    void selectDay(const QDate& day);
    void moveWeek(int weeks);
    QuickRollCallDialog* showTomarAsistenciaModal();
    SuspendDialog* showSuspenderClaseModal();
    void reanudarClases();

signals:
    void firstLoadFinished();
    // The body was built anew from the current state.
    void rebuilt();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QCoro::Task<void> loadInitialData(QPointer<DashboardPage> self);
    static QCoro::Task<void> autoUpload();
    static QCoro::Task<void> launchWhatsApp(QPointer<DashboardPage> self);

    void loadGreeting();
    void setupAutoSync();
    void finishFirstLoad();
    void onDependencyChanged();
    void syncSelections(const QList<Grupo>& grupos, const QList<CentroTrabajo>& centros);
    void syncSelectionsWithStores();
    void loadGroupData(const Grupo& grupo);
    void loadTrimesterDates(const std::optional<QString>& centroId);
    void onAlumnosChanged();
    void onPageChanged(QWidget* page);
    void reloadAfterReturn();
    bool isOnTop() const;
    void watchWindow();
    void windowAway();
    void setExcepcion(const QDate& day, const std::optional<QString>& motivo);

    QList<CentroTrabajo> centrosActivos() const;
    QList<Alumno> alumnosDelGrupo() const;
    bool cardLoading() const;

    void scheduleRebuild();
    void rebuild();
    QWidget* buildContent();

    // State.
    QTimer* m_autoSyncTimer = nullptr;
    std::optional<CentroTrabajo> m_centro;
    std::optional<Grupo> m_grupo;
    bool m_loading = true;
    QDate m_selectedDate;
    QDate m_currentWeekBase;
    QList<DateTimeRange> m_trimesterRanges;
    QString m_greeting;

    // The selected group's students as last loaded for it: the shared
    // store may hold another group's while another screen is on top.
    QString m_alumnosGrupoId;
    QList<Alumno> m_alumnos;

    // Bookkeeping.
    bool m_rebuildPending = false;
    bool m_syncPending = false;
    bool m_trimesterReloadPending = false;
    bool m_covered = false;
    bool m_windowIsAway = false;
    QPointer<Navigator> m_navigator;
    QPointer<QWidget> m_watchedWindow;

    // Widgets.
    AppBar* m_appBar = nullptr;
    CircularSpinner* m_syncIndicator = nullptr;
    QStackedLayout* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QPointer<AttendanceCard> m_attendanceCard;
};
