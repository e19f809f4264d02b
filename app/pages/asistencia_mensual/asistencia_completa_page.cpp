/*
 * Builds the monthly attendance screen of one group: a page with a back bar placed over an
 * AsistenciaTabView, which owns an AsistenciaGridModel and shows it through an AsistenciaGridView.
 * The view switches between an empty message, used when the group has no students, and its
 * content; inside the content it switches between a spinner and the grid while the month loads.
 * refresh() is the one redraw path: it reads students, attendance and calendar from the app stores
 * and runs on every store change. Taps become pending edits in the model, and guardarCambios
 * writes them through the attendance store. m_isSaving blocks taps, month changes and "Ir a Hoy"
 * while a save is running.
 */
#include "pages/asistencia_mensual/asistencia_completa_page.h"

#include "pages/asistencia_mensual/asistencia_grid_model.h"
#include "pages/asistencia_mensual/asistencia_grid_view.h"
#include "pages/asistencia_mensual/asistencia_mensual_logic.h"
#include "providers/alumno_provider.h"
#include "providers/app_stores.h"
#include "providers/asistencia_provider.h"
#include "providers/calendario_provider.h"
#include "services/platform.h"
#include "utils/asistencia_text.h"
#include "widgets/app_look.h"
#include "widgets/app_theme.h"
#include "widgets/busy_button.h"
#include "widgets/card_shadow.h"
#include "widgets/circular_spinner.h"
#include "widgets/icon_button.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/message_bar_host.h"
#include "widgets/navigator.h"
#include "widgets/paint_first.h"
#include "widgets/responsive_row.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

using namespace MaterialColors;
namespace Logic = AsistenciaMensualLogic;

namespace {

// The slider's integer range 0..kSliderSteps stands for a fraction 0.0..1.0 of the grid's day
// scroll; for example, a position of 250 becomes 0.25 in moveSlider.
constexpr int kSliderSteps = 1000;

QDate today() {
    return Platform::clock().today();
}

QLabel* plainLabel(const QString& text, int px, QFont::Weight weight, const QColor& color, QWidget* parent) {
    return AppLabels::plain(text, px, weight, color, parent);
}

// A 20 x 20 rounded box of the legends.
class LegendBox : public QWidget {
public:
    // An invalid border means no outline. A non-empty letter is drawn instead of the icon, and
    // with neither the box is only filled.
    LegendBox(QColor fill, QColor border, QString letter, QString icon, QColor iconColor, QWidget* parent)
        : QWidget(parent), m_fill(fill), m_border(border), m_letter(std::move(letter)), m_icon(std::move(icon)),
          m_iconColor(iconColor) {
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The letter is drawn in the border colour, so a state box shows its letter in the state's
        // full colour.
        p.setPen(m_border.isValid() ? QPen(m_border, 1) : Qt::NoPen);
        p.setBrush(m_fill);
        // The half-pixel inset keeps the 1 px outline inside the 20 x 20 widget instead of being
        // clipped at its edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        if (!m_letter.isEmpty()) {
            QFont f = font();
            f.setPixelSize(11);
            f.setBold(true);
            p.setFont(f);
            p.setPen(m_border);
            p.drawText(rect(), Qt::AlignCenter, m_letter);
        } else if (!m_icon.isEmpty()) {
            // A 14 px icon at (3, 3) leaves 3 px on each side of the 20 px box, which centres it.
            p.drawPixmap(3, 3, MaterialIcons::pixmap(m_icon, 14, m_iconColor, devicePixelRatioF()));
        }
    }

private:
    QColor m_fill, m_border;
    QString m_letter, m_icon;
    QColor m_iconColor;
};

// Builds a 1 px separator: with autofill on, the palette's Window colour becomes the line's
// colour.
QWidget* line(QWidget* parent, const QColor& color) {
    auto* l = new QWidget(parent);
    l->setFixedHeight(1);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, color);
    l->setPalette(p);
    return l;
}

} // namespace

