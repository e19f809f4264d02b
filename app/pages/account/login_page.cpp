/*
 * Builds the sign-in screen: a hero panel beside a centred card that serves three modes, sign in,
 * sign up and password reset, chosen by m_isResetMode and m_isLogin. updateMode rewrites every
 * label and shows or hides the password, forgot-link and social blocks for the current mode.
 * switchMode, enterResetMode and a successful reset change the flags and then call it. The main
 * button, Enter in the fields and the Google button start detached coroutines. Each one checks its
 * input, sets loading, awaits AccountService and shows the service's refusal message or a fixed
 * error, touching the page afterwards only if it still exists.
 */
#include "login_page.h"

#include "pages/account/account_look.h"
#include "pages/account/login_hero.h"
#include "services/account_service.h"
#include "utils/detached.h"
#include "widgets/animations.h"
#include "widgets/app_look.h"
#include "widgets/busy_button.h"
#include "widgets/card.h"
#include "widgets/flow_layout.h"
#include "widgets/material_colors.h"
#include "widgets/message_bar_host.h"
#include "widgets/outlined_text_field.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kMissingCredentials = QStringLiteral("Por favor, ingresa tu correo y contraseña");
const QString kMissingSignUp = QStringLiteral("Por favor, ingresa un correo y contraseña para registrarte");
const QString kMissingResetEmail =
    QStringLiteral("Por favor, ingresa tu correo para recuperar la contraseña");
const QString kSignInFailed = QStringLiteral("Ocurrió un error inesperado al iniciar sesión");
const QString kSignUpFailed = QStringLiteral("Ocurrió un error al intentar registrar la cuenta");
const QString kResetFailed = QStringLiteral("Ocurrió un error al intentar enviar el correo");
const QString kGoogleFailed = QStringLiteral("Ocurrió un error inesperado con Google Sign-In");
const QString kSignUpDone = QStringLiteral("Registro exitoso. Revisa la consola de Supabase.");
const QString kResetSent = QStringLiteral("Correo de recuperación enviado. Revisa tu bandeja de entrada.");

// The blue "G" of the Google button.
QIcon googleIcon() {
    // Drawn at 40 px but shown at 20 px through setIconSize, so the glyph stays crisp when scaled
    // down.
    QPixmap pixmap(QSize(40, 40));
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(AppFonts::font(34, QFont::Black));
    p.setPen(QColor(MaterialColors::blue700));
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("G"));
    p.end();
    return QIcon(pixmap);
}

QWidget* dividerRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("loginDivider"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Each call makes a new 1 px rule. The two rules take equal stretch, which keeps the label
    // centred between them.
    auto line = [row] {
        auto* l = new QFrame(row);
        l->setFixedHeight(1);
        l->setStyleSheet(QStringLiteral("background-color: #E0E0E0; border: none;"));
        l->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return l;
    };
    layout->addWidget(line(), 1);
    layout->addWidget(
        AccountLook::label(QStringLiteral("O conectarse con"), 13, MaterialColors::grey500, false, row));
    layout->addWidget(line(), 1);
    return row;
}

void maskWithDots(OutlinedTextField* field) {
    QLineEdit* edit = field->lineEdit();
    // Appends to the field's existing style sheet rather than replacing it, so the field's own
    // styling survives.
    edit->setStyleSheet(edit->styleSheet() +
                        QStringLiteral(" QLineEdit { lineedit-password-character: 8226; }"));
}

} // namespace

