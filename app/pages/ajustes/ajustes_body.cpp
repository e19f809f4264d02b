// The settings screen's list: its sections and rows, as the page builds
// them once, and the Google row, which shows the linked state.

#include "pages/ajustes/ajustes_page.h"

#include "pages/ajustes/ajustes_rows.h"
#include "pages/ajustes/palette_grid.h"
#include "providers/app_stores.h"
#include "providers/theme_provider.h"
#include "widgets/app_theme.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/outlined_dropdown.h"
#include "widgets/switch.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace AjustesLogic;

// Builds every section, in display order, into one vertical layout on `canvas`. The dropdown, the
// switch and the Google row take their first state from `m_estado`, `m_autoSync` and
// `m_googleLinked`, so these must hold their values before this runs.
void AjustesPage::buildBody(QWidget* canvas) {
    using namespace MaterialColors;
    auto* list = new QVBoxLayout(canvas);
    list->setContentsMargins(16, 20, 16, 32);
    list->setSpacing(24);
    // Makes a `SettingsRow` with the given object name. `chevron` adds the arrow, and
    // `busyDisables` collects the row in `m_busyDisabled`. Rows passed false, such as dates,
    // state, profile and Google, are never collected.
    auto row = [this](const QString& name, const QString& icon, QRgb color, const QString& title,
                      const QString& subtitle, bool chevron, bool busyDisables) {
        auto* r = new SettingsRow(icon, QColor::fromRgba(color), title, subtitle);
        r->setObjectName(name);
        if (chevron)
            r->setChevron();
        if (busyDisables)
            m_busyDisabled.append(r);
        return r;
    };

    auto* nube = new SettingsSection(QStringLiteral("Sincronización con la Nube"), canvas);
    auto* respaldar = row(
        QStringLiteral("uploadRow"), QStringLiteral("cloud_upload"), blue, QStringLiteral("Respaldar Ahora"),
        QStringLiteral("Sube tus escuelas, alumnos y asistencias actuales a tu nube segura."), true, true);
    // Upload and download are the first two rows collected in `m_busyDisabled`.
    respaldar->setClickable(true);
    connect(respaldar, &SettingsRow::clicked, this, &AjustesPage::startUpload);
    nube->addRow(respaldar);
    auto* descargar = row(
        QStringLiteral("downloadRow"), QStringLiteral("cloud_download"), orange,
        QStringLiteral("Descargar desde la Nube"),
        QStringLiteral("Recupera la información en otro dispositivo o sobrescribe la actual."), true, true);
    descargar->setClickable(true);
    connect(descargar, &SettingsRow::clicked, this, &AjustesPage::askDownload);
    nube->addRow(descargar);
    list->addWidget(nube);

    auto* ciclo = new SettingsSection(QStringLiteral("Configuración del Ciclo Escolar"), canvas);
    auto* periodos =
        row(QStringLiteral("datesRow"), QStringLiteral("date_range"), indigo,
            QStringLiteral("Periodos de Evaluación"),
            QStringLiteral("Personaliza las fechas de inicio y fin de cada trimestre."), true, false);
    periodos->setClickable(true);
    connect(periodos, &SettingsRow::clicked, this, &AjustesPage::openDatesDialog);
    ciclo->addRow(periodos);
    auto* estadoRow = row(QStringLiteral("estadoRow"), QStringLiteral("map"), teal,
                          QStringLiteral("Estado de la República"),
                          QStringLiteral("Define los días festivos de tu región."), false, false);
    m_estadoDropdown = new OutlinedDropdown;
    m_estadoDropdown->setObjectName(QStringLiteral("estadoDropdown"));
    m_estadoDropdown->setFixedWidth(220);
    // Items are added before `setValue`, so `m_estado` can match one of them.
    m_estadoDropdown->addItems(estados());
    m_estadoDropdown->setValue(m_estado);
    // The value arrives as a `QVariant` and is passed on as text.
    connect(m_estadoDropdown, &OutlinedDropdown::valueChanged, this,
            [this](const QVariant& value) { onEstadoPicked(value.toString()); });
    estadoRow->setTrailing(m_estadoDropdown);
    ciclo->addRow(estadoRow);
    list->addWidget(ciclo);

    auto* auto_ = new SettingsSection(QStringLiteral("Automatización"), canvas);
    auto* autoRow = row(QStringLiteral("autoSyncRow"), QStringLiteral("autorenew"), green,
                        QStringLiteral("Autoguardado Seguro"),
                        QStringLiteral("Respaldar automáticamente en segundo plano cuando estás conectado a "
                                       "internet."),
                        false, true);
    m_switch = new Switch;
    m_switch->setObjectName(QStringLiteral("autoSyncSwitch"));
    m_switch->setChecked(m_autoSync);
    // The lambda receives the switch's new state as `on` and hands it to `onAutoSyncToggled`.
    connect(m_switch, &Switch::clicked, this, [this](bool on) { onAutoSyncToggled(on); });
    autoRow->setTrailing(m_switch);
    auto_->addRow(autoRow);
    list->addWidget(auto_);

    auto* demo = new SettingsSection(QStringLiteral("Herramientas de Demostración"), canvas);
    auto* cargar =
        row(QStringLiteral("seedDemoRow"), QStringLiteral("school"), teal,
            QStringLiteral("Cargar Escuela de Demostración"),
            QStringLiteral("Crea una escuela demo completa en tu cuenta con 25 alumnos y los 3 trimestres "
                           "calificados para pruebas."),
            false, true);
    cargar->setClickable(true);
    connect(cargar, &SettingsRow::clicked, this, &AjustesPage::startSeedDemo);
    demo->addRow(cargar);
    auto* remover = row(QStringLiteral("removeDemoRow"), QStringLiteral("delete_sweep"), red,
                        QStringLiteral("Remover Escuela de Demostración"),
                        QStringLiteral("Elimina de forma segura la escuela de demostración y todas sus "
                                       "calificaciones locales."),
                        false, true);
    // Both destructive rows, this one and local storage, get a red title as well as a red icon.
    remover->setTitleColor(QColor::fromRgba(red));
    remover->setClickable(true);
    connect(remover, &SettingsRow::clicked, this, &AjustesPage::startRemoveDemo);
    demo->addRow(remover);
    list->addWidget(demo);

    auto* avanzado = new SettingsSection(QStringLiteral("Avanzado"), canvas);
    auto* almacenamiento = row(
        QStringLiteral("storageRow"), QStringLiteral("cleaning_services"), red,
        QStringLiteral("Gestión de Almacenamiento Local"),
        QStringLiteral("Libera espacio o soluciona problemas borrando caché y bases de datos."), false, true);
    almacenamiento->setTitleColor(QColor::fromRgba(red));
    almacenamiento->setClickable(true);
    connect(almacenamiento, &SettingsRow::clicked, this, &AjustesPage::openStorageDialog);
    avanzado->addRow(almacenamiento);
    list->addWidget(avanzado);

    auto* perfil = new SettingsSection(QStringLiteral("Mi Perfil"), canvas);
    // A colour of 0 is passed only at creation and is replaced on the next line by the theme's
    // primary colour.
    auto* editar =
        row(QStringLiteral("profileRow"), QStringLiteral("person"), 0, QStringLiteral("Editar mis datos"),
            QStringLiteral("Cambia tu nombre, teléfono o género."), true, false);
    // The theme's primary colour, following the palette.
    editar->setIconColor(AppTheme::instance()->primary());
    // The row is the receiver, so the connection ends when the row is destroyed.
    connect(AppTheme::instance(), &AppTheme::primaryChanged, editar, &SettingsRow::setIconColor);
    editar->setClickable(true);
    connect(editar, &SettingsRow::clicked, this, &AjustesPage::editProfile);
    perfil->addRow(editar);
    list->addWidget(perfil);

    auto* seguridad = new SettingsSection(QStringLiteral("Seguridad y Cuentas"), canvas);
    // Starts with the not-linked subtitle; `paintGoogleRow` at the end of `buildBody` sets the
    // real one.
    m_googleRow = row(QStringLiteral("googleRow"), QStringLiteral("account_circle"), blue,
                      QStringLiteral("Cuenta de Google"), Texts::notLinked, false, false);
    seguridad->addRow(m_googleRow);
    list->addWidget(seguridad);

    auto* soporte = new SettingsSection(QStringLiteral("Soporte Técnico"), canvas);
    auto* reportar =
        row(QStringLiteral("reportRow"), QStringLiteral("report"), amber, QStringLiteral("Reportar un Error"),
            QStringLiteral("Envía los registros técnicos de hoy para que podamos ayudarte."), false, true);
    // A fixed grey send icon marks the row as an action instead of a chevron.
    reportar->setTrailing(new IconLabel(QStringLiteral("send"), 22, QColor(0xFF9E9E9E)));
    reportar->setClickable(true);
    connect(reportar, &SettingsRow::clicked, this, &AjustesPage::startErrorReport);
    soporte->addRow(reportar);
    list->addWidget(soporte);

    auto* apariencia = new SettingsSection(QStringLiteral("Apariencia"), canvas);
    m_palettes = new PaletteGrid(appThemes());
    ThemeProvider& theme = AppStores::current().theme();
    // The first selection passes false as its second argument, while the `ThemeProvider::changed`
    // handler below uses the default.
    m_palettes->setSelectedId(theme.selectedThemeId(), false);
    connect(m_palettes, &PaletteGrid::picked, this, &AjustesPage::onPalettePicked);
    // Keeps the grid's selection in step when the theme changes from anywhere, not only from this
    // grid.
    connect(&theme, &ThemeProvider::changed, this,
            [this] { m_palettes->setSelectedId(AppStores::current().theme().selectedThemeId()); });
    apariencia->addRow(m_palettes);
    list->addWidget(apariencia);
    // The stretch keeps the sections packed at the top when the canvas is taller than its content.
    list->addStretch(1);
    paintGoogleRow();
}

// Sets the subtitle and builds a new trailing widget on each call: a green check when linked,
// otherwise a "Vincular" button that starts `startLinkGoogle`. It can be called again whenever
// `m_googleLinked` changes.
void AjustesPage::paintGoogleRow() {
    m_googleRow->setSubtitle(m_googleLinked ? Texts::linked : Texts::notLinked);
    if (m_googleLinked) {
        auto* check =
            new IconLabel(QStringLiteral("check_circle"), 26, QColor::fromRgba(MaterialColors::green));
        check->setObjectName(QStringLiteral("googleLinkedCheck"));
        m_googleRow->setTrailing(check);
        // A linked account gets no button, so linking cannot be started again from this row.
        return;
    }
    auto* button = new QPushButton(QStringLiteral("Vincular"));
    button->setObjectName(QStringLiteral("linkGoogleButton"));
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, &AjustesPage::startLinkGoogle);
    m_googleRow->setTrailing(button);
}
