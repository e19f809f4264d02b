// The one place that knows every screen: each navigation verb builds its
// screen here, so screens include only pages/routes.h to reach each other.

#include "pages/routes.h"

#include "pages/account/editar_perfil_page.h"
#include "pages/account/login_page.h"
#include "pages/account/perfil_setup_page.h"
#include "pages/account/update_password_page.h"
#include "pages/ajustes/ajustes_page.h"
#include "pages/asistencia_mensual/asistencia_completa_page.h"
#include "pages/centros/centros_trabajo_page.h"
#include "pages/dashboard/dashboard_page.h"
#include "pages/exportacion/export_registro_modal.h"
#include "pages/gate/auth_gate.h"
#include "pages/gate/gate_waiting_page.h"
#include "pages/herramientas/cara_cruz_page.h"
#include "pages/herramientas/equipos_page.h"
#include "pages/herramientas/ruleta_page.h"
#include "pages/trimestre/trimestre_page.h"
#include "pages/videoteca/videoteca_nem_page.h"
#include "services/sign_out_service.h"
#include "utils/detached.h"
#include "widgets/app_drawer.h"
#include "widgets/navigator.h"
#include "widgets/unsent_changes_dialog.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace {

// Pushes `page` onto `from`'s navigator, or drops it when there is none.
void push(QWidget* from, QWidget* page) {
    // Deleting here keeps the new page from leaking, since each verb below builds it without a
    // parent and keeps no pointer to it.
    Navigator* navigator = from ? Navigator::of(from) : nullptr;
    if (!navigator) {
        delete page;
        return;
    }
    navigator->push(page);
}

// Maps a drawer entry to its navigation verb, acting from the page that opened the drawer rather
// than from the drawer itself.
void carryOut(QWidget* page, AppDrawer::Entry entry) {
    switch (entry) {
    case AppDrawer::Entry::inicio:
        Routes::backToDashboard(page);
        break;
    case AppDrawer::Entry::videoteca:
        Routes::openVideoteca(page);
        break;
    case AppDrawer::Entry::escuelas:
        Routes::openCentrosTrabajo(page);
        break;
    case AppDrawer::Entry::ajustes:
        Routes::openAjustes(page);
        break;
    case AppDrawer::Entry::cerrarSesion:
        // The drawer is gone once it has closed; the sign-out belongs to the page.
        startDetached(
            [](QPointer<QWidget> holder) -> QCoro::Task<void> {
                // The QPointer is null when the page was destroyed before the coroutine began, and
                // then no sign-out starts.
                if (holder)
                    co_await Routes::signOut(holder);
            }(page),
            "Signing out");
        break;
    }
}

} // namespace

namespace Routes {

void openCentrosTrabajo(QWidget* from) {
    push(from, new CentrosTrabajoPage);
}

void openAsistenciaCompleta(QWidget* from, const QString& grupoId, const QString& grupoNombre) {
    push(from, new AsistenciaCompletaPage(grupoId, grupoNombre));
}

void openTrimestre(QWidget* from, const QString& grupoId, const QString& grupoNombre, int trimestre) {
    push(from, new TrimestrePage(grupoId, grupoNombre, trimestre));
}

void openVideoteca(QWidget* from) {
    push(from, new VideotecaNemPage);
}

void openCaraCruz(QWidget* from) {
    push(from, new CaraCruzPage);
}

void openEquipos(QWidget* from, const QString& grupoId, const QString& grupoNombre) {
    push(from, new EquiposPage(grupoId, grupoNombre));
}

void openRuleta(QWidget* from, const QString& grupoId, const QString& grupoNombre) {
    push(from, new RuletaPage(grupoId, grupoNombre));
}

void openAjustes(QWidget* from) {
    push(from, new AjustesPage);
}

void openEditarPerfil(QWidget* from, std::function<void(bool saved)> onClosed) {
    // Unlike push, a missing navigator means no page is built, and onClosed is never called.
    Navigator* navigator = from ? Navigator::of(from) : nullptr;
    if (!navigator)
        return;
    // The page's result is read as a bool, so an empty or non-bool QVariant reports false, that
    // is, not saved.
    navigator->push(new EditarPerfilPage, from, [onClosed](const QVariant& result) {
        if (onClosed)
            onClosed(result.toBool());
    });
}

void backToDashboard(QWidget* from) {
    // Pops to the bottom page of the stack; with no navigator it does nothing.
    if (Navigator* navigator = from ? Navigator::of(from) : nullptr)
        navigator->popToFirst();
}

QDialog* openExportRegistro(QWidget* from, const QString& grupoId, const QString& grupoNombre, int trimestre) {
    if (!from)
        return nullptr;
    // The dialog's parent is the top-level window, not `from`, so destroying the page does not
    // take the dialog with it; open() shows it window-modal and returns at once.
    auto* dialog = new ExportRegistroModal(grupoId, grupoNombre, trimestre, from->window());
    dialog->open();
    // The caller gets the pointer, but the window owns the dialog.
    return dialog;
}

QWidget* openDrawer(QWidget* from) {
    // Passing carryOut as the drawer's action sends every entry through the switch above.
    return openAppDrawer(from, &carryOut);
}

void restartAtGate(QWidget* from, std::chrono::milliseconds delay) {
    Navigator* navigator = from ? Navigator::of(from) : nullptr;
    if (!navigator)
        return;
    // The guard lets the delayed replace see that the navigator has been destroyed in the
    // meantime.
    QPointer<Navigator> guard(navigator);
    auto replace = [guard] {
        if (guard)
            guard->replaceAll(makeGate(), Navigator::Transition::Fade);
    };
    // A zero or negative delay replaces the stack at once. Otherwise the timer's context is the
    // navigator, so the timer does not fire once the navigator is gone.
    if (delay.count() <= 0)
        replace();
    else
        QTimer::singleShot(delay, guard.data(), replace);
}

QCoro::Task<bool> signOut(QWidget* from) {
    // The page may be destroyed while the sign-out is awaited; the guard then turns null, and both
    // the confirmation and the restart see that.
    QPointer<QWidget> guard(from);
    // Built outside the co_await expression: GCC 12 destroys a temporary
    // with a destructor there twice.
    SignOutService::ConfirmDiscard confirm = [guard]() { return askDiscardUnsentChanges(guard.data()); };
    QCoro::Task<bool> task = SignOutService::signOutSafely(QPointer<QObject>(from), std::move(confirm));
    const bool signedOut = co_await std::move(task);
    // The app returns to the gate only after a completed sign-out with the page still alive, using
    // restartAtGate's default delay.
    if (signedOut && guard)
        restartAtGate(guard);
    co_return signedOut;
}

QWidget* makeSignInScreen() {
    return new LoginPage;
}

QWidget* makeNewPasswordScreen(std::function<void()> onDone) {
    return new UpdatePasswordPage(std::move(onDone));
}

QWidget* makeWaitingScreen() {
    return new GateWaitingPage;
}

QWidget* makeProfileSetupScreen() {
    return new PerfilSetupPage;
}

QWidget* makeDashboardScreen() {
    return new DashboardPage;
}

// Each call builds a fresh gate; restartAtGate puts it in place of the whole stack.
QWidget* makeGate() {
    return new AuthGate;
}

} // namespace Routes
