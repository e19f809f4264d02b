#include "perfil_setup_page.h"

#include "pages/account/account_look.h"
#include "pages/account/date_field.h"
#include "utils/detached.h"
#include "pages/account/gender_choice.h"
#include "pages/routes.h"
#include "services/demo_seeder_service.h"
#include "services/platform.h"
#include "services/preferences_service.h"
#include "services/profile_sync.h"
#include "supabase/supabase_client.h"
#include "utils/iso_date.h"
#include "widgets/busy_button.h"
#include "widgets/card.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/message_bar_host.h"
#include "widgets/outlined_text_field.h"
#include "widgets/validators.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

using plumaris::supabase::Json;
using plumaris::supabase::PostgrestException;
using plumaris::supabase::Supabase;

namespace {

const QString kRequired = QStringLiteral("Requerido");
const QString kBadPhone = QStringLiteral("Ingresa un celular válido (10 dígitos)");
const QString kNoDate = QStringLiteral("Por favor selecciona tu fecha de nacimiento");
const QString kNoSession = QStringLiteral("No hay sesión activa.");
constexpr int kPhoneDigits = 10;

std::string utf8(const QString& text) {
    return text.toStdString();
}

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
    auto* choices = new QHBoxLayout;
    choices->setSpacing(12);
    m_maestra = buildGeneroButton(GenderChoice::maestraText(), generoFemenino);
    m_maestro = buildGeneroButton(GenderChoice::maestroText(), generoMasculino);
    choices->addWidget(m_maestra, 1);
    choices->addWidget(m_maestro, 1);
    column->addLayout(choices);
    column->addSpacing(20);

    m_nombres = buildTextField(QStringLiteral("Nombres"), QStringLiteral("person"));
    m_nombres->setObjectName(QStringLiteral("nombresField"));
    m_nombres->setValidators({Validators::notEmpty(kRequired)});
    column->addWidget(m_nombres);
    column->addSpacing(12);

    auto* surnames = new QHBoxLayout;
    surnames->setSpacing(12);
    m_paterno = buildTextField(QStringLiteral("Ape. Paterno"), QStringLiteral("badge"));
    m_paterno->setObjectName(QStringLiteral("paternoField"));
    m_paterno->setValidators({Validators::notEmpty(kRequired)});
    m_materno = buildTextField(QStringLiteral("Ape. Materno"), QStringLiteral("badge"));
    m_materno->setObjectName(QStringLiteral("maternoField"));
    surnames->addWidget(m_paterno, 1, Qt::AlignTop);
    surnames->addWidget(m_materno, 1, Qt::AlignTop);
    column->addLayout(surnames);
    column->addSpacing(12);

    m_fecha = new DateField(QStringLiteral("Fecha de Nacimiento"), card);
    m_fecha->setObjectName(QStringLiteral("fechaField"));
    m_fecha->setPrefixIcon(QStringLiteral("cake"));
    m_fecha->setRadius(12);
    m_fecha->setTintBorderWithDate(true);
    connect(m_fecha, &DateField::clicked, this, [this] {
        if (!m_isSaving)
            seleccionarFecha();
    });
    column->addWidget(m_fecha);
    column->addSpacing(12);

    m_telefono = buildTextField(QStringLiteral("Número de Celular"), QStringLiteral("phone"));
    m_telefono->setObjectName(QStringLiteral("telefonoField"));
    AccountLook::acceptDigitsOnly(m_telefono);
    m_telefono->setValidators({Validators::minLength(kPhoneDigits, kBadPhone)});
    column->addWidget(m_telefono);
    column->addSpacing(24);

    for (auto* field : {m_nombres, m_paterno, m_telefono})
        AccountLook::revalidateWhileInvalid(field);

    // Enter moves on from each field; from the last one it saves.
    connect(m_nombres, &OutlinedTextField::submitted, m_paterno,
            [this] { m_paterno->setFocus(Qt::TabFocusReason); });
    connect(m_paterno, &OutlinedTextField::submitted, m_materno,
            [this] { m_materno->setFocus(Qt::TabFocusReason); });
    connect(m_materno, &OutlinedTextField::submitted, m_telefono,
            [this] { m_telefono->setFocus(Qt::TabFocusReason); });
    connect(m_telefono, &OutlinedTextField::submitted, this, [this] {
        if (!m_isSaving && !m_isCancelling)
            startDetached(guardarPerfil(), "Profile setup");
    });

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