LoginPage::LoginPage(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("LoginPage"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_hero = new LoginHeroPanel(this);
    // The Ignored horizontal policy on both sides lets the 5:4 stretch factors alone split the
    // width. For example, 1800 px gives 1000 to the hero and 800 to the card side.
    m_hero->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    row->addWidget(m_hero, 5);

    auto* side = new QWidget(this);
    side->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    // centredCard also returns the wrapper through m_cardWrapper. That wrapper is the widget
    // showEvent animates in.
    m_card = AccountLook::centredCard(side, QColor(MaterialColors::grey50), cardMaxWidth, &m_cardWrapper);
    row->addWidget(side, 4);
    // buildCard must run before updateMode, which writes to the labels and blocks it creates.
    buildCard(m_card);
    updateMode();
}

LoginPage::~LoginPage() = default;

void LoginPage::buildCard(Card* card) {
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(36, 40, 36, 36);
    column->setSpacing(0);
    // A block holds an element with the gap above it, so hiding the element
    // leaves no gap behind.
    auto block = [card, column](int gapAbove) {
        auto* box = new QWidget(card);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, gapAbove, 0, 0);
        layout->setSpacing(0);
        column->addWidget(box);
        return box;
    };

    // The title, subtitle, question, switch and main button start without text; updateMode fills
    // them in for the current mode.
    m_title = AccountLook::label(QString(), 28, AccountLook::headingColor, true, card);
    m_title->setObjectName(QStringLiteral("loginTitle"));
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    column->addSpacing(8);
    m_subtitle = AccountLook::label(QString(), 14, MaterialColors::grey600, false, card);
    m_subtitle->setObjectName(QStringLiteral("loginSubtitle"));
    m_subtitle->setWordWrap(true);
    column->addWidget(m_subtitle);
    column->addSpacing(28);

    m_email = new OutlinedTextField(QStringLiteral("Correo Electrónico"), card);
    m_email->setObjectName(QStringLiteral("emailField"));
    m_email->setPrefixIcon(QStringLiteral("email"));
    m_email->setRadius(12);
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    connect(m_email, &OutlinedTextField::submitted, this, &LoginPage::onEmailSubmitted);
    column->addWidget(m_email);

    m_passwordBlock = block(14);
    m_password = new OutlinedTextField(QStringLiteral("Contraseña"), m_passwordBlock);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setPrefixIcon(QStringLiteral("lock"));
    m_password->setRadius(12);
    m_password->setObscured(true, true);
    maskWithDots(m_password);
    connect(m_password, &OutlinedTextField::submitted, this, &LoginPage::onPasswordSubmitted);
    m_passwordBlock->layout()->addWidget(m_password);

    m_forgotBlock = block(4);
    m_forgot = AccountLook::textButton(QStringLiteral("¿Olvidaste tu contraseña?"), 0, m_forgotBlock);
    m_forgot->setObjectName(QStringLiteral("forgotLink"));
    connect(m_forgot, &QPushButton::clicked, this, &LoginPage::enterResetMode);
    // The cast is needed because only box layouts offer the addWidget overload with an alignment.
    static_cast<QVBoxLayout*>(m_forgotBlock->layout())->addWidget(m_forgot, 0, Qt::AlignRight);

    column->addSpacing(20);
    m_main = new BusyButton(QString(), card);
    m_main->setObjectName(QStringLiteral("mainButton"));
    AccountLook::styleMainButton(m_main);
    connect(m_main, &QPushButton::clicked, this, &LoginPage::onMainButton);
    column->addWidget(m_main);
    column->addSpacing(16);

    // Question and link side by side, the link under the question when the
    // card is too narrow for both.
    auto* questionRow = new QWidget(card);
    auto* flow = new FlowLayout(questionRow, 4, 0);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setRowAlignment(Qt::AlignHCenter);
    m_question = AccountLook::label(QString(), 14, MaterialColors::grey600, false, questionRow);
    m_question->setObjectName(QStringLiteral("modeQuestion"));
    m_question->setMinimumHeight(36);
    flow->addWidget(m_question);
    m_switch = AccountLook::textButton(QString(), 0, questionRow);
    m_switch->setObjectName(QStringLiteral("modeSwitch"));
    m_switch->setFont(AppFonts::font(14, QFont::Bold));
    m_switch->setStyleSheet(QStringLiteral("QPushButton { padding: 0px 6px; min-height: 36px; }"));
    connect(m_switch, &QPushButton::clicked, this, &LoginPage::switchMode);
    flow->addWidget(m_switch);
    column->addWidget(questionRow);

    m_socialBlock = block(16);
    m_divider = dividerRow(m_socialBlock);
    m_socialBlock->layout()->addWidget(m_divider);
    static_cast<QVBoxLayout*>(m_socialBlock->layout())->addSpacing(16);
    m_google = new QPushButton(QStringLiteral("Continuar con Google"), m_socialBlock);
    m_google->setObjectName(QStringLiteral("googleButton"));
    m_google->setProperty("variant", QStringLiteral("outlined"));
    m_google->setCursor(Qt::PointingHandCursor);
    m_google->setIcon(googleIcon());
    m_google->setIconSize(QSize(20, 20));
    m_google->setFont(AppFonts::font(15, QFont::Medium));
    m_google->setStyleSheet(
        QStringLiteral("QPushButton { color: #424242; border-radius: 12px; min-height: 48px;"
                       " padding: 0px 12px; } QPushButton:disabled { color: #9E9E9E; }"));
    // This path bypasses onMainButton, so it checks m_isLoading itself against a second concurrent
    // request.
    connect(m_google, &QPushButton::clicked, this, [this] {
        if (!m_isLoading)
            startDetached(signInWithGoogle(), "Google sign-in");
    });
    m_socialBlock->layout()->addWidget(m_google);
}

void LoginPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The narrowest window leaves the card little room: tighter margins.
    AccountLook::setCardCompact(m_card, width() < 1000);
}

bool LoginPage::obscurePassword() const {
    return m_password->isObscured();
}

LoginPage::Mode LoginPage::mode() const {
    // Reset mode takes precedence over m_isLogin, which keeps its old value while reset is active.
    if (m_isResetMode)
        return Mode::reset;
    return m_isLogin ? Mode::signIn : Mode::signUp;
}

void LoginPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // m_animatedIn makes the fade-and-slide run on the first show only, not each time the page is
    // shown again.
    if (!m_animatedIn) {
        m_animatedIn = true;
        Animations::fadeSlideIn(m_cardWrapper, cardAnimationMs, cardSlideOffset, QEasingCurve::OutQuint);
    }
}

void LoginPage::updateMode() {
    const Mode m = mode();
    switch (m) {
    case Mode::signIn:
        m_title->setText(QStringLiteral("Iniciar Sesión"));
        m_subtitle->setText(QStringLiteral("Ingresa tus credenciales para continuar"));
        m_question->setText(QStringLiteral("¿No tienes una cuenta?"));
        m_switch->setText(QStringLiteral("Regístrate aquí"));
        break;
    case Mode::signUp:
        m_title->setText(QStringLiteral("Crea tu Cuenta"));
        m_subtitle->setText(QStringLiteral("Únete y sincroniza tus clases en la nube"));
        m_question->setText(QStringLiteral("¿Ya tienes una cuenta?"));
        m_switch->setText(QStringLiteral("Inicia Sesión"));
        break;
    case Mode::reset:
        m_title->setText(QStringLiteral("Recuperar Contraseña"));
        m_subtitle->setText(QStringLiteral("Ingresa tu correo y te enviaremos un enlace"));
        m_question->setText(QStringLiteral("¿Recordaste tu contraseña?"));
        m_switch->setText(QStringLiteral("Inicia Sesión"));
        break;
    }
    const QString mainText = m == Mode::signIn   ? QStringLiteral("Entrar al Dashboard")
                             : m == Mode::signUp ? QStringLiteral("Completar Registro")
                                                 : QStringLiteral("Enviar enlace de recuperación");
    // A busy button keeps the label it had; give it the new one behind the spinner.
    const bool busy = m_main->isBusy();
    if (busy)
        m_main->setBusy(false);
    m_main->setText(mainText);
    if (busy)
        m_main->setBusy(true);

    // In reset mode only the email field, main button and question row remain. The forgot link
    // appears only in sign-in mode.
    m_passwordBlock->setVisible(m != Mode::reset);
    m_forgotBlock->setVisible(m == Mode::signIn);
    m_socialBlock->setVisible(m != Mode::reset);
}

void LoginPage::setLoading(bool loading) {
    m_isLoading = loading;
    AccountLook::setBusy(m_main, loading);
    m_google->setEnabled(!loading);
}

void LoginPage::switchMode() {
    // From reset, the switch always leads to sign in; otherwise it toggles between sign in and
    // sign up. Both fields and their errors are cleared, so nothing typed for one mode carries
    // into the next.
    if (m_isResetMode) {
        m_isResetMode = false;
        m_isLogin = true;
    } else {
        m_isLogin = !m_isLogin;
    }
    m_email->setText(QString());
    m_password->setText(QString());
    m_email->clearError();
    m_password->clearError();
    updateMode();
}

void LoginPage::enterResetMode() {
    // The fields are not cleared here, so an email already typed can be used for the reset.
    m_isResetMode = true;
    updateMode();
}

