#pragma once

#include "pages/ajustes/ajustes_logic.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <chrono>
#include <functional>

class AppBar;
class BusyOverlay;
class CircularSpinner;
class ConfirmDialog;
class OutlinedDropdown;
class PaletteGrid;
class QPushButton;
class QScrollArea;
class SettingsRow;
class StorageDialog;
class Switch;
class TrimestreDatesDialog;

// The settings screen: manual upload and download, the school-year
// settings, the automatic-upload switch, the demo school, local storage,
// the profile, the Google link, the error report and the palette. It
// reaches the stores and services only; actions report in floating bars,
// and four of them end with a restart at a new start gate.
class AjustesPage : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds restartDelay{800};

    explicit AjustesPage(QWidget* parent = nullptr);
    ~AjustesPage() override;

    bool isBusy() const { return m_busy; }
    bool isGoogleLinked() const { return m_googleLinked; }
    bool isAutoSyncOn() const { return m_autoSync; }
    QString estado() const { return m_estado; }

    AppBar* appBar() const { return m_appBar; }
    BusyOverlay* overlay() const { return m_overlay; }
    CircularSpinner* syncIndicator() const { return m_syncIndicator; }
    OutlinedDropdown* estadoDropdown() const { return m_estadoDropdown; }
    Switch* autoSyncSwitch() const { return m_switch; }
    PaletteGrid* paletteGrid() const { return m_palettes; }
    SettingsRow* googleRow() const { return m_googleRow; }
    // The dialogs while open.
    ConfirmDialog* downloadDialog() const;
    TrimestreDatesDialog* datesDialog() const;
    StorageDialog* storageDialog() const;

    // The rows' actions, as a tap would start them.
    void startUpload();
    void askDownload();
    void openDatesDialog();
    void openStorageDialog();
    void startSeedDemo();
    void startRemoveDemo();
    void startLinkGoogle();
    void startErrorReport();
    void editProfile();

signals:
    // An action of this screen ended (after its bar was shown).
    void actionFinished();

private:
    void buildBody(QWidget* canvas);
    void readSettings();
    void readGoogleLink();
    void setBusy(bool busy);
    void showBar(const QString& text, const QColor& color);
    // Reloads the schools and all groups, then restarts after restartDelay
    // unless the screen has gone by then.
    void reloadAndRestart();
    void paintGoogleRow();

    void onEstadoPicked(const QString& estado);
    void onAutoSyncToggled(bool on);
    void onPalettePicked(const QString& id);

    QCoro::Task<void> upload();
    QCoro::Task<void> download();
    QCoro::Task<void> seedDemo();
    QCoro::Task<void> removeDemo();
    QCoro::Task<void> linkGoogle();
    QCoro::Task<void> errorReport();
    QCoro::Task<void> saveDates(QString centroTrabajoId, CalendarioEscolar base,
                                std::array<AjustesLogic::RangoFechas, 3> rangos);
    QCoro::Task<void> clearStorage(AjustesLogic::StorageChoice choice);
    QCoro::Task<void> wipeLocalRecord();

    bool m_busy = false;
    bool m_googleLinked = false;
    bool m_autoSync = true;
    QString m_estado = QStringLiteral("Quintana Roo");

    AppBar* m_appBar = nullptr;
    CircularSpinner* m_syncIndicator = nullptr;
    QScrollArea* m_scroll = nullptr;
    BusyOverlay* m_overlay = nullptr;
    OutlinedDropdown* m_estadoDropdown = nullptr;
    Switch* m_switch = nullptr;
    PaletteGrid* m_palettes = nullptr;
    SettingsRow* m_googleRow = nullptr;
    // The rows the busy flag disables.
    QList<QWidget*> m_busyDisabled;
    QPointer<ConfirmDialog> m_downloadDialog;
    QPointer<TrimestreDatesDialog> m_datesDialog;
    QPointer<StorageDialog> m_storageDialog;
};
