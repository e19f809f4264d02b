/*
 * Builds and runs the quarterly record export dialog for one group and trimester, plus the
 * ExportSectionCard widget that holds each section's switch and options. The constructor reads the
 * theme colour and default period, build() creates every widget once, and refresh() then copies
 * the shared m_state (kept by the ExportRegistroLogic functions) onto those widgets after each
 * change. Picking a folder and generating the record run as detached coroutines holding a
 * QPointer, so they can find out whether the dialog was closed while they waited.
 * generarRegistro() sets m_state.generating, which locks the controls until the export finishes or
 * fails.
 */
#include "pages/exportacion/export_registro_modal.h"

#include "widgets/modal_barrier.h"

#include "plugins/folder_picker/folder_picker_client.h"
#include "plugins/url_opener/url_opener_client.h"
#include "providers/alumno_provider.h"
#include "providers/app_stores.h"
#include "providers/asistencia_provider.h"
#include "providers/calendario_provider.h"
#include "providers/calificacion_provider.h"
#include "providers/centro_trabajo_provider.h"
#include "providers/evidencia_provider.h"
#include "providers/grupo_provider.h"
#include "providers/rasgo_evaluacion_provider.h"
#include "providers/theme_provider.h"
#include "services/export_service.h"
#include "services/platform.h"
#include "utils/detached.h"
#include "widgets/app_look.h"
#include "widgets/busy_button.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/dialog_keys.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/message_bar_host.h"
#include "widgets/outlined_dropdown.h"
#include "widgets/paint_first.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <exception>

using namespace MaterialColors;
namespace Logic = ExportRegistroLogic;
using Logic::Section;

namespace {

// Fixed width of the dialog in pixels; refresh() also uses it to size the elided folder text.
constexpr int kDialogWidth = 420;

QLabel* label(const QString& text, int px, QFont::Weight weight, const QColor& color, QWidget* parent) {
    return AppLabels::plain(text, px, weight, color, parent);
}

// QLabel draws its text with the WindowText palette role, so changing that role recolours the
// label without a style sheet.
void setColor(QLabel* l, const QColor& color) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
}

// A flat text button in the primary colour, grey while disabled.
QString textButtonStyle(const QColor& primary) {
    // The hover background is the primary colour at alpha 20 of 255, about 8%, written as
    // #AARRGGBB by QColor::HexArgb.
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: none; border-radius: 8px;"
                          " padding: 8px 14px; }"
                          "QPushButton:hover { background: %2; }"
                          "QPushButton:disabled { color: #9E9E9E; }")
        .arg(primary.name(), QColor(primary.red(), primary.green(), primary.blue(), 20).name(QColor::HexArgb));
}

// A function-local static, so one opener is shared by every dialog and by the static openFolder();
// an empty function means the platform opener is used.
ExportRegistroModal::FolderOpener& folderOpener() {
    static ExportRegistroModal::FolderOpener opener;
    return opener;
}

// Not awaited by anyone: the system shows the folder, and its answer is not
// looked at.
QCoro::Task<void> openWithPlatform(QUrl url) {
    // The URL is taken by value because the coroutine can outlive the caller's copy.
    const plumaris::plugins::UrlOpenerClient opener(Platform::messenger());
    co_await opener.open(url);
}

} // namespace

// The layout is a title column with the check box pinned to the top right, then the options
// widget. Section option rows are added to the options widget later by the dialog. The fade
// animation drives paintState() from 0 (unchecked look) to 1 (checked look) over 200 ms.
ExportSectionCard::ExportSectionCard(const QString& title, const QString& subtitle, const QColor& primary,
                                     QWidget* parent)
    : Card(parent), m_primary(primary) {
    setRadius(12);
    setBorderWidth(1.5);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 8, 12);
    column->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = label(title, 15, QFont::Bold, QColor(grey900), this);
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    texts->addWidget(m_title);
    QLabel* sub = label(subtitle, 12, QFont::Normal, QColor(grey600), this);
    sub->setWordWrap(true);
    texts->addWidget(sub);
    head->addLayout(texts, 1);
    m_check = new QCheckBox(this);
    m_check->setObjectName(QStringLiteral("sectionCheck"));
    head->addWidget(m_check, 0, Qt::AlignTop);
    column->addLayout(head);
    m_options = new QWidget(this);
    m_options->setObjectName(QStringLiteral("sectionOptions"));
    auto* optionRows = new QVBoxLayout(m_options);
    optionRows->setContentsMargins(0, 6, 6, 0);
    optionRows->setSpacing(6);
    column->addWidget(m_options);
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(200);
    // Every animation step repaints colours at the current point, and paintState() stores it in
    // m_t so a reversed toggle starts from there.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { paintState(v.toReal()); });
    // Only user clicks reach the outer toggled signal, because setChecked() blocks the check box's
    // signals.
    connect(m_check, &QCheckBox::toggled, this, &ExportSectionCard::toggled);
    // Starts in the unchecked look with no animation; the dialog's first refresh() sets the real
    // state.
    paintState(0.0);
}

