/*
 * Builds a card with a lock icon, heading, a hidden password field, an update button and a cancel
 * text button. Enter in the field and the update button start `updatePassword`, and the cancel
 * button starts `cancel`. Each runs detached, and only while neither `m_isLoading` nor
 * `m_isCancelling` is set. `updatePassword` sends the trimmed text to
 * `AccountService::changePassword` and runs `m_onDone` on success. `cancel` signs out through
 * `Routes::signOut` and runs `m_onDone` only when that sign-out went ahead.
 */
#include "update_password_page.h"

#include "pages/account/account_look.h"
#include "pages/routes.h"
#include "services/account_service.h"
#include "utils/detached.h"
#include "widgets/busy_button.h"
#include "widgets/card.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/message_bar_host.h"
#include "widgets/outlined_text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kTooShort = QStringLiteral("La contraseña debe tener al menos 6 caracteres");
const QString kUpdated = QStringLiteral("Contraseña actualizada correctamente.");
const QString kUpdateFailed = QStringLiteral("Ocurrió un error al actualizar la contraseña");
} // namespace

UpdatePasswordPage::UpdatePasswordPage(std::function<void()> onDone, QWidget* parent)
    : QWidget(parent)
    , m_onDone(std::move(onDone)) {
    setObjectName(QStringLiteral("UpdatePasswordPage"));
    Card* card = AccountLook::centredCard(this, QColor(MaterialColors::grey100), cardMaxWidth);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(36, 40, 36, 32);
    column->setSpacing(0);

    auto* icon =
        new IconLabel(QStringLiteral("lock_reset"), 64, QColor::fromRgba(AccountLook::headingColor), card);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto* title =
        AccountLook::label(QStringLiteral("Nueva Contraseña"), 28, AccountLook::headingColor, true, card);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(8);
    auto* text = AccountLook::label(QStringLiteral("Ingresa tu nueva contraseña para acceder a tu cuenta."),
                                    14, MaterialColors::grey600, false, card);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(28);

    m_password = new OutlinedTextField(QStringLiteral("Nueva Contraseña"), card);
    m_password->setObjectName(QStringLiteral("newPasswordField"));
    m_password->setPrefixIcon(QStringLiteral("lock"));
    m_password->setRadius(12);
    // The field starts with its text hidden.
    m_password->setObscured(true, true);
    QLineEdit* edit = m_password->lineEdit();
    // Appends to the line edit's existing style sheet rather than replacing it, so earlier rules
    // survive; the added rule sets the mask character.
    edit->setStyleSheet(edit->styleSheet() +
                        QStringLiteral(" QLineEdit { lineedit-password-character: 8226; }"));
    connect(m_password, &OutlinedTextField::submitted, this, [this] {
        if (!m_isLoading && !m_isCancelling)
            startDetached(updatePassword(), "Password change");
    });
    column->addWidget(m_password);
    column->addSpacing(24);

    m_update = new BusyButton(QStringLiteral("Actualizar Contraseña"), card);
    m_update->setObjectName(QStringLiteral("updatePasswordButton"));
    AccountLook::styleMainButton(m_update);
    connect(m_update, &QPushButton::clicked, this, [this] {
        if (!m_isLoading && !m_isCancelling)
            startDetached(updatePassword(), "Password change");
    });
    column->addWidget(m_update);
    column->addSpacing(12);

    m_cancel = AccountLook::textButton(QStringLiteral("Cancelar y regresar al inicio"),
                                       MaterialColors::grey600, card);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_isLoading && !m_isCancelling)
            startDetached(cancel(), "Leaving the password change");
    });
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);
}

UpdatePasswordPage::~UpdatePasswordPage() = default;

bool UpdatePasswordPage::obscurePassword() const {
    return m_password->isObscured();
}

// The cancel button is enabled only when neither loading nor cancelling.
void UpdatePasswordPage::setLoading(bool loading) {
    m_isLoading = loading;
    AccountLook::setBusy(m_update, loading);
    m_cancel->setEnabled(!loading && !m_isCancelling);
}

QCoro::Task<void> UpdatePasswordPage::updatePassword() {
    // The text is trimmed before measuring, so "  abc12  " counts 5 and is refused; the trimmed
    // text is also what gets sent.
    const QString password = m_password->text().trimmed();
    if (password.size() < minimumPasswordLength) {
        showMessageBar(this, kTooShort, MessageKind::Error);
        co_return;
    }
    QPointer<UpdatePasswordPage> self(this);
    setLoading(true);
    try {
        auto change = AccountService::changePassword(password);
        co_await std::move(change);
        if (self) {
            showMessageBar(self, kUpdated, MessageKind::Success, 4000);
            // The callback may take this screen away.
            const auto onDone = self->m_onDone;
            if (onDone)
                onDone();
        }
    } catch (const ServiceRefusal& e) {
        if (self)
            showMessageBar(self, e.message(), MessageKind::Error);
    } catch (...) {
        if (self)
            showMessageBar(self, kUpdateFailed, MessageKind::Error);
    }
    // Checked again because `onDone` may have removed the page.
    if (self)
        self->setLoading(false);
}

// Blocks both buttons first, so no update can start while the sign-out prompt is pending.
QCoro::Task<void> UpdatePasswordPage::cancel() {
    QPointer<UpdatePasswordPage> self(this);
    m_isCancelling = true;
    m_update->setEnabled(false);
    m_cancel->setEnabled(false);
    bool signedOut = false;
    try {
        signedOut = co_await Routes::signOut(this);
    } catch (...) {
        if (self) {
            self->m_isCancelling = false;
            self->m_update->setEnabled(true);
            self->m_cancel->setEnabled(true);
        }
        // Rethrown after restoring the buttons, so the detached task still sees the failure.
        throw;
    }
    if (!self)
        co_return;
    self->m_isCancelling = false;
    if (!signedOut) {
        // The teacher chose to stay.
        self->m_update->setEnabled(true);
        self->m_cancel->setEnabled(true);
        co_return;
    }
    // Copied for the same reason as in `updatePassword`: calling the member directly would run it
    // from a page `onDone` may destroy.
    const auto onDone = self->m_onDone;
    if (onDone)
        onDone();
    // If the page survives `onDone`, both buttons come back so it stays usable.
    if (self) {
        self->m_update->setEnabled(true);
        self->m_cancel->setEnabled(true);
    }
}
