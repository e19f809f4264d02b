/*
 * Lays out the profile setup card: icon, title, intro, a setup-kind `PerfilForm`, the save button,
 * and a text button that cancels and signs out. Enter in the telephone and the save button both
 * start `guardarPerfil`, and the cancel button starts `cancel`, each as a detached coroutine. Each
 * starts only while neither `m_isSaving` nor `m_isCancelling` is set, so one operation runs at a
 * time. `setSaving` keeps the flag, the form lock, the busy save button and the cancel button in
 * step. Both coroutines hold a `QPointer` to the page and check it after awaiting, since the page
 * may be gone by then.
 */
#include "perfil_setup_page.h"

#include "pages/account/account_look.h"
#include "pages/account/perfil_form.h"
#include "pages/routes.h"
#include "services/account_service.h"
#include "services/demo_seeder_service.h"
#include "services/preferences_service.h"
#include "services/profile_service.h"
#include "utils/detached.h"
#include "widgets/busy_button.h"
#include "widgets/card.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/message_bar_host.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {
// Shown when the fields pass validation but no birth date was picked, since the form's `validate`
// does not check the date.
const QString kNoDate = QStringLiteral("Por favor selecciona tu fecha de nacimiento");
} // namespace

PerfilSetupPage::PerfilSetupPage(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("PerfilSetupPage"));
    Card* card = AccountLook::centredCard(this, QColor(MaterialColors::grey100), cardMaxWidth);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(36, 36, 36, 28);
    column->setSpacing(0);

    column->addWidget(AccountLook::primaryIcon(QStringLiteral("person_pin"), 60, card), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto* title =
        AccountLook::label(QStringLiteral("Completa tu Perfil"), 28, AccountLook::headingColor, true, card);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(8);
    auto* intro = AccountLook::label(
        QStringLiteral("Ayúdanos a conocerte mejor para darte una experiencia personalizada en la app. ✨"),
        14, MaterialColors::grey600, false, card);
    intro->setAlignment(Qt::AlignCenter);
    intro->setWordWrap(true);
    column->addWidget(intro);
    column->addSpacing(24);

    column->addWidget(AccountLook::label(QStringLiteral("Soy..."), 15, MaterialColors::grey800, true, card));
    column->addSpacing(8);
    // The setup kind adds the telephone rule and the Enter-to-submit behaviour that the
    // `submitted` connection below relies on.
    m_form = new PerfilForm(PerfilForm::Kind::setup, card);
    connect(m_form, &PerfilForm::submitted, this, [this] {
        if (!m_isSaving && !m_isCancelling)
            startDetached(guardarPerfil(), "Profile setup");
    });
    column->addWidget(m_form);
    column->addSpacing(24);

    m_save = new BusyButton(QStringLiteral("Guardar Perfil"), card);
    m_save->setObjectName(QStringLiteral("saveButton"));
    AccountLook::styleMainButton(m_save);
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_isSaving && !m_isCancelling)
            startDetached(guardarPerfil(), "Profile setup");
    });
    column->addWidget(m_save);
    column->addSpacing(8);

    m_cancel = AccountLook::textButton(QStringLiteral("Cancelar y salir"), MaterialColors::grey500, card);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_isSaving && !m_isCancelling)
            startDetached(cancel(), "Leaving the profile setup");
    });
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);
}

PerfilSetupPage::~PerfilSetupPage() = default;

// These accessors forward to the form, which owns the widgets.
QString PerfilSetupPage::genero() const {
    return m_form->genero();
}

QDate PerfilSetupPage::fechaNacimiento() const {
    return m_form->fechaNacimiento();
}

void PerfilSetupPage::setFechaNacimiento(const QDate& date) {
    m_form->setFechaNacimiento(date);
}

OutlinedTextField* PerfilSetupPage::nombresField() const {
    return m_form->nombresField();
}

OutlinedTextField* PerfilSetupPage::paternoField() const {
    return m_form->paternoField();
}

OutlinedTextField* PerfilSetupPage::maternoField() const {
    return m_form->maternoField();
}