bool ExportSectionCard::isChecked() const {
    return m_check->isChecked();
}

// Called by refresh() to mirror the state. The options show or hide at once, and only the colours
// fade.
void ExportSectionCard::setChecked(bool checked) {
    {
        // The blocker stops this programmatic change from emitting toggled, which would call
        // toggleSection() and refresh() again.
        const QSignalBlocker block(m_check);
        m_check->setChecked(checked);
    }
    m_options->setVisible(checked);
    const qreal target = checked ? 1.0 : 0.0;
    // qFuzzyCompare cannot compare values near zero, so both sides are shifted by 1.0. If the
    // colours already sit at the target, no animation is started.
    if (qFuzzyCompare(m_t + 1.0, target + 1.0))
        return;
    m_fade->stop();
    // A hidden card, such as one set before the dialog is first shown, jumps straight to the
    // target instead of animating unseen.
    if (!isVisible()) {
        paintState(target);
        return;
    }
    // Starting from m_t rather than 0 or 1 lets a toggle in mid-fade reverse smoothly.
    m_fade->setStartValue(m_t);
    m_fade->setEndValue(target);
    m_fade->start();
}

void ExportSectionCard::paintState(qreal t) {
    m_t = t;
    QColor tint = m_primary;
    tint.setAlphaF(0.08f);
    // The checked background is white with 8% of the primary colour laid over it, per channel 1 −
    // 0.08 + 0.08·c; a primary red of 0 gives 0.92, a red of 1 stays 1. t is the weight handed to
    // AppColors::mix between white and that tint.
    setBackground(AppColors::mix(QColor(Qt::white), QColor::fromRgbF(float(1 - 0.08 + 0.08 * m_primary.redF()),
                                                           float(1 - 0.08 + 0.08 * m_primary.greenF()),
                                                           float(1 - 0.08 + 0.08 * m_primary.blueF())),
                      t));
    // Border and title use the same weight t, moving from the grey tones to the primary colour.
    setBorderColor(AppColors::mix(QColor(grey300), m_primary, t));
    setColor(m_title, AppColors::mix(QColor(grey900), m_primary, t));
}

