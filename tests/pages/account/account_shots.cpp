// Renders the account screens offscreen in their main states, without a
// cloud, so their look can be checked by eye:
//   QT_QPA_PLATFORM=offscreen account_shots [folder]
// The pictures land in the folder given, else /tmp/account-shots.

#include "fixtures/ui_fixture.h"

#include "pages/account/editar_perfil_page.h"
#include "pages/account/login_page.h"
#include "pages/account/perfil_form.h"
#include "pages/account/perfil_setup_page.h"
#include "pages/account/update_password_page.h"
#include "providers/app_theme_data.h"
#include "services/preferences_service.h"
#include "widgets/app_look.h"
#include "widgets/app_theme.h"
#include "widgets/busy_button.h"
#include "widgets/outlined_text_field.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <functional>

namespace {

// Output folder, set in main before the first render; save reads it for every picture.
QString g_folder;

// Runs a local event loop for ms milliseconds, so timers, animations and queued events go on while
// the caller waits.
void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void save(UiFixture& ui, const QString& name) {
    // Each picture waits a full second, which covers the entrance and the blend that the existing
    // note names.
    wait(1000); // the card's entrance and the choices' blend are over
    ui.window.grab().save(QDir(g_folder).filePath(name + QStringLiteral(".png")));
}

// One fresh window per state, `setUp` putting the screen into it.
void render(const QString& name, const std::function<void(UiFixture&)>& setUp, QSize size = QSize(1100, 850)) {
    // The fixture lives only for this call, so each state is drawn in its own window and navigator
    // and torn down after its picture.
    UiFixture ui(size);
    setUp(ui);
    save(ui, name);
}

// Fills every setup field with valid values and chooses a gender, which gives the filled picture.
void fillSetup(PerfilSetupPage* page) {
    page->nombresField()->setText(QStringLiteral("Ana María"));
    page->paternoField()->setText(QStringLiteral("López"));
    page->maternoField()->setText(QStringLiteral("Pérez"));
    page->telefonoField()->setText(QStringLiteral("5512345678"));
    page->setFechaNacimiento(QDate(1985, 3, 7));
    page->form()->chooseGenero(PerfilForm::generoMasculino, false);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Test mode points QStandardPaths at test locations, so the cached profile saved below stays
    // out of the real settings.
    QStandardPaths::setTestModeEnabled(true);
    AppLook::initialize();
    // The first theme is applied before any page is built, so all pictures share one look.
    AppTheme::instance()->apply(appThemes().front(), false);
    // argv[1] is decoded with the local 8-bit encoding; without it the default is account-shots
    // under the temp folder.
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::temp().filePath(QStringLiteral("account-shots"));
    // mkpath creates any missing parent folders and succeeds if the folder already exists.
    QDir().mkpath(g_folder);

    render(QStringLiteral("login-signin"), [](UiFixture& ui) { ui.navigator->push(new LoginPage); });
    render(QStringLiteral("login-signup"), [](UiFixture& ui) {
        auto* page = new LoginPage;
        ui.navigator->push(page);
        // Sign-up is reached by clicking the page's own switch button, found by object name, just
        // as a user would reach it.
        page->findChild<QPushButton*>(QStringLiteral("modeSwitch"))->click();
    });
    render(QStringLiteral("login-reset-800"), [](UiFixture& ui) {
        auto* page = new LoginPage;
        ui.navigator->push(page);
        page->findChild<QPushButton*>(QStringLiteral("forgotLink"))->click();
    }, QSize(800, 600));
    render(QStringLiteral("new-password"), [](UiFixture& ui) { ui.navigator->push(new UpdatePasswordPage({})); });

    render(QStringLiteral("perfil-setup-empty"), [](UiFixture& ui) { ui.navigator->push(new PerfilSetupPage); });
    render(QStringLiteral("perfil-setup-invalid"), [](UiFixture& ui) {
        auto* page = new PerfilSetupPage;
        ui.navigator->push(page);
        // Five digits, together with validate, put the form into its error state for the picture.
        page->telefonoField()->setText(QStringLiteral("55123"));
        page->form()->validate();
    });
    render(QStringLiteral("perfil-setup-filled"), [](UiFixture& ui) {
        auto* page = new PerfilSetupPage;
        ui.navigator->push(page);
        fillSetup(page);
    });

    // No client: the edit shows the cached profile and stays there.
    render(QStringLiteral("editar-perfil-cached"), [](UiFixture& ui) {
        PreferencesService::saveMaestroProfile({QStringLiteral("Ana María"), QStringLiteral("López"),
                                                QStringLiteral("femenino"), QStringLiteral("Pérez"),
                                                QStringLiteral("5512345678"), QStringLiteral("1985-03-07")});
        // A plain widget goes first, so the edit page is pushed over another page instead of being
        // the root.
        ui.navigator->push(new QWidget);
        ui.navigator->push(new EditarPerfilPage);
    });
    render(QStringLiteral("editar-perfil-no-cache-invalid"), [](UiFixture& ui) {
        ui.navigator->push(new QWidget);
        auto* page = new EditarPerfilPage;
        ui.navigator->push(page);
        // 100 ms lets the events queued by the new page run before validate, so the errors are
        // drawn over the page's settled state.
        wait(100);
        page->form()->validate();
    });
    // Returns without app.exec(); every render has already run its own local loops.
    return 0;
}
