#include "editar_perfil_page.h"

#include "pages/account/account_look.h"
#include "pages/account/date_field.h"
#include "utils/detached.h"
#include "pages/account/gender_choice.h"
#include "pages/account/profile_avatar.h"
#include "services/platform.h"
#include "services/preferences_service.h"
#include "services/profile_sync.h"
#include "supabase/supabase_client.h"
#include "utils/iso_date.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/busy_button.h"
#include "widgets/circular_spinner.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/message_bar_host.h"
#include "widgets/navigator.h"
#include "widgets/outlined_text_field.h"
#include "widgets/validators.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using plumaris::supabase::Json;
using plumaris::supabase::Supabase;

namespace {

const QString kRequired = QStringLiteral("Requerido");
const QString kNoDate = QStringLiteral("Por favor selecciona tu fecha de nacimiento");
const QString kCacheFailed = QStringLiteral("Ocurrió un error al guardar el perfil en este equipo");
const QString kColumns =
    QStringLiteral("nombres, apellido_paterno, apellido_materno, telefono, genero, fecha_nacimiento");

std::string utf8(const QString& text) {
    return text.toStdString();
}

// Text that is not a date gives none.
QDate dateFrom(const QString& text) {
    if (text.isEmpty())
        return {};
    const auto parsed = IsoDate::parse(text);
    return parsed ? parsed->date() : QDate();
}

// A column of the row as text; a null or missing column gives empty text.
QString columnText(const Json& row, const char* column) {
    return plumaris::supabase::textOf(row, column);
}

} // namespace

EditarPerfilPage::EditarPerfilPage(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("EditarPerfilPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#EditarPerfilPage { background-color: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("Editar Perfil"), this);
    m_appBar->setBackButton(true);
    column->addWidget(m_appBar);

    m_body = new QStackedWidget(this);
    auto* waiting = new QWidget(m_body);
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(new CircularSpinner(waiting), 0, Qt::AlignCenter);
    m_body->addWidget(waiting);
    m_body->addWidget(buildContent());
    column->addWidget(m_body, 1);

    chooseGenero(m_genero, false);
    startDetached(loadCurrentProfile(), "Loading the profile");
}

EditarPerfilPage::~EditarPerfilPage() = default;

QWidget* EditarPerfilPage::buildContent() {
    auto* scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* canvas = new QWidget;
    scroll->setWidget(canvas);
    auto* rows = new QVBoxLayout(canvas);
    rows->setContentsMargins(24, 28, 24, 28);
    auto* centre = new QHBoxLayout;
    rows->addLayout(centre);
    rows->addStretch(1);
    centre->addStretch(1);
    auto* box = new QWidget(canvas);
    box->setMaximumWidth(contentMaxWidth);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centre->addWidget(box, 100);
    centre->addStretch(1);

    auto* form = new QVBoxLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    form->addWidget(new ProfileAvatar(44, 52, box), 0, Qt::AlignHCenter);
    form->addSpacing(24);

    auto* choices = new QHBoxLayout;
    choices->setSpacing(12);
    m_maestra = buildGeneroButton(GenderChoice::maestraText(), QStringLiteral("femenino"));
    m_maestro = buildGeneroButton(GenderChoice::maestroText(), QStringLiteral("masculino"));
    choices->addWidget(m_maestra, 1);
    choices->addWidget(m_maestro, 1);
    form->addLayout(choices);
    form->addSpacing(20);

    m_nombres = buildField(QStringLiteral("Nombre(s)"), QStringLiteral("person"));
    m_nombres->setObjectName(QStringLiteral("nombresField"));
    m_nombres->setValidators({Validators::notEmpty(kRequired)});
    form->addWidget(m_nombres);
    form->addSpacing(12);

    auto* surnames = new QHBoxLayout;
    surnames->setSpacing(12);
    m_paterno = buildField(QStringLiteral("Ape. Paterno"), QStringLiteral("badge"));
    m_paterno->setObjectName(QStringLiteral("paternoField"));
    m_paterno->setValidators({Validators::notEmpty(kRequired)});
    m_materno = buildField(QStringLiteral("Ape. Materno"), QStringLiteral("badge"));
    m_materno->setObjectName(QStringLiteral("maternoField"));
    surnames->addWidget(m_paterno, 1, Qt::AlignTop);
    surnames->addWidget(m_materno, 1, Qt::AlignTop);
    form->addLayout(surnames);
    form->addSpacing(12);

    m_fecha = new DateField(QStringLiteral("Fecha de Nacimiento"), box);
    m_fecha->setObjectName(QStringLiteral("fechaField"));
    m_fecha->setPrefixIcon(QStringLiteral("cake"));
    m_fecha->setRadius(10);
    m_fecha->setDateColor(QColor::fromRgba(MaterialColors::blackAt(87)));
    connect(m_fecha, &DateField::clicked, this, [this] {
        if (!m_isSaving)
            seleccionarFecha();
    });
    form->addWidget(m_fecha);
    form->addSpacing(12);

    m_telefono = buildField(QStringLiteral("Teléfono"), QStringLiteral("phone"));
    m_telefono->setObjectName(QStringLiteral("telefonoField"));
    AccountLook::acceptDigitsOnly(m_telefono);
    form->addWidget(m_telefono);
    form->addSpacing(28);

    AccountLook::revalidateWhileInvalid(m_nombres);
    AccountLook::revalidateWhileInvalid(m_paterno);
    connect(m_nombres, &OutlinedTextField::submitted, m_paterno,
            [this] { m_paterno->setFocus(Qt::TabFocusReason); });
    connect(m_paterno, &OutlinedTextField::submitted, m_materno,
            [this] { m_materno->setFocus(Qt::TabFocusReason); });
    connect(m_materno, &OutlinedTextField::submitted, m_telefono,
            [this] { m_telefono->setFocus(Qt::TabFocusReason); });

    m_save = new BusyButton(QStringLiteral("Guardar Cambios"), box);
    m_save->setObjectName(QStringLiteral("saveButton"));
    AccountLook::styleMainButton(m_save);
    m_save->setIcon(MaterialIcons::icon(QStringLiteral("save"), 22, Qt::white));
    m_save->setIconSize(QSize(22, 22));
    m_save->setBusyText(QStringLiteral("Guardando..."));
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_isSaving)
            startDetached(guardarCambios(), "Saving the profile");
    });
    form->addWidget(m_save);
    return scroll;
}

