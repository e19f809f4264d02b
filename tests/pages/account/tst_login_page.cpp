/*
 * Tests the login page's three modes and its requests against the local cloud fixture. Each test
 * opens a fresh LoginPage through openLogin and reaches a mode with enterMode, which clicks the
 * page's own links found by object name. The tests then type, click and press Enter as a user
 * would, and check labels, visibility, the snackbar's text and color, the page's loading and busy
 * states and the recorded auth requests. Data-driven tests carry the mode as an int column and
 * cast it back to LoginPage::Mode. The last tests cover an answer that arrives after the page is
 * deleted, the card's shadow edges and the screenshots.
 */
#include "fixtures/waits.h"
#include "fixtures/account_test_support.h"

#include "pages/account/login_page.h"
#include "widgets/busy_button.h"
#include "widgets/card.h"
#include "widgets/material_colors.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

// A missing label turns into a "<missing name>" text, so the comparison fails with the object's
// name instead of dereferencing null.
QString labelText(QWidget* page, const char* name) {
    auto* label = page->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

QPushButton* button(QWidget* page, const char* name) {
    return page->findChild<QPushButton*>(QString::fromLatin1(name));
}

LoginPage* openLogin(AccountFixture& f) {
    auto* page = new LoginPage;
    f.ui.navigator->push(page);
    return page;
}

// Sign-in needs no click because the page opens in that mode, as the sign-in row of modes shows.
// Reset is reached through the forgot link from sign-in.
void enterMode(LoginPage* page, LoginPage::Mode mode) {
    if (mode == LoginPage::Mode::signUp)
        click(button(page, "modeSwitch"));
    else if (mode == LoginPage::Mode::reset)
        click(button(page, "forgotLink"));
}

// Snackbar colors for errors and for successes, compared through near.
const QColor kRed(MaterialColors::red);
const QColor kGreen(MaterialColors::green);

} // namespace

class TestLoginPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installAccountLook(); }

    void modes_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("password");
        QTest::addColumn<bool>("forgot");
        QTest::addColumn<bool>("google");
        // The google column also drives the divider's visibility check below, so the two always
        // appear and hide together.
        QTest::newRow("sign-in") << int(LoginPage::Mode::signIn) << "Iniciar Sesión"
                                 << "Ingresa tus credenciales para continuar"
                                 << "Entrar al Dashboard"
                                 << "¿No tienes una cuenta?"
                                 << "Regístrate aquí" << true << true << true;
        QTest::newRow("sign-up") << int(LoginPage::Mode::signUp) << "Crea tu Cuenta"
                                 << "Únete y sincroniza tus clases en la nube"
                                 << "Completar Registro"
                                 << "¿Ya tienes una cuenta?"
                                 << "Inicia Sesión" << true << false << true;
        QTest::newRow("reset") << int(LoginPage::Mode::reset) << "Recuperar Contraseña"
                               << "Ingresa tu correo y te enviaremos un enlace"
                               << "Enviar enlace de recuperación"
                               << "¿Recordaste tu contraseña?"
                               << "Inicia Sesión" << false << false << false;
    }

    void modes() {
        QFETCH(int, mode);
        AccountFixture f;
        auto* page = openLogin(f);
        enterMode(page, LoginPage::Mode(mode));
        // The mode is checked first, so a wrong label below cannot come from enterMode missing its
        // mode.
        QCOMPARE(int(page->mode()), mode);
        QTEST(labelText(page, "loginTitle"), "title");
        QTEST(labelText(page, "loginSubtitle"), "subtitle");
        QTEST(page->mainButton()->text(), "main");
        QTEST(labelText(page, "modeQuestion"), "question");
        QTEST(button(page, "modeSwitch")->text(), "link");
        QTEST(page->passwordField()->isVisible(), "password");
        QTEST(button(page, "forgotLink")->isVisible(), "forgot");
        QTEST(page->googleButton()->isVisible(), "google");
        QTEST(page->findChild<QWidget*>(QStringLiteral("loginDivider"))->isVisible(), "google");
    }

    // The switch link empties both fields; the reset link keeps them; from
    // reset mode the switch link goes back to signing in.
    void modeLinks() {
        AccountFixture f;
        auto* page = openLogin(f);
        typeInto(page->emailField(), QStringLiteral("maestra@escuela.mx"));
        typeInto(page->passwordField(), QStringLiteral("secreta"));
        // From sign-in, the forgot link keeps both fields. From reset, the switch link returns to
        // sign-in and empties them, and from sign-in it goes to sign-up and empties them again.
        click(button(page, "forgotLink"));
        QCOMPARE(page->mode(), LoginPage::Mode::reset);
        QCOMPARE(page->emailField()->text(), QStringLiteral("maestra@escuela.mx"));
        QCOMPARE(page->passwordField()->text(), QStringLiteral("secreta"));
        click(button(page, "modeSwitch"));
        QCOMPARE(page->mode(), LoginPage::Mode::signIn);
        QVERIFY(page->emailField()->text().isEmpty());
        QVERIFY(page->passwordField()->text().isEmpty());
        typeInto(page->emailField(), QStringLiteral("otra@escuela.mx"));
        click(button(page, "modeSwitch"));
        QCOMPARE(page->mode(), LoginPage::Mode::signUp);
        QVERIFY(page->emailField()->text().isEmpty());
        click(button(page, "modeSwitch"));
        QCOMPARE(page->mode(), LoginPage::Mode::signIn);
    }

    void eyeButtonTogglesTheMask() {
        AccountFixture f;
        auto* page = openLogin(f);
        // The eye button is found by object name inside the password field, and its iconName
        // property names the current state.
        auto* eye = page->passwordField()->findChild<QToolButton*>(QStringLiteral("obscureToggle"));
        QVERIFY(eye);
        QVERIFY(page->obscurePassword());
        QCOMPARE(page->passwordField()->lineEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(eye->property("iconName").toString(), QStringLiteral("visibility_off"));
        click(eye);
        QVERIFY(!page->obscurePassword());
        QCOMPARE(page->passwordField()->lineEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye->property("iconName").toString(), QStringLiteral("visibility"));
    }

    // Missing input is refused in the form and nothing is sent.
    void missingInput_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        const QString signIn = QStringLiteral("Por favor, ingresa tu correo y contraseña");
        const QString signUp = QStringLiteral("Por favor, ingresa un correo y contraseña para registrarte");
        // Fields of blanks count as missing here, so the page checks the trimmed input before
        // sending anything.
        QTest::newRow("sign-in, e-mail of blanks") << int(LoginPage::Mode::signIn) << "   "
                                                   << "clave123" << signIn;
        QTest::newRow("sign-in, no password") << int(LoginPage::Mode::signIn) << "a@b.mx"
                                              << "" << signIn;
        QTest::newRow("sign-in, password of blanks") << int(LoginPage::Mode::signIn) << "a@b.mx"
                                                     << "   " << signIn;
        QTest::newRow("sign-up, no e-mail") << int(LoginPage::Mode::signUp) << ""
                                            << "clave123" << signUp;
        QTest::newRow("sign-up, password of blanks") << int(LoginPage::Mode::signUp) << "a@b.mx"
                                                     << "  " << signUp;
        // Reset hides the password field, so this row's empty password is never typed.
        QTest::newRow("reset, e-mail of blanks")
            << int(LoginPage::Mode::reset) << "  "
            << ""
            << "Por favor, ingresa tu correo para recuperar la contraseña";
    }

    void missingInput() {
        QFETCH(int, mode);
        QFETCH(QString, email);
        QFETCH(QString, password);
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        auto* page = openLogin(f);
        enterMode(page, LoginPage::Mode(mode));
        typeInto(page->emailField(), email);
        // Typing into a hidden field is skipped, which is why the reset row works with the same
        // code.
        if (page->passwordField()->isVisible())
            typeInto(page->passwordField(), password);
        f.requests(QString());
        click(page->mainButton());
        QTEST(f.barText(), "error");
        QVERIFY(near(f.barColor(), kRed));
        QVERIFY(!page->isLoading());
        // Log entries read as method, path and status, as the reset test's entry shows. No entry
        // under this prefix means no auth POST went out.
        QCOMPARE(f.requests(QStringLiteral("POST /auth")), QStringList());
    }

    // The service's own message for what it refuses, a fixed text for a
    // request that gets no answer.
    void failedRequests_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("serverDown");
        QTest::addColumn<QString>("error");
        QTest::newRow("sign-in refused")
            << int(LoginPage::Mode::signIn) << false << "Invalid login credentials";
        QTest::newRow("sign-in offline")
            << int(LoginPage::Mode::signIn) << true << "Ocurrió un error inesperado al iniciar sesión";
        QTest::newRow("sign-up refused")
            << int(LoginPage::Mode::signUp) << false << "User already registered";
        QTest::newRow("sign-up offline")
            << int(LoginPage::Mode::signUp) << true << "Ocurrió un error al intentar registrar la cuenta";
        QTest::newRow("reset offline")
            << int(LoginPage::Mode::reset) << true << "Ocurrió un error al intentar enviar el correo";
    }

    void failedRequests() {
        QFETCH(int, mode);
        QFETCH(bool, serverDown);
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        const QString email = QStringLiteral("registrada@escuela.mx");
        // The registered account makes sign-up refused as already registered, and the wrong
        // password below makes sign-in refused.
        QVERIFY(!f.cloud.signUpTeacher(email).isEmpty());
        // Signing out leaves the page to start without a session, so the final check sees only
        // what the failed request left.
        f.cloud.signOut();
        if (serverDown)
            f.cloud.server().kill();
        auto* page = openLogin(f);
        enterMode(page, LoginPage::Mode(mode));
        typeInto(page->emailField(), email);
        if (page->passwordField()->isVisible())
            typeInto(page->passwordField(), QStringLiteral("otra-clave-999"));
        click(page->mainButton());
        // Checked right after the click, before any reply: loading, the busy main button and both
        // buttons disabled are set synchronously.
        QVERIFY(page->isLoading());
        QVERIFY(page->mainButton()->isBusy());
        QVERIFY(!page->mainButton()->isEnabled());
        QVERIFY(!page->googleButton()->isEnabled());
        QVERIFY(waitFor([page] { return !page->isLoading(); }));
        QTEST(f.barText(), "error");
        QVERIFY(near(f.barColor(), kRed));
        QVERIFY(page->mainButton()->isEnabled());
        QVERIFY(page->googleButton()->isEnabled());
        QVERIFY(!f.cloud.client().auth().currentSession());
    }

    // The password goes out trimmed; success shows nothing (the start gate
    // follows the sign-in event).
    void signInTrimsAndShowsNothing() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        const QString email = QStringLiteral("recortada@escuela.mx");
        const QString userId = f.cloud.signUpTeacher(email);
        f.cloud.signOut();
        auto* page = openLogin(f);
        // Spaces wrap both the e-mail and the password, so the sign-in only succeeds if the page
        // trims both.
        typeInto(page->emailField(), QStringLiteral("  ") + email + QStringLiteral(" "));
        typeInto(page->passwordField(),
                 QStringLiteral("  ") + LocalCloudFixture::password + QStringLiteral("  "));
        f.hideBar();
        // Enter in the password field submits the form like the main button.
        pressEnter(page->passwordField());
        QVERIFY(page->isLoading());
        QVERIFY(waitFor([page] { return !page->isLoading(); }));
        QVERIFY(f.barText().isEmpty());
        const auto session = f.cloud.client().auth().currentSession();
        QVERIFY(session);
        QCOMPARE(session->user.id, userId);
        // The page stays current after success; moving on is left to whatever reacts to the
        // sign-in.
        QCOMPARE(f.ui.navigator->currentPage(), page);
    }

    // While a request runs, the main button and the Google button do nothing
    // more; the mode links stay usable.
    void secondPressWhileBusy() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        const QString email = QStringLiteral("doble@escuela.mx");
        f.cloud.signUpTeacher(email);
        f.cloud.signOut();
        auto* page = openLogin(f);
        typeInto(page->emailField(), email);
        typeInto(page->passwordField(), LocalCloudFixture::password);
        f.requests(QString());
        click(page->mainButton());
        // Two more clicks, an Enter and a Google click all land while the first request is
        // loading. Exactly one POST under /auth must be logged.
        click(page->mainButton());
        pressEnter(page->passwordField());
        click(page->googleButton());
        QVERIFY(button(page, "modeSwitch")->isEnabled());
        QVERIFY(waitFor([page] { return !page->isLoading(); }));
        QCOMPARE(f.requests(QStringLiteral("POST /auth")).size(), 1);
    }

    void signUpSucceeds() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        auto* page = openLogin(f);
        enterMode(page, LoginPage::Mode::signUp);
        // The trailing spaces go out trimmed, as the session's e-mail shows, while the field keeps
        // its text as typed.
        typeInto(page->emailField(), QStringLiteral("nueva@escuela.mx "));
        typeInto(page->passwordField(), QStringLiteral("clave-nueva-1 "));
        click(page->mainButton());
        QVERIFY(waitFor([page] { return !page->isLoading(); }));
        QCOMPARE(f.barText(), QStringLiteral("Registro exitoso. Revisa la consola de Supabase."));
        QVERIFY(near(f.barColor(), kGreen));
        // The local cloud confirms at once: the new account is signed in.
        const auto session = f.cloud.client().auth().currentSession();
        QVERIFY(session);
        QCOMPARE(session->user.email, QStringLiteral("nueva@escuela.mx"));
        QCOMPARE(page->mode(), LoginPage::Mode::signUp);
        QCOMPARE(page->emailField()->text(), QStringLiteral("nueva@escuela.mx "));
    }

    // The mail goes out (also by Enter in the e-mail field), and the card is
    // back in sign-in mode with the address still in its field.
    void resetMail_data() {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("button") << false;
        QTest::newRow("Enter in the e-mail field") << true;
    }

    void resetMail() {
        QFETCH(bool, byEnter);
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        f.cloud.signUpTeacher(QStringLiteral("olvido@escuela.mx"));
        f.cloud.signOut();
        auto* page = openLogin(f);
        enterMode(page, LoginPage::Mode::reset);
        typeInto(page->emailField(), QStringLiteral("olvido@escuela.mx"));
        f.requests(QString());
        if (byEnter)
            pressEnter(page->emailField());
        else
            click(page->mainButton());
        // On success the card returns to sign-in mode with the address still in its field.
        QVERIFY(waitFor([page] { return !page->isLoading(); }));
        QCOMPARE(f.barText(),
                 QStringLiteral("Correo de recuperación enviado. Revisa tu bandeja de entrada."));
        QVERIFY(near(f.barColor(), kGreen));
        QCOMPARE(page->mode(), LoginPage::Mode::signIn);
        QCOMPARE(page->emailField()->text(), QStringLiteral("olvido@escuela.mx"));
        // Exactly one recover request was sent, and it was answered with status 200.
        QCOMPARE(f.requests(QStringLiteral("POST /auth/v1/recover")),
                 QStringList{QStringLiteral("POST /auth/v1/recover 200")});
    }

    // Outside reset mode, Enter in the e-mail field only moves on.
    void enterInEmailMovesOn() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        auto* page = openLogin(f);
        typeInto(page->emailField(), QStringLiteral("a@b.mx"));
        // Focus is set explicitly so the move to the password field can be seen after Enter.
        page->emailField()->lineEdit()->setFocus();
        f.requests(QString());
        pressEnter(page->emailField());
        QVERIFY(page->passwordField()->lineEdit()->hasFocus());
        QVERIFY(!page->isLoading());
        QVERIFY(f.barText().isEmpty());
        QCOMPARE(f.requests(QStringLiteral("POST /auth")), QStringList());
    }

    // The service's sign-in page for Google opens in the browser, in the
    // code-exchange flow, with the login return link.
    void googleOpensTheBrowser() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        auto opened = std::make_shared<QList<QUrl>>();
        // The client is initialized with its own options before the page opens. urlOpener records
        // the URL instead of launching a browser, so the Google click lands in opened.
        plumaris::supabase::SupabaseOptions options;
        options.url = f.cloud.server().url();
        options.anonKey = LocalCloudServer::anonKey();
        options.sessionStorage = plumaris::supabase::SessionStorage::memory;
        options.autoRefreshToken = false;
        options.urlOpener = [opened](const QUrl& url) { opened->append(url); };
        synctest::await(plumaris::supabase::Supabase::initialize(std::move(options)));

        auto* page = openLogin(f);
        click(page->googleButton());
        QVERIFY(waitFor([page] { return !page->isLoading(); }));
        QCOMPARE(opened->size(), 1);
        const QUrlQuery query(opened->front());
        QCOMPARE(opened->front().path(), QStringLiteral("/auth/v1/authorize"));
        QCOMPARE(query.queryItemValue(QStringLiteral("provider")), QStringLiteral("google"));
        // FullyDecoded turns the percent-encoded redirect back into plain text before the
        // comparison.
        QCOMPARE(query.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded),
                 QStringLiteral("vaderorovuz://login-callback/"));
        // pkce flow with the s256 method and a non-empty challenge make up the code-exchange
        // request.
        QCOMPARE(query.queryItemValue(QStringLiteral("flow_type")), QStringLiteral("pkce"));
        QCOMPARE(query.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("s256"));
        QVERIFY(!query.queryItemValue(QStringLiteral("code_challenge")).isEmpty());
        QVERIFY(f.barText().isEmpty());
    }

    // A request whose answer comes after the screen went away changes nothing.
    void answerAfterTheScreenIsGone() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        QPointer<LoginPage> page = openLogin(f);
        typeInto(page->emailField(), QStringLiteral("nadie@escuela.mx"));
        typeInto(page->passwordField(), QStringLiteral("clave-mala"));
        click(page->mainButton());
        // replaceAll removes the page. Flushing DeferredDelete deletes it now, so the QPointer is
        // null before the answer can arrive.
        f.ui.navigator->replaceAll(new QWidget);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(page.isNull());
        // Once the service has answered, and the answer has had its turn.
        QVERIFY(waitFor([&f] { return !f.requests(QStringLiteral("POST /auth/v1/token")).isEmpty(); }));
        settle(100);
        QVERIFY(f.barText().isEmpty());
    }

    // The card's shadow fades out within the room around the card: no hard
    // line where that room ends, below the card or beside it, in a wide
    // window and in the narrowest one.
    void cardShadowFadesWithinItsRoom_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("wide window") << QSize(1100, 850);
        QTest::newRow("narrow window") << QSize(800, 600);
    }
    void cardShadowFadesWithinItsRoom() {
        QFETCH(QSize, window);
        AccountFixture f;
        f.ui.window.resize(window);
        LoginPage* page = openLogin(f);
        auto* room = page->findChild<QWidget*>(QStringLiteral("cardShadowRoom"));
        QVERIFY(room);
        // The entrance is over once the wrapper carries no effect.
        QTRY_VERIFY_WITH_TIMEOUT(!room->graphicsEffect(), waits::kMs);
        const QImage image = f.ui.window.grab().toImage();
        const QRect r(room->mapTo(&f.ui.window, QPoint(0, 0)), room->size());
        // step gives the gray-level difference between two neighboring pixels, the last one inside
        // the room and the first one outside it.
        const auto step = [&](QPoint last, QPoint past) {
            return qAbs(qGray(image.pixel(last)) - qGray(image.pixel(past)));
        };
        const int x = r.center().x();
        const int y = r.center().y();
        // A step of at most 1 at the bottom, right and left edges means the shadow has faded into
        // the background. For example, a shadow still 10 levels darker at the edge would give 10
        // and fail.
        QVERIFY(step({x, r.bottom()}, {x, r.bottom() + 1}) <= 1);
        QVERIFY(step({r.right(), y}, {r.right() + 1, y}) <= 1);
        QVERIFY(step({r.left(), y}, {r.left() - 1, y}) <= 1);
        // And the shadow is there, just under the card.
        auto* card = room->findChild<Card*>();
        QVERIFY(card);
        const int cardBottom = card->mapTo(&f.ui.window, QPoint(0, card->height() - 1)).y();
        // The pixel 4 rows below the card must be at least 4 gray levels darker than the room's
        // bottom edge, which shows a shadow is drawn at all.
        QVERIFY(qGray(image.pixel(x, cardBottom + 4)) < qGray(image.pixel(x, r.bottom())) - 3);
    }

    // Every state, rendered for a look by eye (see the PNG files).
    void shots() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        auto* page = openLogin(f);
        // The settle covers the card's animation plus 200 ms, so the first picture shows the card
        // at rest.
        settle(LoginPage::cardAnimationMs + 200);
        f.ui.shot(QStringLiteral("login-signin"));
        typeInto(page->emailField(), QStringLiteral("maestra@escuela.mx"));
        typeInto(page->passwordField(), QStringLiteral("secreta"));
        // Focusing the main button puts its focus look into the filled picture.
        page->mainButton()->setFocus();
        f.ui.shot(QStringLiteral("login-signin-filled"));
        enterMode(page, LoginPage::Mode::signUp);
        f.ui.shot(QStringLiteral("login-signup"));
        // Sign-up hides the forgot link, so the switch first returns to sign-in before reset is
        // entered.
        click(button(page, "modeSwitch"));
        click(button(page, "forgotLink"));
        settle(50);
        f.ui.shot(QStringLiteral("login-reset"));
        // Leaving reset empties both fields, so the next press shows the missing-input error.
        click(button(page, "modeSwitch"));
        f.hideBar();
        click(page->mainButton());
        settle(100);
        f.ui.shot(QStringLiteral("login-signin-error"));
        typeInto(page->emailField(), QStringLiteral("maestra@escuela.mx"));
        typeInto(page->passwordField(), QStringLiteral("secreta"));
        f.hideBar();
        // These credentials belong to no account, so the busy picture is followed by the service's
        // refusal.
        click(page->mainButton());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        f.ui.shot(QStringLiteral("login-busy"));
        QVERIFY(waitFor([page] { return !page->isLoading(); }));
        settle(50);
        f.ui.shot(QStringLiteral("login-service-error"));
        // 800 by 600 is the narrow window size that the shadow test also checks.
        f.ui.window.resize(800, 600);
        settle(100);
        f.ui.shot(QStringLiteral("login-smallest-window"));
        click(button(page, "forgotLink"));
        settle(50);
        f.ui.shot(QStringLiteral("login-smallest-window-reset"));
    }
};

QTEST_MAIN(TestLoginPage)
#include "tst_login_page.moc"
