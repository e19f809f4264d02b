/*
 * Profile editing screen. The constructor shows a spinner page in a stacked widget, builds the
 * form page and starts loadCurrentProfile without waiting. That coroutine fills the form from
 * cached preferences at once, then tries to send any unsent edit and load the row, refreshing the
 * form and the cache when a row arrives. guardarCambios validates, saves through ProfileService
 * against m_baseline, writes the cache and closes the page. Both coroutines keep a QPointer and
 * check it after each await, because the page can be destroyed while one waits.
 */
#include "editar_perfil_page.h"

#include "pages/account/account_look.h"
#include "pages/account/perfil_form.h"
#include "pages/account/profile_avatar.h"
#include "services/preferences_service.h"
#include "services/profile_service.h"
#include "utils/detached.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/busy_button.h"
#include "widgets/circular_spinner.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/message_bar_host.h"
#include "widgets/navigator.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

namespace {
const QString kNoDate = QStringLiteral("Por favor selecciona tu fecha de nacimiento");
const QString kCacheFailed = QStringLiteral("Ocurrió un error al guardar el perfil en este equipo");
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
    // Index 0 holds the spinner and index 1 the form; loadFromCache switches to index 1.
    auto* waiting = new QWidget(m_body);
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(new CircularSpinner(waiting), 0, Qt::AlignCenter);
    m_body->addWidget(waiting);
    m_body->addWidget(buildContent());
    column->addWidget(m_body, 1);

    // This has to come after the body is built, because loadFromCache runs synchronously inside it
    // and writes into m_form.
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
    // Caps the form's width; with a stretch of 100 against 1 on each side, the box fills up to
    // this width and stays centred.
    box->setMaximumWidth(contentMaxWidth);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centre->addWidget(box, 100);
    centre->addStretch(1);

    auto* form = new QVBoxLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    form->addWidget(new ProfileAvatar(44, 52, box), 0, Qt::AlignHCenter);
    form->addSpacing(24);

    m_form = new PerfilForm(PerfilForm::Kind::edit, box);
    form->addWidget(m_form);
    form->addSpacing(28);

    m_save = new BusyButton(QStringLiteral("Guardar Cambios"), box);
    m_save->setObjectName(QStringLiteral("saveButton"));
    AccountLook::styleMainButton(m_save);
    m_save->setIcon(MaterialIcons::icon(QStringLiteral("save"), 22, Qt::white));
    m_save->setIconSize(QSize(22, 22));
    m_save->setBusyText(QStringLiteral("Guardando..."));
    // Clicks that arrive while a save is running are dropped, so two saves never overlap.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_isSaving)
            startDetached(guardarCambios(), "Saving the profile");
    });
    form->addWidget(m_save);
    return scroll;
}

QString EditarPerfilPage::genero() const {
    return m_form->genero();
}

QDate EditarPerfilPage::fechaNacimiento() const {
    return m_form->fechaNacimiento();
}

void EditarPerfilPage::setFechaNacimiento(const QDate& date) {
    m_form->setFechaNacimiento(date);
}

OutlinedTextField* EditarPerfilPage::nombresField() const {
    return m_form->nombresField();
}

OutlinedTextField* EditarPerfilPage::paternoField() const {
    return m_form->paternoField();
}

OutlinedTextField* EditarPerfilPage::maternoField() const {
    return m_form->maternoField();
}

OutlinedTextField* EditarPerfilPage::telefonoField() const {
    return m_form->telefonoField();
}

DateField* EditarPerfilPage::fechaField() const {
    return m_form->fechaField();
}

GenderChoice* EditarPerfilPage::maestraChoice() const {
    return m_form->maestraChoice();
}

GenderChoice* EditarPerfilPage::maestroChoice() const {
    return m_form->maestroChoice();
}

// Locks the form and shows the busy button together, so no field can change while the values shown
// are being saved.
void EditarPerfilPage::setSaving(bool saving) {
    m_isSaving = saving;
    m_form->setLocked(saving);
    AccountLook::setBusy(m_save, saving);
}