void LoginPage::onMainButton() {
    // Ignores presses while a request is running. setLoading sets this flag before each await and
    // clears it after.
    if (m_isLoading)
        return;
    switch (mode()) {
    case Mode::signIn:
        startDetached(signIn(), "Sign-in");
        break;
    case Mode::signUp:
        startDetached(signUp(), "Sign-up");
        break;
    case Mode::reset:
        startDetached(resetPassword(), "Password reset");
        break;
    }
}

void LoginPage::onEmailSubmitted() {
    // In reset mode the email is the only input, so Enter submits it; in other modes Enter moves
    // focus to the password.
    if (mode() == Mode::reset) {
        if (!m_isLoading)
            startDetached(resetPassword(), "Password reset");
        return;
    }
    m_password->setFocus(Qt::TabFocusReason);
}

void LoginPage::onPasswordSubmitted() {
    // The password field is hidden in reset mode, so Enter there does nothing.
    if (m_isLoading || mode() == Mode::reset)
        return;
    onMainButton();
}

QCoro::Task<void> LoginPage::signIn() {
    const QString email = m_email->text().trimmed();
    // The password is trimmed as well, so a password of only spaces counts as missing.
    const QString password = m_password->text().trimmed();
    if (email.isEmpty() || password.isEmpty()) {
        showError(kMissingCredentials);
        // Returns before setLoading, so a missing field never shows the busy state.
        co_return;
    }
    // The QPointer becomes null if the page is destroyed during the await, and every use after the
    // await checks it.
    QPointer<LoginPage> self(this);
    setLoading(true);
    try {
        auto task = AccountService::signIn(email, password);
        co_await std::move(task);
    } catch (const ServiceRefusal& e) {
        if (self)
            self->showError(e.message());
    } catch (...) {
        if (self)
            self->showError(kSignInFailed);
    }
    // Runs after success and after either catch, so loading is always cleared while the page
    // exists.
    if (self)
        self->setLoading(false);
}

QCoro::Task<void> LoginPage::signUp() {
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text().trimmed();
    if (email.isEmpty() || password.isEmpty()) {
        showError(kMissingSignUp);
        co_return;
    }
    QPointer<LoginPage> self(this);
    setLoading(true);
    try {
        auto task = AccountService::signUp(email, password);
        co_await std::move(task);
        // Only sign-up reports success here. Sign-in shows no message on success.
        if (self)
            self->showSuccess(kSignUpDone);
    } catch (const ServiceRefusal& e) {
        if (self)
            self->showError(e.message());
    } catch (...) {
        if (self)
            self->showError(kSignUpFailed);
    }
    if (self)
        self->setLoading(false);
}

QCoro::Task<void> LoginPage::resetPassword() {
    const QString email = m_email->text().trimmed();
    if (email.isEmpty()) {
        showError(kMissingResetEmail);
        co_return;
    }
    QPointer<LoginPage> self(this);
    setLoading(true);
    try {
        auto task = AccountService::sendRecoveryMail(email, AccountService::recoveryReturnLink());
        co_await std::move(task);
        if (self) {
            self->showSuccess(kResetSent);
            // After the mail is sent, the card returns to sign in without calling switchMode, so
            // the typed email stays in its field.
            self->m_isResetMode = false;
            self->m_isLogin = true;
            self->updateMode();
        }
    } catch (const ServiceRefusal& e) {
        if (self)
            self->showError(e.message());
    } catch (...) {
        if (self)
            self->showError(kResetFailed);
    }
    if (self)
        self->setLoading(false);
}

QCoro::Task<void> LoginPage::signInWithGoogle() {
    // Reads no fields, so there is no input check before loading starts.
    QPointer<LoginPage> self(this);
    setLoading(true);
    try {
        auto task = AccountService::signInWithGoogle(AccountService::signInReturnLink());
        co_await std::move(task);
    } catch (const ServiceRefusal& e) {
        if (self)
            self->showError(e.message());
    } catch (...) {
        if (self)
            self->showError(kGoogleFailed);
    }
    if (self)
        self->setLoading(false);
}

void LoginPage::showError(const QString& message) {
    // Errors are shown with no duration argument; success messages in showSuccess pass 4000 ms.
    showMessageBar(this, message, MessageKind::Error);
}

void LoginPage::showSuccess(const QString& message) {
    showMessageBar(this, message, MessageKind::Success, 4000);
}