OutlinedTextField* EditarPerfilPage::buildField(const QString& label, const QString& icon) {
    auto* field = new OutlinedTextField(label, this);
    field->setPrefixIcon(icon);
    field->setRadius(10);
    return field;
}

GenderChoice* EditarPerfilPage::buildGeneroButton(const QString& text, const QString& value) {
    GenderChoice::Look look;
    look.radius = 10;
    look.chosenBorderWidth = 1.5;
    look.otherBorderWidth = 1.0;
    look.otherText = QColor::fromRgba(MaterialColors::blackAt(54));
    look.otherBold = true;
    auto* choice = new GenderChoice(text, value, look, this);
    choice->setObjectName(value == QLatin1String("femenino") ? QStringLiteral("maestraChoice")
                                                             : QStringLiteral("maestroChoice"));
    connect(choice, &GenderChoice::clicked, this, [this, value] {
        if (!m_isSaving)
            chooseGenero(value);
    });
    return choice;
}

void EditarPerfilPage::chooseGenero(const QString& value, bool animated) {
    m_genero = value;
    m_maestra->setChosen(value == QLatin1String("femenino"), animated);
    m_maestro->setChosen(value == QLatin1String("masculino"), animated);
}

QDate EditarPerfilPage::fechaNacimiento() const {
    return m_fecha->date();
}

void EditarPerfilPage::setFechaNacimiento(const QDate& date) {
    m_fecha->setDate(date);
}

void EditarPerfilPage::setSaving(bool saving) {
    m_isSaving = saving;
    AccountLook::setBusy(m_save, saving);
}

Json EditarPerfilPage::shownColumns() const {
    Json columns = Json::object();
    columns["nombres"] = utf8(m_nombres->text().trimmed());
    columns["apellido_paterno"] = utf8(m_paterno->text().trimmed());
    columns["apellido_materno"] = utf8(m_materno->text().trimmed());
    // No date yet (an empty or unreadable cache) is none, not an empty text.
    columns["fecha_nacimiento"] =
        m_fecha->date().isValid() ? Json(IsoDate::formatDateUtf8(m_fecha->date())) : Json(nullptr);
    columns["telefono"] = utf8(m_telefono->text().trimmed());
    columns["genero"] = utf8(m_genero);
    return columns;
}

void EditarPerfilPage::loadFromCache() {
    QString nombres, paterno, materno, telefono, genero, fecha;
    try {
        nombres = PreferencesService::getMaestroFirstName();
        paterno = PreferencesService::getMaestroLastName();
        materno = PreferencesService::getMaestroMaterno();
        telefono = PreferencesService::getMaestroPhone();
        genero = PreferencesService::getMaestroGender();
        fecha = PreferencesService::getMaestroBirthDate();
    } catch (const std::exception& e) {
        qWarning().noquote() << "The cached profile could not be read:" << e.what();
    }
    m_nombres->setText(nombres);
    m_paterno->setText(paterno);
    m_materno->setText(materno);
    m_telefono->setText(telefono);
    chooseGenero(genero, false);
    m_fecha->setDate(dateFrom(fecha));
    m_baseline = shownColumns();
    m_isLoading = false;
    m_body->setCurrentIndex(1);
}