void EditarPerfilPage::loadFromCache() {
    MaestroProfile cached;
    // If a getter throws, fields read before it keep their values and the rest stay default; the
    // form is filled and shown either way.
    try {
        cached.nombres = PreferencesService::getMaestroFirstName();
        cached.apellidos = PreferencesService::getMaestroLastName();
        cached.apellidoMaterno = PreferencesService::getMaestroMaterno();
        cached.telefono = PreferencesService::getMaestroPhone();
        cached.genero = PreferencesService::getMaestroGender();
        cached.fechaNacimiento = PreferencesService::getMaestroBirthDate();
    } catch (const std::exception& e) {
        qWarning().noquote() << "The cached profile could not be read:" << e.what();
    }
    m_form->setValues(cached, false);
    // The baseline is taken from the form after filling, so later comparisons see exactly what the
    // form shows.
    m_baseline = m_form->values();
    m_isLoading = false;
    m_body->setCurrentIndex(1);
}

QCoro::Task<void> EditarPerfilPage::loadCurrentProfile() {
    QPointer<EditarPerfilPage> self(this);
    // This runs before the first await, so the form is on screen even if sending or loading later
    // fails.
    loadFromCache();
    try {
        // An edit kept from an earlier save is newer than the row: send it
        // first, and while it cannot be sent keep showing the cache.
        if (ProfileService::hasUnsentEdit()) {
            auto send = ProfileService::sendUnsentEdit();
            co_await std::move(send);
            if (!self)
                co_return;
            // When the edit is still unsent, the row is not loaded, and the form keeps the cached
            // values.
            if (ProfileService::hasUnsentEdit()) {
                self->m_refreshing = false;
                emit self->refreshFinished();
                co_return;
            }
        }
        auto load = ProfileService::loadRow();
        const std::optional<MaestroProfile> row = co_await std::move(load);
        // With no row, the cached values stay on screen and m_rowLoaded stays false, so a later
        // save writes only the changes.
        if (row && self) {
            self->m_form->setValues(*row, true);
            self->m_baseline = self->m_form->values();
            self->m_rowLoaded = true;
            // The cache gets the fields as now shown, the birth date as the row has it.
            MaestroProfile cached = self->m_baseline;
            cached.fechaNacimiento = row->fechaNacimiento;
            PreferencesService::saveMaestroProfile(cached);
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Error syncing profile from Supabase: ") +
                                    QString::fromUtf8(e.what());
    }
    // refreshFinished is emitted on every path that reaches here, including after an exception, as
    // long as the page still exists.
    if (self) {
        self->m_refreshing = false;
        emit self->refreshFinished();
    }
}

QCoro::Task<void> EditarPerfilPage::guardarCambios() {
    if (!m_form->validate())
        co_return;
    // The date is checked separately and reported in a message bar.
    if (!m_form->fechaNacimiento().isValid()) {
        showMessageBar(this, kNoDate, MessageKind::Error, 4000);
        co_return;
    }
    QPointer<EditarPerfilPage> self(this);
    setSaving(true);

    // With the row on screen every column is written; without it, only what
    // the teacher changed from the cache.
    const MaestroProfile shown = m_form->values();
    bool reached = false;
    // The cache is written whether or not the screen is still shown.
    try {
        // m_rowLoaded decides whether ProfileService writes every column or only the differences
        // from m_baseline, the values from the last load.
        auto save = ProfileService::saveEdit(shown, m_baseline, m_rowLoaded);
        reached = co_await std::move(save);
        // The cache is written only if saveEdit completes without throwing. reached being false
        // still writes the cache, and the message then reads savedLocallyText.
        PreferencesService::saveMaestroProfile(shown);
    } catch (const std::exception& e) {
        qWarning().noquote() << "The profile could not be saved on this machine:" << e.what();
        if (self) {
            self->setSaving(false);
            showMessageBar(self, kCacheFailed, MessageKind::Error);
        }
        co_return;
    }
    // If the page is gone, the cache is already written and there is nothing left to update.
    if (!self)
        co_return;
    self->setSaving(false);
    MessageBarOptions bar;
    bar.floating = true;
    // Only a save that reached its target gets the success kind and the theme's primary colour as
    // background.
    if (reached) {
        bar.kind = MessageKind::Success;
        const QColor primary = AppTheme::instance()->primary();
        if (primary.isValid())
            bar.background = primary;
    }
    if (auto* host = MessageBarHost::of(self))
        host->showMessage(reached ? savedText : savedLocallyText, bar);
    Navigator* navigator = Navigator::of(self);
    // The page pops only while it is still the navigator's current page, so a page pushed on top
    // meanwhile is not closed.
    if (navigator && navigator->currentPage() == self)
        navigator->pop(true);
}