// The dialog deletes itself on close, which is why the coroutines below hold it through QPointer.
ExportRegistroModal::ExportRegistroModal(QString grupoId, QString grupoNombre, int trimestre, QWidget* parent)
    : QDialog(parent), m_grupoId(std::move(grupoId)), m_grupoNombre(std::move(grupoNombre)), m_trimestre(trimestre) {
    ModalBarrier::install(this);
    setObjectName(QStringLiteral("exportRegistroModal"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("Registro Trimestral"));
    setStyleSheet(QStringLiteral("QDialog#exportRegistroModal { background: white; }"));
    // blue700 is used whenever there is no current store or the theme throws.
    m_primary = QColor(blue700);
    try {
        if (AppStores::hasCurrent())
            m_primary = AppStores::current().theme().currentTheme().toThemeData().primary;
    } catch (const std::exception& e) {
        qWarning() << "Export dialog: theme unavailable:" << e.what();
    }
    // The period is known before the dialog is first drawn.
    loadDefaultDates();
    // build() must run before refresh(), which writes to the labels and cards that build()
    // creates.
    build();
    refresh();
}

// Replaces the opener for all dialogs, since it is stored in a single static.
void ExportRegistroModal::setFolderOpener(FolderOpener opener) {
    folderOpener() = std::move(opener);
}

void ExportRegistroModal::loadDefaultDates() {
    try {
        // With no stored calendar, the fallback calendar provides the trimester range; only an
        // exception leaves m_state.periodo unset.
        const auto& stored = AppStores::current().calendario().calendario();
        const CalendarioEscolar calendario = stored ? *stored : CalendarioEscolar::fallback();
        m_state.periodo = calendario.getTrimesterRange(m_trimestre);
    } catch (const std::exception& e) {
        // "Cargando fechas..." stays, and the teacher can pick the period.
        qWarning() << "Export dialog: no trimester dates:" << e.what();
    }
}

ExportSectionCard* ExportRegistroModal::buildSectionCard(const QString& title, const QString& subtitle,
                                                         const QString& name) {
    auto* card = new ExportSectionCard(title, subtitle, m_primary);
    card->setObjectName(name);
    return card;
}

// Adds one "label: dropdown" row to parent's layout, so parent must already have a layout. items
// must not be empty, since its first value becomes the starting choice. onChosen gets the value
// string, not the shown text.
QWidget* ExportRegistroModal::buildOptionDropdown(QWidget* parent, const QString& text,
                                                  const QList<std::pair<QString, QString>>& items, const QString& name,
                                                  std::function<void(const QString&)> onChosen) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(label(text, 13, QFont::Medium, QColor(grey800), row));
    auto* dropdown = new OutlinedDropdown(QString(), row);
    dropdown->setObjectName(name);
    for (const auto& [shown, value] : items)
        dropdown->addItem(shown, value);
    // Only the widget is set here; m_state is not written, so the state's own defaults must match
    // the first entry of each list.
    dropdown->setValue(items.first().second);
    connect(dropdown, &OutlinedDropdown::valueChanged, this, [onChosen = std::move(onChosen)](const QVariant& v) {
        // Invalid values, such as when the dropdown is cleared, are not passed on.
        if (v.isValid())
            onChosen(v.toString());
    });
    layout->addWidget(dropdown, 1);
    parent->layout()->addWidget(row);
    return row;
}