    chooseGenero(m_genero);
}

PerfilSetupPage::~PerfilSetupPage() = default;

GenderChoice* PerfilSetupPage::buildGeneroButton(const QString& text, const QString& value) {
    GenderChoice::Look look;
    look.radius = 12;
    look.chosenBorderWidth = 2.0;
    look.otherBorderWidth = 1.0;
    look.otherText = QColor(MaterialColors::grey700);
    auto* choice = new GenderChoice(text, value, look, this);
    choice->setObjectName(value == generoFemenino ? QStringLiteral("maestraChoice")
                                                  : QStringLiteral("maestroChoice"));
    connect(choice, &GenderChoice::clicked, this, [this, value] {
        if (!m_isSaving)
            chooseGenero(value);
    });
    return choice;
}

OutlinedTextField* PerfilSetupPage::buildTextField(const QString& label, const QString& icon) {
    auto* field = new OutlinedTextField(label, this);
    field->setPrefixIcon(icon);
    field->setRadius(12);
    field->setBorderColors(QColor(MaterialColors::grey400));
    field->setFocusedBorderWidth(1.5);
    return field;
}

void PerfilSetupPage::chooseGenero(const QString& value) {
    m_genero = value;
    m_maestra->setChosen(value == generoFemenino);
    m_maestro->setChosen(value == generoMasculino);
}

QDate PerfilSetupPage::fechaNacimiento() const {
    return m_fecha->date();
}

void PerfilSetupPage::setFechaNacimiento(const QDate& date) {
    m_fecha->setDate(date);
}

void PerfilSetupPage::setSaving(bool saving) {
    m_isSaving = saving;
    AccountLook::setBusy(m_save, saving);
    m_cancel->setEnabled(!saving && !m_isCancelling);
}

void PerfilSetupPage::seleccionarFecha() {
    const QDate today = Platform::clock().today();
    SpanishDatePickerDialog::pick(this, QDate(1990, 1, 1), QDate(1940, 1, 1), today, this,
                                  [this](const QDate& d) {
                                      if (d.isValid() && d != m_fecha->date())
                                          setFechaNacimiento(d);
                                  });
}

QCoro::Task<void> PerfilSetupPage::guardarPerfil() {
    if (!OutlinedField::validateAll({m_nombres, m_paterno, m_telefono}))
        co_return;
    if (!m_fecha->date().isValid()) {
        showMessageBar(this, kNoDate, MessageKind::Error, 4000);
        co_return;
    }
    QPointer<PerfilSetupPage> self(this);
    setSaving(true);

    const QString nombres = m_nombres->text().trimmed();
    const QString paterno = m_paterno->text().trimmed();
    const QString materno = m_materno->text().trimmed();
    const QString telefono = m_telefono->text().trimmed();
    const QString genero = m_genero;
    const QString fecha = IsoDate::formatDate(m_fecha->date());

    bool rowSaved = false;
    bool restarted = false;
    try {
        const auto user = Supabase::client().auth().currentUser();
        if (!user)
            throw std::runtime_error(kNoSession.toStdString());
        Json row = Json::object();
        row["user_id"] = utf8(user->id);
        row["nombres"] = utf8(nombres);
        row["apellido_paterno"] = utf8(paterno);
        row["apellido_materno"] = utf8(materno);
        row["fecha_nacimiento"] = utf8(fecha);
        row["telefono"] = utf8(telefono);
        row["genero"] = utf8(genero);
        row["created_at"] = utf8(ProfileSync::localTimestamp());
        row["updated_at"] = utf8(ProfileSync::localTimestamp());
        // On the teacher's one row: a save whose answer got lost, or whose
        // later steps failed, can be repeated without a duplicate.
        co_await Supabase::client()
            .from(ProfileSync::table)
            .upsert(std::move(row), QStringLiteral("user_id"));
        rowSaved = true;
        PreferencesService::saveMaestroProfile({nombres, paterno, genero, {}, {}, fecha});
        DemoSeederService::seedDemoSchool();
        if (self) {
            restarted = true;
            Routes::restartAtGate(self);
        }
    } catch (const PostgrestException& e) {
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
    if (self)
        self->setSaving(false);
}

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
    if (!self)
        co_return;
    self->m_isCancelling = false;
    if (!signedOut) {
        self->m_save->setEnabled(true);
        self->m_cancel->setEnabled(true);
    }
}
