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
    bool isLoading() const { return _loading; }
    const std::optional<CentroTrabajo>& selectedCentro() const { return _centro; }
    const std::optional<Grupo>& selectedGrupo() const { return _grupo; }
    QDate selectedDate() const { return _selectedDate; }
    QDate currentWeekBase() const { return _currentWeekBase; }
    // Trimesters 1..3 of the calendar that applies; empty until loaded.
    const QList<DateTimeRange>& trimesterRanges() const { return _trimesterRanges; }
    QString greeting() const { return _greeting; }
    QTimer* autoSyncTimer() const { return _autoSyncTimer; }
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
    static QCoro::Task<void> _loadInitialData(QPointer<DashboardPage> self);
    static QCoro::Task<void> _autoUpload();
    static QCoro::Task<void> _launchWhatsApp(QPointer<DashboardPage> self);

    void _loadGreeting();
    void _setupAutoSync();
    void _finishFirstLoad();
    void _onDependencyChanged();
    void _syncSelections(const QList<Grupo>& grupos, const QList<CentroTrabajo>& centros);
    void _syncSelectionsWithStores();
    void _loadGroupData(const Grupo& grupo);
    void _loadTrimesterDates(const std::optional<QString>& centroId);
    void _onAlumnosChanged();
    void _onPageChanged(QWidget* page);
    void _reloadAfterReturn();
    bool _isOnTop() const;
    void _watchWindow();
    void _windowAway();
    void _setExcepcion(const QDate& day, const std::optional<QString>& motivo);
    void _open(QWidget* page);

    QList<CentroTrabajo> _centrosActivos() const;
    QList<Alumno> _alumnosDelGrupo() const;
    bool _cardLoading() const;

    void _scheduleRebuild();
    void _rebuild();
    QWidget* _buildContent();

    // State.
    QTimer* _autoSyncTimer = nullptr;
    std::optional<CentroTrabajo> _centro;
    std::optional<Grupo> _grupo;
    bool _loading = true;
    QDate _selectedDate;
    QDate _currentWeekBase;
    QList<DateTimeRange> _trimesterRanges;
    QString _greeting;

    // The selected group's students as last loaded for it: the shared
    // store may hold another group's while another screen is on top.
    QString _alumnosGrupoId;
    QList<Alumno> _alumnos;

    // Bookkeeping.
    bool _rebuildPending = false;
    bool _syncPending = false;
    bool _trimesterReloadPending = false;
    bool _covered = false;
    bool _windowIsAway = false;
    QPointer<Navigator> _navigator;
    QPointer<QWidget> _watchedWindow;

    // Widgets.
    AppBar* _appBar = nullptr;
    CircularSpinner* _syncIndicator = nullptr;
    QStackedLayout* _body = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _content = nullptr;
    QPointer<AttendanceCard> _attendanceCard;
};