QCoro::Task<void> EditarPerfilPage::loadCurrentProfile() {
    QPointer<EditarPerfilPage> self(this);
    loadFromCache();
    try {
        // An edit kept from an earlier save is newer than the row: send it
        // first, and while it cannot be sent keep showing the cache.
        if (hasUnsentProfileEdit()) {
            co_await sendUnsentProfileEdit();
            if (!self)
                co_return;
            if (hasUnsentProfileEdit()) {
                self->m_refreshing = false;
                emit self->refreshFinished();
                co_return;
            }
        }
        const auto user = Supabase::client().auth().currentUser();
        if (user) {
            const auto row = co_await Supabase::client()
                                 .from(ProfileSync::table)
                                 .select(kColumns)
                                 .eq(QStringLiteral("user_id"), user->id)
                                 .maybeSingle();
            if (row && self) {
                self->m_nombres->setText(columnText(*row, "nombres"));
                self->m_paterno->setText(columnText(*row, "apellido_paterno"));
                self->m_materno->setText(columnText(*row, "apellido_materno"));
                self->m_telefono->setText(columnText(*row, "telefono"));
                const Json* genero = plumaris::supabase::memberOf(*row, "genero");
                self->chooseGenero(genero && !genero->is_null() ? columnText(*row, "genero")
                                                                : QStringLiteral("femenino"));
                const QString fecha = columnText(*row, "fecha_nacimiento");
                self->m_fecha->setDate(dateFrom(fecha));
                self->m_baseline = self->shownColumns();
                self->m_rowLoaded = true;
                PreferencesService::saveMaestroProfile(
                    {self->m_nombres->text().trimmed(), self->m_paterno->text().trimmed(), self->m_genero,
                     self->m_materno->text().trimmed(), self->m_telefono->text().trimmed(), fecha});
            }
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Error syncing profile from Supabase: ") +
                                    QString::fromUtf8(e.what());
    }
    if (self) {
        self->m_refreshing = false;
        emit self->refreshFinished();
    }
}

void EditarPerfilPage::seleccionarFecha() {
    const QDate current = m_fecha->date();
    const QDate initial = current.isValid() ? current : QDate(1990, 1, 1);
    SpanishDatePickerDialog::pick(this, initial, QDate(1940, 1, 1), Platform::clock().today(), this,
                                  [this](const QDate& d) {
                                      if (d.isValid() && d != m_fecha->date())
                                          setFechaNacimiento(d);
                                  });
}

QCoro::Task<void> EditarPerfilPage::guardarCambios() {
    if (!OutlinedField::validateAll({m_nombres, m_paterno}))
        co_return;
    if (!m_fecha->date().isValid()) {
        showMessageBar(this, kNoDate, MessageKind::Error, 4000);
        co_return;
    }
    QPointer<EditarPerfilPage> self(this);
    setSaving(true);

    const Json shown = shownColumns();
    MaestroProfile profile{
        m_nombres->text().trimmed(), m_paterno->text().trimmed(),  m_genero,
        m_materno->text().trimmed(), m_telefono->text().trimmed(), IsoDate::formatDate(m_fecha->date())};
    // With the row on screen every column is written; without it, only what
    // the teacher changed from the cache.
    Json columns = Json::object();
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        const bool changed = !m_baseline.contains(it.key()) || m_baseline[it.key()] != it.value();
        if (m_rowLoaded || changed)
            columns[it.key()] = it.value();
    }
    const bool hasChanges = !columns.empty();
    columns["updated_at"] = utf8(ProfileSync::localTimestamp());

    bool reached = false;
    QString userId;
    try {
        const auto user = Supabase::client().auth().currentUser();
        if (user) {
            userId = user->id;
            Json toSend = ProfileSync::unsentColumnsOf(userId).value_or(Json::object());
            for (auto it = columns.begin(); it != columns.end(); ++it)
                toSend[it.key()] = it.value();
            co_await ProfileSync::updateRow(userId, std::move(toSend));
            reached = true;
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Supabase update skipped (offline): ") +
                                    QString::fromUtf8(e.what());
    }

    // The cache is written whether or not the screen is still shown.
    try {
        if (reached)
            ProfileSync::forgetUnsent();
        else if (hasChanges)
            ProfileSync::keepUnsent(userId, columns);
        PreferencesService::saveMaestroProfile(profile);
    } catch (const std::exception& e) {
        qWarning().noquote() << "The profile could not be saved on this machine:" << e.what();
        if (self) {
            self->setSaving(false);
            showMessageBar(self, kCacheFailed, MessageKind::Error);
        }
        co_return;
    }
    if (!self)
        co_return;
    self->setSaving(false);
    MessageBarOptions bar;
    bar.floating = true;
    if (reached) {
        bar.kind = MessageKind::Success;
        const QColor primary = AppTheme::instance()->primary();
        if (primary.isValid())
            bar.background = primary;
    }
    if (auto* host = MessageBarHost::of(self))
        host->showMessage(reached ? savedText : savedLocallyText, bar);
    Navigator* navigator = Navigator::of(self);
    if (navigator && navigator->currentPage() == self)
        navigator->pop(true);
}
