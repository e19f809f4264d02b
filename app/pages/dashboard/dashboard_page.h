#pragma once

#include "models/alumno.h"
#include "models/calendario_escolar.h"
#include "models/centro_trabajo.h"
#include "models/grupo.h"
#include "pages/dashboard/dashboard_body.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppBar;
class AutoUploadService;
class CircularSpinner;
class FirstLoadService;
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
// It holds the selection and the days shown, reads the shared stores and
// owns none of them, and sets on its body only the panels whose data
// changed. While another screen is on top it keeps its selection, whatever
// that screen loads into the stores; once it is on top again it reloads
// what it shows.
//
// It owns the first load of the local record (FirstLoadService) and the
// automatic upload (AutoUploadService), which end with it; it tells the
// upload when the application is paused or hidden, or its window
// minimised or hidden.
class DashboardPage : public QWidget {
    Q_OBJECT
public:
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
    AutoUploadService* autoUpload() const { return m_autoUpload; }
    QTimer* autoSyncTimer() const;
    DashboardBody* body() const { return m_body; }
    // The card as it stands now (none while no group is selected).
    AttendanceCard* attendanceCard() const;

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

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The body's panels, each fed by its own data.
    enum Panel { headerPanel = 0x1, attendancePanel = 0x2, trimesterPanel = 0x4, allPanels = 0x7 };

    static QCoro::Task<void> runFirstLoad(QPointer<DashboardPage> self);
    static QCoro::Task<void> launchWhatsApp(QPointer<DashboardPage> self);

    void loadGreeting();
    void connectBody();
    void finishFirstLoad();
    void onDependencyChanged(int panels);
    void syncSelections(const QList<Grupo>& grupos, const QList<CentroTrabajo>& centros);
    void syncSelectionsWithStores();
    void loadGroupData(const Grupo& grupo);
    void loadTrimesterDates(const std::optional<QString>& centroId);
    void onAlumnosChanged();
    void onPageChanged(QWidget* page);
    void reloadAfterReturn();
    bool isOnTop() const;
    void watchWindow();
    void setExcepcion(const QDate& day, const std::optional<QString>& motivo);
    void openTool(ToolsPanel::Tool tool);

    QList<CentroTrabajo> centrosActivos() const;
    QList<Alumno> alumnosDelGrupo() const;
    bool cardLoading() const;

    DashboardHeaderState headerState() const;
    std::optional<AttendancePanelState> attendanceState() const;
    TrimesterPanelState trimesterState() const;
    void scheduleUpdate(int panels);
    void updateBody();

    // State.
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

    // Background work that ends with the screen.
    AutoUploadService* m_autoUpload = nullptr;
    FirstLoadService* m_firstLoad = nullptr;

    // Bookkeeping.
    int m_pendingPanels = 0;
    bool m_updatePending = false;
    bool m_syncPending = false;
    bool m_trimesterReloadPending = false;
    bool m_covered = false;
    QPointer<Navigator> m_navigator;
    QPointer<QWidget> m_watchedWindow;

    // Widgets.
    AppBar* m_appBar = nullptr;
    CircularSpinner* m_syncIndicator = nullptr;
    QStackedLayout* m_stack = nullptr;
    QScrollArea* m_scroll = nullptr;
    DashboardBody* m_body = nullptr;
};