// m_mesActual starts as today's date, not the 1st; only its year and month are used, and the model
// cuts it down to the first day.
AsistenciaTabView::AsistenciaTabView(QString grupoId, QWidget* parent)
    : QWidget(parent), m_grupoId(std::move(grupoId)), m_mesActual(today()) {
    setObjectName(QStringLiteral("asistenciaTabView"));
    m_model = new AsistenciaGridModel(this);
    // The order of addWidget sets the pages: index 0 is the empty message and index 1 the content,
    // and refresh() relies on these numbers.
    m_body = new QStackedLayout(this);

    auto* empty = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(empty);
    QLabel* emptyText = plainLabel(QStringLiteral("No hay alumnos para pasar lista"), 16, QFont::Normal,
                                   QColor(grey600), empty);
    emptyText->setObjectName(QStringLiteral("sinAlumnos"));
    emptyColumn->addWidget(emptyText, 0, Qt::AlignCenter);
    m_body->addWidget(empty);

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header bar.
    auto* header = new QWidget(content);
    header->setObjectName(QStringLiteral("asistenciaHeader"));
    header->setAutoFillBackground(true);
    QPalette hp = header->palette();
    hp.setColor(QPalette::Window, QColor(grey50));
    header->setPalette(hp);
    // The month's controls on the left, the legend and the save button on
    // the right; where the window is too narrow for both side by side, the
    // right group goes to a second row instead of widening the window.
    auto* groups = new ResponsiveRow(header);
    groups->setContentsMargins(12, 8, 16, 8);
    groups->setHorizontalSpacing(8);
    groups->setVerticalSpacing(8);
    groups->setRowAlignment(Qt::AlignVCenter);
    auto* nav = new QWidget(header);
    nav->setObjectName(QStringLiteral("asistenciaHeaderMes"));
    auto* row = new QHBoxLayout(nav);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* prev = new IconButton(QStringLiteral("chevron_left"), 24, QColor(grey800), nav);
    prev->setObjectName(QStringLiteral("mesAnterior"));
    connect(prev, &QAbstractButton::clicked, this, [this] { cambiarMes(-1); });
    row->addWidget(prev);
    m_monthLabel = plainLabel(QString(), 17, QFont::Bold, QColor(grey900), nav);
    m_monthLabel->setObjectName(QStringLiteral("mesTitulo"));
    m_monthLabel->setMinimumWidth(150);
    m_monthLabel->setAlignment(Qt::AlignCenter);
    row->addWidget(m_monthLabel);
    auto* next = new IconButton(QStringLiteral("chevron_right"), 24, QColor(grey800), nav);
    next->setObjectName(QStringLiteral("mesSiguiente"));
    connect(next, &QAbstractButton::clicked, this, [this] { cambiarMes(1); });
    row->addWidget(next);
    auto* hoy = new QPushButton(QStringLiteral("Ir a Hoy"), nav);
    hoy->setObjectName(QStringLiteral("irAHoy"));
    hoy->setProperty("variant", QStringLiteral("outlined"));
    hoy->setCursor(Qt::PointingHandCursor);
    connect(hoy, &QPushButton::clicked, this, &AsistenciaTabView::irAHoy);
    row->addWidget(hoy);
    row->addSpacing(16);
    row->addWidget(new IconLabel(QStringLiteral("swap_horiz"), 20, QColor(grey600), nav));
    row->addWidget(plainLabel(QStringLiteral("Deslizar días:"), 13, QFont::Bold, QColor(grey600), nav));
    m_slider = new QSlider(Qt::Horizontal, nav);
    m_slider->setObjectName(QStringLiteral("diasSlider"));
    m_slider->setFixedWidth(140);
    m_slider->setRange(0, kSliderSteps);
    // The callback gets the primary colour: it recolours the "Ir a Hoy" icon, and in the slider
    // style %1 (primary) fills the passed part and the handle while %2 (grey) draws the groove.
    AppTheme::followPrimary(header, [hoy, slider = m_slider](const QColor& primary) {
        hoy->setIcon(MaterialIcons::icon(QStringLiteral("calendar_today"), 16, primary));
        slider->setStyleSheet(
            QStringLiteral("QSlider::groove:horizontal { height: 4px; background: %2; border-radius: 2px; }"
                           "QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }"
                           "QSlider::handle:horizontal { background: %1; width: 14px; height: 14px;"
                           " margin: -5px 0; border-radius: 7px; }")
                .arg(primary.name(), QColor(grey300).name()));
    });
    // Every other setValue on the slider runs under a QSignalBlocker, so only user moves and
    // direct valueChanged emissions reach moveSlider.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { moveSlider(double(value) / kSliderSteps); });
    row->addWidget(m_slider);
    row->addStretch(1);
    groups->addWidget(nav, ResponsiveRow::natural);
    groups->addStretch();
    auto* actions = new QWidget(header);
    actions->setObjectName(QStringLiteral("asistenciaHeaderAcciones"));
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(8);
    // On a row of its own the group keeps to the right edge.
    actionRow->addStretch(1);
    const struct {
        EstadoAsistencia estado;
        const char16_t* tip;
    } estados[] = {{EstadoAsistencia::presente, u"Presente (Click x1)"},
                   {EstadoAsistencia::falta, u"Falta (Click x2)"},
                   {EstadoAsistencia::retardo, u"Retardo (Click x3)"},
                   {EstadoAsistencia::justificado, u"Justificado (Click x4)"}};
    for (const auto& e : estados) {
        // Each state box is filled with the state's colour at 15 % opacity, with the border and
        // letter in the full colour.
        QColor color = QColor::fromRgba(Logic::colorEstado(e.estado));
        QColor fill = color;
        fill.setAlphaF(0.15);
        auto* box = new LegendBox(fill, color, letra(e.estado), QString(), QColor(), actions);
        box->setObjectName(QStringLiteral("leyenda") + letra(e.estado));
        box->setToolTip(QString::fromUtf16(e.tip));
        actionRow->addWidget(box);
    }
    actionRow->addSpacing(12);
    m_save = new BusyButton(QStringLiteral("Guardar Asistencias"), actions);
    m_save->setObjectName(QStringLiteral("guardarAsistencias"));
    m_save->setIcon(MaterialIcons::icon(QStringLiteral("save"), 18, Qt::white));
    m_save->setBusyText(QStringLiteral("Guardando..."));
    m_save->setStyleSheet(QStringLiteral("QPushButton { border-radius: 8px; }"));
    connect(m_save, &QPushButton::clicked, this, &AsistenciaTabView::guardarCambios);
    actionRow->addWidget(m_save);
    groups->addWidget(actions, ResponsiveRow::natural);
    column->addWidget(header);
    column->addWidget(line(content, QColor(grey300)));

    // The grid, or a spinner while the month loads.
    m_gridStack = new QStackedLayout;
    auto* spinnerBox = new QWidget(content);
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    auto* spinner = new CircularSpinner(spinnerBox);
    spinner->setObjectName(QStringLiteral("asistenciaSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_gridStack->addWidget(spinnerBox);
    m_grid = new AsistenciaGridView(m_model, content);
    // Taps go to tapCell, where the save guard applies. Grid scrolling is reported back so the
    // slider can follow it without moving the grid again.
    connect(m_grid, &AsistenciaGridView::cellTapped, this, &AsistenciaTabView::tapCell);
    connect(m_grid, &AsistenciaGridView::dayOffsetChanged, this, &AsistenciaTabView::onScrollChanged);
    m_gridStack->addWidget(m_grid);
    column->addLayout(m_gridStack, 1);

    // Legend of non-working days.
    auto* legend = new QWidget(content);
    legend->setObjectName(QStringLiteral("leyendaInhabiles"));
    legend->setAutoFillBackground(true);
    QPalette lp = legend->palette();
    lp.setColor(QPalette::Window, Qt::white);
    legend->setPalette(lp);
    auto* legendColumn = new QVBoxLayout(legend);
    legendColumn->setContentsMargins(0, 0, 0, 0);
    legendColumn->setSpacing(0);
    legendColumn->addWidget(line(legend, QColor(grey200)));
    auto* legendRow = new QHBoxLayout;
    legendRow->setContentsMargins(16, 10, 16, 10);
    legendRow->setSpacing(8);
    legendRow->addStretch(1);
    const struct {
        TipoDiaEscolar tipo;
        const char16_t* label;
    } tipos[] = {{TipoDiaEscolar::vacaciones, u"Vacaciones"},
                 {TipoDiaEscolar::consejoTecnico, u"Consejo Técnico (CTE)"},
                 {TipoDiaEscolar::festivo, u"Laboral Suspendido (Festivo)"},
                 {TipoDiaEscolar::finDeSemana, u"Fin de Semana / Sin Clase"}};
    // The first flag adds the 16 px gap only between legend entries, not before the first one.
    bool first = true;
    for (const auto& t : tipos) {
        if (!first)
            legendRow->addSpacing(16);
        first = false;
        const Logic::EstiloInhabil style = Logic::estiloInhabil(t.tipo);
        const QString text = QString::fromUtf16(t.label);
        auto* box = new LegendBox(QColor::fromRgba(style.background), QColor(), QString(), style.icon,
                                  QColor::fromRgba(style.iconColor), legend);
        box->setToolTip(text);
        legendRow->addWidget(box);
        QLabel* label = plainLabel(text, 13, QFont::Normal, QColor(grey600), legend);
        label->setToolTip(text);
        legendRow->addWidget(label);
    }
    legendRow->addStretch(1);
    legendColumn->addLayout(legendRow);
    column->addWidget(legend);
    m_body->addWidget(content);

    AppStores& stores = AppStores::current();
    // Any change in students, attendance or calendar rebuilds the view through refresh(),
    // including changes caused by this view's own load and save.
    connect(&stores.alumnos(), &AlumnoProvider::changed, this, &AsistenciaTabView::refresh);
    connect(&stores.asistencias(), &AsistenciaProvider::changed, this, &AsistenciaTabView::refresh);
    connect(&stores.calendario(), &CalendarioProvider::changed, this, &AsistenciaTabView::refresh);
    // Each change in the pending edits re-runs setSaving with the current state, so the save
    // button's enabled state follows hasPendientes.
    connect(m_model, &AsistenciaGridModel::pendientesChanged, this, [this] { setSaving(m_isSaving); });
    // With m_loading set, this first refresh already shows the spinner rather than an empty grid;
    // loadData repeats this and then queues the actual load.
    m_loading = true;
    refresh();
    loadData();
}

// Shows the spinner at once and queues the month's load for a later event-loop pass, capturing
// which month was asked for.
void AsistenciaTabView::loadData() {
    m_loading = true;
    refresh();
    const QDate mes = m_mesActual;
    // After the current frame; a month change before it runs moves on to
    // the month then shown.
    QTimer::singleShot(0, this, [this, mes] {
        // Drops a stale load: if the user pressed "next" twice quickly, the first queued call sees
        // a different m_mesActual and returns, leaving m_loading set for the newer call's own
        // timer to clear.
        if (!Logic::sameMonth(mes, m_mesActual))
            return;
        // A failed load is only logged. The code falls through, so the spinner still goes away and
        // the grid shows whatever the store holds.
        try {
            AppStores::current().asistencias().loadAsistencias(m_grupoId, mes.year(), mes.month());
        } catch (const std::exception& e) {
            qWarning().noquote() << "Attendance grid: month not loaded" << QString::fromUtf8(e.what());
        }
        m_loading = false;
        // Edits made while the month was loading are dropped, so pending edits always belong to
        // the loaded month.
        m_model->clearPendientes();
        refresh();
        // Queued once more so the scroll to today runs after the refreshed grid has been
        // processed, not inside this refresh.
        QTimer::singleShot(0, this, &AsistenciaTabView::scrollToHoy);
    });
}

// Rebuilds everything from the stores. When the group has no students it only shows the empty page
// and returns, leaving the model as it was.
void AsistenciaTabView::refresh() {
    AppStores& stores = AppStores::current();
    const QList<Alumno> filas = Logic::filasDelGrupo(stores.alumnos().alumnos(), m_grupoId);
    if (filas.isEmpty()) {
        m_body->setCurrentIndex(0);
        return;
    }
    m_body->setCurrentIndex(1);
    m_monthLabel->setText(AsistenciaText::monthName(m_mesActual.month()) + QLatin1Char(' ') +
                          QString::number(m_mesActual.year()));
    // The spinner shows while this view's own load is pending or while the attendance store
    // reports that it is loading.
    const bool spinning = m_loading || stores.asistencias().isLoading();
    m_gridStack->setCurrentIndex(spinning ? 0 : 1);
    const Logic::Marcas marcas = Logic::marcasDelMes(stores.asistencias().asistencias(), m_grupoId,
                                                     m_mesActual.year(), m_mesActual.month());
    // One setAll gives the model a single reset, instead of one reset per setter.
    m_model->setAll(m_mesActual, filas, marcas, stores.calendario().util(), today());
    // Re-applies the current saving state so the save button's enabled state matches the reloaded
    // pending edits.
    setSaving(m_isSaving);
}

// While saving, the busy button's enabled state is left to setBusy. Afterwards it is enabled only
// when edits are pending, and grid taps are off for the whole save.
void AsistenciaTabView::setSaving(bool saving) {
    m_isSaving = saving;
    m_save->setBusy(saving);
    if (!saving)
        m_save->setEnabled(m_model->hasPendientes());
    m_grid->setTapsEnabled(!saving);
}

// The model itself ignores taps outside the grid and on non-working days.
void AsistenciaTabView::tapCell(int row, int column) {
    if (m_isSaving)
        return;
    m_model->rotar(row, column);
}

// delta is -1 or +1 from the arrows. Pending edits are dropped without asking. The slider goes
// back to 0 with its signals blocked, so resetting it does not scroll the grid of the month being
// left.
void AsistenciaTabView::cambiarMes(int delta) {
    if (m_isSaving)
        return;
    m_mesActual = Logic::addMonths(m_mesActual, delta);
    m_model->clearPendientes();
    m_sliderValue = 0;
    {
        const QSignalBlocker block(m_slider);
        m_slider->setValue(0);
    }
    loadData();
}

// If today's month is already shown, it only scrolls and keeps the pending edits. Otherwise it
// jumps to the 1st of today's month and drops them; the scroll to today follows once loadData has
// finished.
void AsistenciaTabView::irAHoy() {
    if (m_isSaving)
        return;
    const QDate hoy = today();
    if (Logic::sameMonth(m_mesActual, hoy)) {
        scrollToHoy();
        return;
    }
    m_mesActual = QDate(hoy.year(), hoy.month(), 1);
    m_model->clearPendientes();
    loadData();
}

void AsistenciaTabView::scrollToHoy() {
    // When offsetHoy gives no offset, the grid stays where it is.
    if (const auto offset = Logic::offsetHoy(m_mesActual, today(), m_grid->maxDayOffset()))
        m_grid->setDayOffset(*offset);
}

// Turns a 0..1 fraction into a day offset. The slider is re-set under a blocker so its position
// matches the value kept in m_sliderValue.
void AsistenciaTabView::moveSlider(double value) {
    const auto offset = Logic::offsetForSlider(value, m_grid->maxDayOffset());
    if (!offset) {
        // Nothing scrolls: the slider stays where it was.
        const QSignalBlocker block(m_slider);
        // Snaps the handle back to the last accepted value; for example, m_sliderValue 0.25 puts
        // it at 250.
        m_slider->setValue(int(std::lround(m_sliderValue * kSliderSteps)));
        return;
    }
    m_sliderValue = value;
    {
        const QSignalBlocker block(m_slider);
        // Rounds the fraction to the nearest step; for example, 0.3337 becomes 334.
        m_slider->setValue(int(std::lround(value * kSliderSteps)));
    }
    m_grid->setDayOffset(*offset);
}

// Moves the slider to match a scroll made on the grid itself; sliderShouldFollow decides whether
// the difference is large enough to move it.
void AsistenciaTabView::onScrollChanged(int offset) {
    const auto value = Logic::sliderForOffset(offset, m_grid->maxDayOffset());
    if (!value || !Logic::sliderShouldFollow(m_sliderValue, *value))
        return;
    m_sliderValue = *value;
    const QSignalBlocker block(m_slider);
    m_slider->setValue(int(std::lround(*value * kSliderSteps)));
}

// Does nothing when a save is already running or no edit is pending, which also covers repeated
// clicks.
void AsistenciaTabView::guardarCambios() {
    if (m_isSaving || !m_model->hasPendientes())
        return;
    setSaving(true);
    // The store writes synchronously: "Guardando..." goes on the screen first.
    PaintFirst::runAfterBusyPaint(this, [this] { writeChanges(); });
}

// Builds the records from the pending edits against the saved marks, then writes them for the
// shown month.
void AsistenciaTabView::writeChanges() {
    const QList<Asistencia> records = m_model->buildRecords(m_grupoId);
    try {
        AppStores::current().asistencias().saveAsistenciasChanges(records, m_grupoId, m_mesActual.year(),
                                                                   m_mesActual.month());
    } catch (const std::exception& e) {
        qWarning().noquote() << "Attendance grid: not saved" << QString::fromUtf8(e.what());
        // On failure the pending edits are kept, so the teacher's changes stay on the grid and can
        // be saved again.
        setSaving(false);
        refresh();
        showMessageBar(this, QStringLiteral("No se pudo guardar el pase de lista."));
        return;
    }
    // Pending edits are cleared before setSaving(false), so the button ends up disabled after a
    // successful save.
    m_model->clearPendientes();
    setSaving(false);
    refresh();
    showMessageBar(this, QStringLiteral("Pase de lista del mes guardado correctamente"));
}

AsistenciaCompletaPage::AsistenciaCompletaPage(QString grupoId, QString grupoNombre, QWidget* parent)
    : QWidget(parent), m_grupoId(std::move(grupoId)), m_grupoNombre(std::move(grupoNombre)) {
    setObjectName(QStringLiteral("asistenciaCompletaPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("AsistenciaCompletaPage { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("asistenciaAppBar"));
    bar->setFixedHeight(56);
    bar->setAutoFillBackground(true);
    QPalette bp = bar->palette();
    bp.setColor(QPalette::Window, Qt::white);
    bar->setPalette(bp);
    // Gives the 56 px bar a soft shadow along its bottom edge, drawn over the content below it.
    bar->setGraphicsEffect(new CardShadowEffect(0, 6, QColor(0, 0, 0, 40), QPointF(0, 1), bar));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 16, 0);
    barRow->setSpacing(8);
    auto* back = new IconButton(QStringLiteral("arrow_back"), 24, QColor(grey900), bar);
    back->setObjectName(QStringLiteral("regresarButton"));
    back->setToolTip(QStringLiteral("Regresar"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        // Navigator::of can give null; the back button then does nothing.
        if (auto* nav = Navigator::of(this))
            nav->pop();
    });
    barRow->addWidget(back);
    QLabel* title = plainLabel(QStringLiteral("Pase de Lista: ") + m_grupoNombre, 19, QFont::Bold, QColor(grey900), bar);
    title->setObjectName(QStringLiteral("asistenciaTitle"));
    barRow->addWidget(title, 1);
    column->addWidget(bar);
    m_view = new AsistenciaTabView(m_grupoId, this);
    column->addWidget(m_view, 1);
    // The tab view is created after the bar, so it would stack above it; raising the bar keeps its
    // shadow on top of the grid.
    bar->raise();
}