OutlinedTextField* PerfilSetupPage::telefonoField() const {
    return m_form->telefonoField();
}

DateField* PerfilSetupPage::fechaField() const {
    return m_form->fechaField();
}

GenderChoice* PerfilSetupPage::maestraChoice() const {
    return m_form->maestraChoice();
}

GenderChoice* PerfilSetupPage::maestroChoice() const {
    return m_form->maestroChoice();
}

// Cancel stays disabled while either operation runs; clearing `saving` re-enables it only if no
// cancel is in progress.
void PerfilSetupPage::setSaving(bool saving) {
    m_isSaving = saving;
    m_form->setLocked(saving);
    AccountLook::setBusy(m_save, saving);
    m_cancel->setEnabled(!saving && !m_isCancelling);
}

QCoro::Task<void> PerfilSetupPage::guardarPerfil() {
    // Failed fields show their messages; nothing is sent and the busy state is never entered.
    if (!m_form->validate())
        co_return;
    // The message bar is given 4000 as its duration, longer than the error bars further down,
    // which use the default.
    if (!m_form->fechaNacimiento().isValid()) {
        showMessageBar(this, kNoDate, MessageKind::Error, 4000);
        co_return;
    }
    // Taken before the first await; afterwards the page is reached only through `self`, which
    // turns null if it is destroyed.
    QPointer<PerfilSetupPage> self(this);
    setSaving(true);
    // Copied before awaiting, so edits made while waiting do not change what is written.
    const MaestroProfile values = m_form->values();

    // `rowSaved` lets the code after the catch restart even when a later step throws; `restarted`
    // stops a second restart.
    bool rowSaved = false;
    bool restarted = false;
    try {
        auto create = ProfileService::createRow(values);
        co_await std::move(create);
        rowSaved = true;
        // Only names, paternal surname, gender and birth date are cached here; the two slots
        // between are passed empty.
        PreferencesService::saveMaestroProfile(
            {values.nombres, values.apellidos, values.genero, {}, {}, values.fechaNacimiento});
        // If this throws, `rowSaved` is already true, so the error is shown and the fallback
        // restart below still runs.
        DemoSeederService::seedDemoSchool();
        if (self) {
            restarted = true;
            Routes::restartAtGate(self);
        }
    } catch (const ServiceRefusal& e) {
        if (self)
            showMessageBar(self, QStringLiteral("Error: ") + e.message(), MessageKind::Error);
    } catch (const std::exception& e) {
        if (self)
            showMessageBar(self, QStringLiteral("Error inesperado: ") + QString::fromUtf8(e.what()),
                           MessageKind::Error);
    } catch (...) {
        if (self)
            showMessageBar(self, QStringLiteral("Error inesperado"), MessageKind::Error);
    }
    // The row exists: the new gate finds it and opens the dashboard, so the
    // teacher is never left in a form that can only fail again.
    if (rowSaved && !restarted && self) {
        restarted = true;
        Routes::restartAtGate(self);
    }
    // Clears the busy state only if the page still exists, whether or not a restart happened.
    if (self)
        self->setSaving(false);
}

// Blocks both buttons before awaiting `Routes::signOut`, whose boolean result tells whether the
// sign-out went ahead.
QCoro::Task<void> PerfilSetupPage::cancel() {
    QPointer<PerfilSetupPage> self(this);
    m_isCancelling = true;
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    bool signedOut = false;
    try {
        signedOut = co_await Routes::signOut(this);
    } catch (...) {
        signedOut = false;
        if (self) {
            self->m_isCancelling = false;
            self->m_save->setEnabled(true);
            self->m_cancel->setEnabled(true);
        }
        throw;
    }
    // If the page was destroyed during sign-out, there is nothing left to restore.
    if (!self)
        co_return;
    self->m_isCancelling = false;
    // After a completed sign-out both buttons stay disabled; they return only when the teacher
    // stayed.
    if (!signedOut) {
        self->m_save->setEnabled(true);
        self->m_cancel->setEnabled(true);
    }
}
