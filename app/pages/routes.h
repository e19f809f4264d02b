#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

class QDialog;
class QWidget;

// The app's navigation verbs. A screen opens another screen, a dialog of
// another screen or a restart only through these, so no screen includes
// another's header; main/routes.cpp is the one file that knows them all.
// `from` is the widget that asks (any widget of the window). A verb whose
// window has no navigator does nothing.
namespace Routes {

// Pushed screens.
void openCentrosTrabajo(QWidget* from);
void openAsistenciaCompleta(QWidget* from, const QString& grupoId, const QString& grupoNombre);
void openTrimestre(QWidget* from, const QString& grupoId, const QString& grupoNombre, int trimestre);
void openVideoteca(QWidget* from);
void openCaraCruz(QWidget* from);
void openEquipos(QWidget* from, const QString& grupoId, const QString& grupoNombre);
void openRuleta(QWidget* from, const QString& grupoId, const QString& grupoNombre);
void openAjustes(QWidget* from);
// The profile edit; `onClosed` gets true when it closed after a save (only
// while `from` still exists).
void openEditarPerfil(QWidget* from, std::function<void(bool saved)> onClosed = {});
// Back to the first screen (the dashboard under the gate).
void backToDashboard(QWidget* from);

// The export dialog over `from`'s window, opened with open(); returns it.
QDialog* openExportRegistro(QWidget* from, const QString& grupoId, const QString& grupoNombre, int trimestre);

// The navigation drawer over `from` (the screen that places it); its
// entries navigate through the verbs above.
QWidget* openDrawer(QWidget* from);

// Replaces the whole screen stack of `from`'s window with a new start gate,
// after `delay` (0: at once), fading. The root and its stores stay.
void restartAtGate(QWidget* from, std::chrono::milliseconds delay = std::chrono::milliseconds(0));

// Signs the teacher out from `from`'s window (asking before unsent changes
// are discarded) and restarts at the gate. Returns false when the teacher
// chose to stay or `from` went away before the record was wiped.
QCoro::Task<bool> signOut(QWidget* from);

// The screens the start gate shows, made for it.
QWidget* makeSignInScreen();
QWidget* makeNewPasswordScreen(std::function<void()> onDone);
QWidget* makeWaitingScreen();
QWidget* makeProfileSetupScreen();
QWidget* makeDashboardScreen();
// A new start gate (the first screen of every start and restart).
QWidget* makeGate();

} // namespace Routes