void ExportRegistroModal::build() {
    setFixedWidth(kDialogWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("exportContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 18, 20, 12);
    column->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(new IconLabel(QStringLiteral("download"), 26, m_primary, content));
    QLabel* title = label(QStringLiteral("Registro Trimestral"), 20, QFont::Bold, QColor(grey900), content);
    title->setObjectName(QStringLiteral("exportTitle"));
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    QLabel* intro = label(Logic::introTexto(m_trimestre), 13, QFont::Normal, QColor(grey700), content);
    intro->setObjectName(QStringLiteral("exportIntro"));
    intro->setWordWrap(true);
    column->addWidget(intro);

    // Builds a grey info panel with an icon, a heading and a value label, and hands the value
    // label back through the reference so refresh() can fill it. It returns the panel's "Cambiar"
    // button for the caller to connect.
    auto panel = [&](const QString& icon, const QString& heading, QLabel*& value, const QString& valueName,
                     const QString& buttonName) {
        auto* card = new Card(content);
        card->setRadius(10);
        card->setBackground(QColor(grey100));
        card->setBorderColor(QColor());
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 10, 8, 10);
        row->setSpacing(10);
        row->addWidget(new IconLabel(icon, 22, m_primary, card), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(label(heading, 13, QFont::Bold, QColor(grey900), card));
        value = label(QString(), 12, QFont::Normal, QColor(grey700), card);
        value->setObjectName(valueName);
        value->setMinimumWidth(10);
        // An Ignored horizontal policy keeps a long folder path from widening the fixed-width
        // dialog; refresh() elides the text instead.
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(value);
        row->addLayout(texts, 1);
        auto* change = new QPushButton(QStringLiteral("Cambiar"), card);
        change->setObjectName(buttonName);
        change->setFlat(true);
        change->setCursor(Qt::PointingHandCursor);
        change->setFont(AppFonts::font(13, QFont::Medium));
        change->setStyleSheet(textButtonStyle(m_primary));
        row->addWidget(change, 0, Qt::AlignVCenter);
        column->addWidget(card);
        return change;
    };
    QPushButton* cambiarPeriodo = panel(QStringLiteral("calendar_month"), QStringLiteral("Periodo a evaluar"), m_periodo,
                                        QStringLiteral("periodoLabel"), QStringLiteral("cambiarPeriodoButton"));
    connect(cambiarPeriodo, &QPushButton::clicked, this, &ExportRegistroModal::seleccionarRangos);
    QPushButton* cambiarCarpeta = panel(QStringLiteral("folder"), QStringLiteral("Carpeta de destino"), m_carpeta,
                                        QStringLiteral("carpetaLabel"), QStringLiteral("cambiarCarpetaButton"));
    connect(cambiarCarpeta, &QPushButton::clicked, this, [this] {
        // Ignored while an export runs. The QPointer lets the coroutine notice the dialog was
        // deleted while the picker was open.
        if (!m_state.generating)
            startDetached(elegirCarpeta(QPointer<ExportRegistroModal>(this)), "Export folder picker");
    });

    const QList<std::pair<QString, QString>> nameFormats{{QStringLiteral("MAYÚSCULAS"), QStringLiteral("mayusculas")},
                                                         {QStringLiteral("Tipo oración"), QStringLiteral("tipoOracion")}};
    // Any value other than "tipoOracion" maps to mayúsculas.
    auto toFormat = [](const QString& v) {
        return v == QLatin1String("tipoOracion") ? NameFormat::tipoOracion : NameFormat::mayusculas;
    };
    m_cards[0] = buildSectionCard(QStringLiteral("Datos de Alumnos"),
                                  QStringLiteral("Exporta la matrícula y datos básicos de los alumnos."),
                                  QStringLiteral("seccionAlumnos"));
    buildOptionDropdown(m_cards[0]->options(), QStringLiteral("Formato de nombre:"), nameFormats,
                        QStringLiteral("formatoAlumnos"),
                        [this, toFormat](const QString& v) { m_state.formatoAlumnos = toFormat(v); });
    m_cards[1] = buildSectionCard(QStringLiteral("Reporte de Asistencias"),
                                  QStringLiteral("Tablas por mes con registros pre-procesados."),
                                  QStringLiteral("seccionAsistencia"));
    buildOptionDropdown(m_cards[1]->options(), QStringLiteral("Formato de nombre:"), nameFormats,
                        QStringLiteral("formatoAsistencia"),
                        [this, toFormat](const QString& v) { m_state.formatoAsistencia = toFormat(v); });
    m_cards[2] = buildSectionCard(QStringLiteral("Evaluación por Campo Formativo"),
                                  QStringLiteral("Hojas desglosadas por campo con evidencias y cálculos."),
                                  QStringLiteral("seccionEvaluacion"));
    buildOptionDropdown(m_cards[2]->options(), QStringLiteral("Formato de nombre:"), nameFormats,
                        QStringLiteral("formatoEvaluacion"),
                        [this, toFormat](const QString& v) { m_state.formatoEvaluacion = toFormat(v); });
    buildOptionDropdown(m_cards[2]->options(), QStringLiteral("Nivel de detalle:"),
                        {{QStringLiteral("Detallado (por actividad)"), QStringLiteral("detallado")},
                         {QStringLiteral("Resumido (por rasgo)"), QStringLiteral("resumido")},
                         {QStringLiteral("Compacto (solo promedio)"), QStringLiteral("compacto")}},
                        QStringLiteral("nivelDetalle"),
                        [this](const QString& v) { Logic::chooseDetalle(m_state, v); });
    m_cards[3] = buildSectionCard(QStringLiteral("Concentrado de Calificaciones"),
                                  QStringLiteral("Concentrado general de disciplinas por campo formativo."),
                                  QStringLiteral("seccionConcentrado"));
    // The order here must match m_cards and the array in refresh(): index 0 is alumnos through 3
    // concentrado.
    const Section sections[] = {Section::alumnos, Section::asistencia, Section::evaluacion, Section::concentrado};
    for (int i = 0; i < 4; ++i) {
        const Section section = sections[i];
        connect(m_cards[i], &ExportSectionCard::toggled, this, [this, section](bool on) { toggleSection(section, on); });
        column->addWidget(m_cards[i]);
    }

    column->addSpacing(4);
    column->addWidget(label(QStringLiteral("Formato de Archivo"), 15, QFont::Bold, QColor(grey900), content));
    // Excel's subtitle is empty, so refresh() hides it while Excel is selectable.
    const struct {
        ExportFormat format;
        const char* title;
        const char* subtitle;
        const char* name;
    } choices[] = {{ExportFormat::excel, "Excel (.xlsx)", "", "formatoExcel"},
                   {ExportFormat::word, "Word (.docx)", "Orientación horizontal automática", "formatoWord"},
                   {ExportFormat::pdf, "PDF (.pdf)", "Orientación horizontal para imprimir", "formatoPdf"}};
    for (int i = 0; i < 3; ++i) {
        FormatChoice& f = m_formats[size_t(i)];
        f.format = choices[i].format;
        f.subtitleText = QString::fromUtf8(choices[i].subtitle);
        auto* row = new QWidget(content);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        f.radio = new QRadioButton(row);
        f.radio->setObjectName(QString::fromLatin1(choices[i].name));
        // Qt's own exclusivity is off; refresh() checks each radio from m_state.formato, so the
        // state alone decides which one shows checked, including after a click on an already
        // checked one.
        f.radio->setAutoExclusive(false);
        layout->addWidget(f.radio, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        f.title = label(QString::fromUtf8(choices[i].title), 14, QFont::Medium, QColor(grey900), row);
        texts->addWidget(f.title);
        f.subtitle = label(f.subtitleText, 12, QFont::Normal, QColor(grey600), row);
        f.subtitle->setObjectName(QString::fromLatin1(choices[i].name) + QStringLiteral("Subtitle"));
        texts->addWidget(f.subtitle);
        layout->addLayout(texts, 1);
        const ExportFormat format = f.format;
        // Disabled radios receive no clicks, so chooseFormat() is only reached for formats
        // refresh() judged selectable.
        connect(f.radio, &QRadioButton::clicked, this, [this, format] {
            Logic::chooseFormat(m_state, format);
            refresh();
        });
        column->addWidget(row);
    }
    column->addStretch(1);

    // Only the content scrolls; the Cancelar and Guardar buttons below stay in view.
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("exportScroll"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidget(content);
    outer->addWidget(scroller, 1);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(20, 10, 20, 16);
    actions->setSpacing(10);
    actions->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("cancelarButton"));
    m_cancel->setFlat(true);
    m_cancel->setFont(AppFonts::font(14, QFont::Medium));
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setStyleSheet(textButtonStyle(m_primary));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_cancel);
    m_save = new BusyButton(QStringLiteral("Guardar Reporte"), this);
    m_save->setObjectName(QStringLiteral("guardarReporteButton"));
    m_save->setIcon(MaterialIcons::icon(QStringLiteral("table_view"), 18, Qt::white));
    m_save->setBusyText(QStringLiteral("Generando..."));
    connect(m_save, &QPushButton::clicked, this, [this] {
        // canSave() is asked again here because the click handler can be reached whatever the
        // button showed at the time.
        if (!Logic::canSave(m_state))
            return;
        // generating is set and shown before the coroutine starts, so every control is locked
        // before any store is read.
        m_state.generating = true;
        refresh();
        startDetached(generarRegistro(QPointer<ExportRegistroModal>(this)), "Export");
    });
    actions->addWidget(m_save);
    outer->addLayout(actions);
    DialogKeys::enterPresses(this, m_save);
    // As tall as the content wants, within the window it opens over; the
    // content scrolls beyond that.
    int height = 760;
    if (parentWidget())
        height = std::clamp(parentWidget()->window()->height() - 40, 400, height);
    resize(kDialogWidth, height);
}

// Applies the whole m_state to the widgets; every state change in this dialog ends by calling it.
void ExportRegistroModal::refresh() {
    m_periodo->setText(Logic::periodoTexto(m_state.periodo));
    const QString carpeta = Logic::carpetaTexto(m_state.carpeta);
    m_carpeta->setToolTip(AppLabels::plainToolTip(carpeta));
    // The label gets 220 px (420 − 200), and the full path stays in the tooltip.
    m_carpeta->setText(m_carpeta->fontMetrics().elidedText(carpeta, Qt::ElideRight, kDialogWidth - 200));
    const Section sections[] = {Section::alumnos, Section::asistencia, Section::evaluacion, Section::concentrado};
    for (int i = 0; i < 4; ++i) {
        // setChecked() blocks the check box's signals, so this does not loop back into
        // toggleSection().
        m_cards[i]->setChecked(Logic::sectionOn(m_state, sections[i]));
        m_cards[i]->setEnabled(!m_state.generating);
    }
    for (FormatChoice& f : m_formats) {
        const bool selectable = Logic::isFormatSelectable(m_state, f.format);
        f.radio->setChecked(m_state.formato == f.format);
        f.radio->setEnabled(selectable && !m_state.generating);
        setColor(f.title, selectable ? QColor(grey900) : QColor(grey500));
        setColor(f.subtitle, selectable ? QColor(grey600) : QColor(grey500));
        // An unselectable Word or PDF choice explains why it is locked. Excel keeps its own, empty
        // text and so stays without a subtitle.
        f.subtitle->setText(selectable || f.format == ExportFormat::excel
                                ? f.subtitleText
                                : QStringLiteral("Solo disponible exportando puros alumnos"));
        f.subtitle->setVisible(!f.subtitle->text().isEmpty());
    }
    m_cancel->setEnabled(!m_state.generating);
    m_save->setBusy(m_state.generating);
    // Set after setBusy() so the final enabled state follows canSave(), whatever setBusy() did to
    // it.
    m_save->setEnabled(Logic::canSave(m_state));
}

void ExportRegistroModal::toggleSection(Section section, bool on) {
    if (m_state.generating)
        return;
    // setSection() may also change other parts of the state, such as the chosen format; refresh()
    // shows whatever it left.
    Logic::setSection(m_state, section, on);
    refresh();
}

void ExportRegistroModal::chooseFolder(const QString& folder) {
    m_state.carpeta = folder;
    refresh();
}

void ExportRegistroModal::choosePeriodo(const QDate& start, const QDate& end) {
    if (!start.isValid() || !end.isValid())
        return;
    // Both ends are set to midnight of their day; any further handling of the end date is left to
    // the code that reads the range.
    m_state.periodo = DateTimeRange{QDateTime(start, QTime(0, 0)), QDateTime(end, QTime(0, 0))};
    refresh();
}

void ExportRegistroModal::seleccionarRangos() {
    if (m_state.generating)
        return;
    QDate start;
    QDate end;
    // With no period set, the picker opens on today through 30 days later (2592000 s = 30 ×
    // 86400).
    if (m_state.periodo) {
        start = m_state.periodo->start.date();
        end = m_state.periodo->end.date();
    } else {
        const QDateTime now = Platform::clock().now();
        start = now.date();
        end = now.addSecs(2592000).date();
    }
    // Choices are limited to 2020-01-01 through 2100-01-01. The result goes through
    // choosePeriodo(), which drops invalid dates.
    SpanishDateRangePickerDialog::pick(this, start, end, QDate(2020, 1, 1), QDate(2100, 1, 1), this,
                                       [this](const QDate& s, const QDate& e) { choosePeriodo(s, e); });
}

QCoro::Task<void> ExportRegistroModal::elegirCarpeta(QPointer<ExportRegistroModal> self) {
    try {
        const plumaris::plugins::FolderPickerClient picker(Platform::messenger());
        auto task = picker.getDirectoryPath();
        const std::optional<QString> folder = co_await std::move(task);
        // After the await the dialog may be gone. A cancelled picker (no value) or an empty path
        // keeps the current folder.
        if (self && folder && !folder->isEmpty())
            self->chooseFolder(*folder);
    } catch (const std::exception& e) {
        qWarning() << "Error al seleccionar carpeta:" << e.what();
        // The error bar is only shown on a dialog that still exists and is on screen.
        if (self && self->isVisible())
            showMessageBar(self, QStringLiteral("Error al seleccionar carpeta: ") + QString::fromUtf8(e.what()),
                           MessageKind::Error);
    }
}

// Static, so it can run after the dialog has been accepted and deleted.
void ExportRegistroModal::openFolder(const QString& folder) {
    const QUrl url = QUrl::fromLocalFile(folder);
    if (folderOpener()) {
        folderOpener()(url);
        return;
    }
    startDetached(openWithPlatform(url), "Open export folder");
}

QCoro::Task<void> ExportRegistroModal::generarRegistro(QPointer<ExportRegistroModal> self) {
    if (!self)
        co_return;
    // The store reads below block: "Generando..." goes on the screen first.
    PaintFirst::paintNow(self);
    ExportRequest request;
    // State, group id and trimester are copied up front so the rest works from one snapshot.
    const ExportRegistroState s = self->m_state;
    const QString grupoId = self->m_grupoId;
    const int trimestre = self->m_trimestre;
    try {
        AppStores& stores = AppStores::current();
        request.alumnos = Logic::alumnosDelGrupo(stores.alumnos().alumnos(), grupoId);
        // Attendance is read only when its section is on and a period exists; otherwise
        // request.asistencias keeps its default.
        if (s.asistencia && s.periodo)
            request.asistencias = stores.asistencias().getAsistenciasPorRango(grupoId, s.periodo->start, s.periodo->end);
        if (s.evaluacion) {
            stores.rasgos().loadRasgos(grupoId);
            request.rasgos = stores.rasgos().rasgos();
            stores.evidencias().loadEvidencias(grupoId, trimestre);
            request.evidencias = stores.evidencias().evidencias();
            QStringList ids;
            for (const Evidencia& e : request.evidencias)
                ids.append(e.id);
            // Grades are loaded only for this trimester's evidence ids. With no evidences, the
            // grade store is not touched.
            if (!ids.isEmpty()) {
                stores.calificaciones().loadCalificaciones(ids);
                request.calificaciones = stores.calificaciones().getAllLoadedCalificaciones();
            }
        }
        const Logic::Escuela escuela =
            Logic::escuelaDelGrupo(grupoId, stores.grupos().grupos(), stores.centros().centros());
        request.cicloEscolar = escuela.cicloEscolar;
        request.escuela = escuela.nombre;
    } catch (const std::exception& e) {
        qWarning() << "Export: reading the record failed:" << e.what();
        // The dialog may have closed meanwhile; otherwise the controls are unlocked and an error
        // is shown while it is visible.
        if (!self)
            co_return;
        self->m_state.generating = false;
        self->refresh();
        if (self->isVisible())
            showMessageBar(self, QStringLiteral("Error al generar el registro trimestral."), MessageKind::Error);
        co_return;
    }
    request.formatoAlumnos = Logic::nameFormatValue(s.formatoAlumnos);
    request.formatoAsistencia = Logic::nameFormatValue(s.formatoAsistencia);
    request.formatoEvaluacion = Logic::nameFormatValue(s.formatoEvaluacion);
    request.carpeta = s.carpeta;
    request.trimestre = trimestre;
    request.periodo = s.periodo;
    request.seccionAlumnos = s.alumnos;
    request.seccionAsistencia = s.asistencia;
    request.seccionEvaluacion = s.evaluacion;
    request.seccionConcentrado = s.concentrado;
    request.grupoNombre = self->m_grupoNombre;
    request.formato = Logic::formatText(s.formato);
    request.resumen = s.resumen;
    request.nivelDetalle = s.nivelDetalle;

    auto task = ExportService::generarRegistroTrimestral(std::move(request));
    // The service answers with the output folder, or nothing on failure.
    const std::optional<QString> folder = co_await std::move(task);
    if (!self)
        co_return;
    // generating is cleared before the visibility check, so even a hidden dialog is unlocked.
    self->m_state.generating = false;
    self->refresh();
    if (!self->isVisible())
        co_return;
    if (!folder) {
        showMessageBar(self, QStringLiteral("Error al generar el registro trimestral."), MessageKind::Error);
        co_return;
    }
    openFolder(*folder);
    // The parent is kept before accept(), because accepting closes the dialog, which is then
    // deleted. The success message goes to the parent's message bar.
    QPointer<QWidget> host = self->parentWidget();
    self->accept();
    if (host) {
        MessageBarOptions options;
        options.kind = MessageKind::Success;
        options.background = QColor(green700);
        MessageBarHost::of(host)->showMessage(QStringLiteral("Registro generado con éxito en: ") + *folder, options);
    }
}
