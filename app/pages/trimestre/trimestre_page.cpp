/*
 * Drives the trimester screen of one group. The constructor lays out an app bar over a stacked
 * body: page 0 is a spinner, and page 1 is a scroll area holding the summary cards and a card with
 * the tab bar and the current tab. Store loads run after the first paint. Store notices, tab
 * clicks and load results all go through scheduleRebuild, which merges the requested parts into
 * one queued rebuild. rebuild shows the spinner and keeps the parts while a needed store is
 * loading; otherwise it refreshes the cards, builds or fills the tab, or pushes only the grades
 * into it. Failed stores are recorded in m_fallos and then read back as empty lists.
 */
#include "pages/trimestre/trimestre_page.h"

#include "pages/routes.h"
#include "pages/trimestre/actividades_tab.h"
#include "pages/trimestre/calificaciones_tab.h"
#include "pages/trimestre/estadisticas_tab.h"
#include "pages/trimestre/rasgos_tab.h"
#include "pages/trimestre/summary_cards.h"
#include "pages/trimestre/trimestre_look.h"
#include "pages/trimestre/trimestre_tab_bar.h"
#include "providers/alumno_provider.h"
#include "providers/app_stores.h"
#include "providers/asistencia_provider.h"
#include "providers/calendario_provider.h"
#include "providers/calificacion_provider.h"
#include "providers/campos_formativos.h"
#include "providers/evidencia_provider.h"
#include "providers/rasgo_evaluacion_provider.h"
#include "widgets/app_bar.h"
#include "widgets/app_look.h"
#include "widgets/app_theme.h"
#include "widgets/card.h"
#include "widgets/card_shadow.h"
#include "widgets/circular_spinner.h"
#include "widgets/material_colors.h"
#include "widgets/message_bar_host.h"
#include "widgets/paint_first.h"

#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

using namespace MaterialColors;
namespace Logic = TrimestreLogic;
namespace Look = TrimestreLook;

namespace {

// Logs under a "Trimestre:" prefix; noquote keeps the exception's text free of added quotes.
void warn(const char* what, const std::exception& e) {
    qWarning().noquote() << "Trimestre:" << what << QString::fromUtf8(e.what());
}

AppStores& stores() {
    return AppStores::current();
}

// The scrolled content, which paints the tab panel's shadow beneath it. The
// panel grows with every row unfolded: a shadow effect on it would blur an
// image of its whole size at each new height and repaint the whole panel
// for any change inside it. Here the shadow of a small card is blurred once
// and stretched between its corners.
class PanelHolder : public QWidget {
public:
    // Blur radius, corner radius and downward offset of the painted shadow; kBlur is also how far
    // the shadow reaches past the panel on each side.
    static constexpr int kBlur = 12;
    static constexpr int kCorner = 16;
    static constexpr QPoint kOffset{0, 2};

    void setPanel(QWidget* panel) { m_panel = panel; }

protected:
    void paintEvent(QPaintEvent*) override {
        // Nothing is painted before setPanel, while the panel is hidden, or once the guarded
        // pointer has gone null because the panel was deleted.
        if (!m_panel || !m_panel->isVisible())
            return;
        // Large enough for a flat stretch between the blurred corners.
        const int side = 2 * (kCorner + kBlur) + 2;
        // The shadow image is made at the screen's pixel ratio, so the source coordinates below
        // are multiplied by scale while the target ones stay in logical pixels.
        const qreal scale = devicePixelRatioF();
        const QImage shadow =
            CardShadowEffect::shadowImage(QSize(side, side), kCorner, kBlur, QColor(0, 0, 0, 20), scale);
        // A null image means no shadow could be made, and nothing is drawn.
        if (shadow.isNull())
            return;
        // The panel's rectangle is moved 2 px down and grown by kBlur on every side. For example,
        // a 600x400 panel at (24, 200) gives x from 12 to 636 and y from 190 to 614.
        const QRectF target = QRectF(m_panel->geometry().translated(kOffset)).adjusted(-kBlur, -kBlur, kBlur, kBlur);
        // Nine pieces: corners as they are, edges and middle stretched.
        const qreal edge = kBlur + kCorner + kBlur;
        // edge = 12 + 16 + 12 = 40 logical pixels: blur, corner and blur again. It is the size of
        // each corner piece, which is copied at one source pixel per device pixel.
        const qreal sourceEdge = edge * scale;
        const QSizeF source(shadow.width(), shadow.height());
        const qreal xs[] = {0, sourceEdge, source.width() - sourceEdge, source.width()};
        const qreal ys[] = {0, sourceEdge, source.height() - sourceEdge, source.height()};
        // With the example target, xt is 12, 52, 596 and 636: two 40-pixel corner columns around a
        // 544-pixel middle column stretched from the image's middle strip.
        const qreal xt[] = {target.left(), target.left() + edge, target.right() - edge, target.right()};
        const qreal yt[] = {target.top(), target.top() + edge, target.bottom() - edge, target.bottom()};
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Each of the nine cells copies its source cell into the matching target cell. Corners
        // keep their size, edges stretch along one axis and the middle stretches along both.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                painter.drawImage(QRectF(QPointF(xt[col], yt[row]), QPointF(xt[col + 1], yt[row + 1])), shadow,
                                  QRectF(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1])));
    }

private:
    // Guarded pointer, so a deleted panel reads as null in paintEvent.
    QPointer<QWidget> m_panel;
};

} // namespace

TrimestrePage::TrimestrePage(QString grupoId, QString grupoNombre, int trimestre, QWidget* parent)
    : QWidget(parent), m_grupoId(std::move(grupoId)), m_grupoNombre(std::move(grupoNombre)), m_trimestre(trimestre) {
    setObjectName(QStringLiteral("trimestrePage"));
    // The page fills its own grey 100 background through its palette.
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(grey100));
    setPalette(background);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("Trimestre ") + QString::number(m_trimestre), this);
    m_appBar->setBackButton();
    // The group's name sits on the app bar as an action, in white at 70% alpha; Look::label shows
    // it exactly as typed.
    QLabel* grupo = Look::label(m_grupoNombre, 14, QFont::Normal, AppColors::withAlpha(Qt::white, 0.7), m_appBar);
    grupo->setObjectName(QStringLiteral("grupoNombreLabel"));
    grupo->setContentsMargins(0, 0, 8, 0);
    m_appBar->addAction(grupo);
    column->addWidget(m_appBar);

    // Page 0 is the spinner and page 1 the scroll area. The constructor and rebuild switch between
    // them by index, so the order of the two addWidget calls matters.
    m_body = new QStackedLayout;
    auto* spinnerBox = new QWidget(this);
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    auto* spinner = new CircularSpinner(spinnerBox);
    spinner->setObjectName(QStringLiteral("trimestreSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_body->addWidget(spinnerBox);

    // Only vertical scrolling. widgetResizable makes the holder follow the viewport's width, so
    // the panel fills it.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("trimestreScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; setWidget below hands it to the scroll area.
    auto* holder = new PanelHolder;
    holder->setObjectName(QStringLiteral("trimestreHolder"));
    auto* content = new QVBoxLayout(holder);
    content->setContentsMargins(24, 24, 24, 32);
    content->setSpacing(24);
    m_cards = new SummaryCards(holder);
    // A report request opens the export route with this page's group, name and trimester.
    connect(m_cards, &SummaryCards::reporteSolicitado, this,
            [this] { Routes::openExportRegistro(this, m_grupoId, m_grupoNombre, m_trimestre); });
    content->addWidget(m_cards);
    auto* panel = new Card(holder);
    panel->setObjectName(QStringLiteral("tabPanel"));
    panel->setRadius(16);
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->setSpacing(0);
    m_tabBar = new TrimestreTabBar(panel);
    // A tab click goes to selectTab, which queues a rebuild of the tab.
    connect(m_tabBar, &TrimestreTabBar::tabSelected, this, &TrimestrePage::selectTab);
    panelColumn->addWidget(m_tabBar);
    auto* line = new QFrame(panel);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color: #E0E0E0; border: none;"));
    panelColumn->addWidget(line);
    // buildTab swaps the tab's content widget in and out of this layout; the layout's parent
    // widget, the panel, becomes the content's parent.
    m_tabHost = new QVBoxLayout;
    m_tabHost->setContentsMargins(20, 20, 20, 20);
    panelColumn->addLayout(m_tabHost);
    content->addWidget(panel);
    // The holder paints the panel's shadow; the panel itself carries no shadow effect.
    holder->setPanel(panel);
    content->addStretch(1);
    m_scroll->setWidget(holder);
    // The viewport and holder stay unfilled so that the page's grey background and the painted
    // shadow show through.
    m_scroll->viewport()->setAutoFillBackground(false);
    holder->setAutoFillBackground(false);
    m_body->addWidget(m_scroll);
    column->addLayout(m_body, 1);

    AppStores& s = stores();
    // Traits, activities and students feed both the summary counts and every tab, so a change to
    // any of them asks for cards and tab.
    connect(&s.rasgos(), &RasgoEvaluacionProvider::changed, this, [this] { scheduleRebuild(cards | tab); });
    connect(&s.evidencias(), &EvidenciaProvider::changed, this, [this] { scheduleRebuild(cards | tab); });
    connect(&s.alumnos(), &AlumnoProvider::changed, this, [this] { scheduleRebuild(cards | tab); });
    // Grades show only inside the tabs, and change nothing else there.
    connect(&s.calificaciones(), &CalificacionProvider::changed, this, [this] { scheduleRebuild(grades); });
    // Built with the primary colour: built again once a change of palette is over.
    connect(AppTheme::instance(), &AppTheme::primarySettled, this, [this] { scheduleRebuild(cards | tab); });

    // Starts on the spinner; rebuild switches to the content once nothing is loading.
    m_body->setCurrentIndex(0);
    // The load blocks the event loop: the spinner goes on the screen first.
    PaintFirst::runAfterFirstPaint(this, [this] { loadData(); });
}

TrimestrePage::~TrimestrePage() = default;

// ---------------------------------------------------------------------------
// Loading

void TrimestrePage::loadData() {
    AppStores& s = stores();
    bool failed = false;
    // Each store is loaded on its own: one that fails counts as empty and
    // the others still show.
    try {
        s.rasgos().loadRasgos(m_grupoId);
    } catch (const std::exception& e) {
        warn("traits", e);
        // The chained assignment marks both this store and the load as a whole as failed.
        m_fallos.rasgos = failed = true;
    }
    try {
        s.evidencias().loadEvidencias(m_grupoId, m_trimestre);
    } catch (const std::exception& e) {
        warn("activities", e);
        m_fallos.evidencias = failed = true;
    }
    try {
        s.alumnos().loadAlumnos(m_grupoId);
    } catch (const std::exception& e) {
        warn("students", e);
        m_fallos.alumnos = failed = true;
    }
    // Cleared before the rebuild is scheduled, so from here on isLoading answers only from the
    // stores.
    m_loadPending = false;
    // One message bar, however many of the three stores failed.
    if (failed)
        showLoadFailure();
    // Grades come after the activities because their ids are taken from evidencias(). The zero
    // timer runs the load after this function returns.
    scheduleCalificaciones();
    // Counted once the cards show "Calculando...", and only while the screen is shown.
    PaintFirst::runAfterFirstPaint(m_cards, [this] { loadAsistenciaStats(); });
    scheduleRebuild(cards | tab);
    emit loadFinished();
}

void TrimestrePage::scheduleCalificaciones() {
    // Not waited for: a write that asked for it has already closed its
    // dialog, whatever the reload then meets.
    if (m_calificacionesPending)
        return;
    // The flag merges every request made before the timer fires into one load.
    m_calificacionesPending = true;
    QTimer::singleShot(0, this, [this] {
        m_calificacionesPending = false;
        loadCalificaciones();
    });
}

void TrimestrePage::loadCalificaciones() {
    // evidencias() is empty when the activity load failed, so no grades are asked for then either.
    const QList<Evidencia> lista = evidencias();
    // With no activities the grade store keeps what it held.
    if (lista.isEmpty())
        return;
    QStringList ids;
    for (const Evidencia& e : lista)
        ids.append(e.id);
    // If the previous grade load failed and this one succeeds, fallaba is true and the flag is now
    // false, so the tab is rebuilt. Two good loads in a row only refresh the grades.
    const bool fallaba = m_fallos.calificaciones;
    try {
        stores().calificaciones().loadCalificaciones(ids);
        m_fallos.calificaciones = false;
    } catch (const std::exception& e) {
        warn("grades", e);
        m_fallos.calificaciones = true;
        showLoadFailure();
    }
    // The store's own notices bring the new grades in; a failure shown or
    // mended changes what the tabs offer.
    scheduleRebuild(fallaba != m_fallos.calificaciones ? tab : grades);
}

void TrimestrePage::loadAsistenciaStats() {
    m_asistenciaCargando = true;
    scheduleRebuild(cards);
    // -1 stands for no data. It is used when the calendar or attendance query throws, and when
    // porcentajeAsistencia returns no value.
    double porcentaje = -1;
    try {
        const CalendarioEscolar calendario = stores().calendario().activeCalendario();
        const DateTimeRange range = calendario.getTrimesterRange(m_trimestre);
        const QList<Asistencia> marcas =
            stores().asistencias().getAsistenciasPorRango(m_grupoId, range.start, range.end);
        porcentaje = Logic::porcentajeAsistencia(marcas).value_or(-1);
    } catch (const std::exception& e) {
        warn("attendance", e);
        porcentaje = -1;
    }
    m_porcentajeAsistencia = porcentaje;
    m_asistenciaCargando = false;
    // Of the tabs, only the statistics show the percentage.
    scheduleRebuild(Logic::Pestana(m_tab) == Logic::Pestana::estadisticas ? cards | tab : cards);
}

void TrimestrePage::showLoadFailure() {
    showMessageBar(this, Logic::textoFalloCarga, MessageKind::Error, 4000);
}

bool TrimestrePage::isLoading() const {
    // Until loadData has run, the spinner stays up whatever the stores report.
    if (m_loadPending)
        return true;
    AppStores& s = stores();
    // A store marked failed is not waited for, even if it still reports loading.
    if (s.rasgos().isLoading() && !m_fallos.rasgos)
        return true;
    if (s.evidencias().isLoading() && !m_fallos.evidencias)
        return true;
    if (s.alumnos().isLoading() && !m_fallos.alumnos)
        return true;
    // Without activities this screen asks nothing of the grade store.
    return s.calificaciones().isLoading() && !m_fallos.calificaciones && !evidencias().isEmpty();
}

// ---------------------------------------------------------------------------
// What the screen shows

QList<RasgoEvaluacion> TrimestrePage::rasgosActivos() const {
    QList<RasgoEvaluacion> result;
    // Only traits of this group are kept; a failed load gives an empty list.
    if (m_fallos.rasgos)
        return result;
    for (const RasgoEvaluacion& r : stores().rasgos().rasgos())
        if (r.grupoId == m_grupoId)
            result.append(r);
    return result;
}

QList<Evidencia> TrimestrePage::evidencias() const {
    QList<Evidencia> result;
    if (m_fallos.evidencias)
        return result;
    // Activities of this group and trimester, minus those marked deleted.
    for (const Evidencia& e : stores().evidencias().evidencias())
        if (e.grupoId == m_grupoId && e.trimestre == m_trimestre && !e.isDeleted)
            result.append(e);
    return result;
}

QList<Alumno> TrimestrePage::alumnos() const {
    QList<Alumno> result;
    if (m_fallos.alumnos)
        return result;
    // Students of this group, minus those marked deleted.
    for (const Alumno& a : stores().alumnos().alumnos())
        if (a.grupoId == m_grupoId && !a.isDeleted)
            result.append(a);
    return result;
}

const TablaCalificaciones& TrimestrePage::calificaciones() const {
    // On failure, one shared empty table is returned so callers can hold a reference either way;
    // otherwise this is the store's own table.
    static const TablaCalificaciones vacia;
    return m_fallos.calificaciones ? vacia : stores().calificaciones().calificaciones();
}

std::optional<Evidencia> TrimestrePage::evidenciaPorId(const QString& id) const {
    // The search covers only the activities shown. An id from another group or trimester, a
    // deleted activity, or any id while the activity load has failed gives nullopt.
    for (const Evidencia& e : evidencias())
        if (e.id == id)
            return e;
    return std::nullopt;
}

std::optional<RasgoEvaluacion> TrimestrePage::rasgoPorId(const QString& id) const {
    // Found only among this group's traits; none while the trait load has failed.
    for (const RasgoEvaluacion& r : rasgosActivos())
        if (r.id == id)
            return r;
    return std::nullopt;
}

std::optional<Alumno> TrimestrePage::alumnoPorId(const QString& id) const {
    for (const Alumno& a : alumnos())
        if (a.id == id)
            return a;
    return std::nullopt;
}

QHash<QString, double> TrimestrePage::medias(const QList<Evidencia>& lista) const {
    QHash<QString, double> result;
    // A failed grade load gives an empty hash. Activities for which the store has no mean get no
    // entry.
    if (m_fallos.calificaciones)
        return result;
    for (const Evidencia& e : lista)
        if (const std::optional<double> media = stores().calificaciones().getPromedioEvidencia(e.id))
            result.insert(e.id, *media);
    return result;
}

// ---------------------------------------------------------------------------
// Building

void TrimestrePage::scheduleRebuild(int parts) {
    // Parts are ORed into m_pendingParts, and only the first request since the last rebuild queues
    // a call. For example, cards (1) then grades (4) give one rebuild with parts 5.
    const bool queued = m_pendingParts != 0;
    m_pendingParts |= parts;
    if (queued)
        return;
    QMetaObject::invokeMethod(this, &TrimestrePage::rebuild, Qt::QueuedConnection);
}

void TrimestrePage::rebuild() {
    // Parts held back during a load are merged with the new ones, so none is lost.
    int parts = m_pendingParts | m_heldParts;
    m_pendingParts = 0;
    m_heldParts = 0;
    if (isLoading()) {
        // The tab stays beneath; what changed meanwhile is applied to it
        // once the stores are back (their last notice asks for it).
        m_body->setCurrentIndex(0);
        // These held parts are replayed at the next rebuild, the one that finds the stores loaded.
        m_heldParts = parts;
        return;
    }
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // The scroll position is saved before the tab changes. A zero timer restores it after the
    // layout has taken the new content's height.
    const int scrolled = bar->value();
    // If the tab was switched since the last build, a new widget is needed; the cards are
    // refreshed along with it.
    if (m_tabContentIndex != m_tab)
        parts |= cards | tab;
    if (parts & cards) {
        SummaryState state;
        state.alumnos = alumnos().size();
        state.rasgos = rasgosActivos().size();
        state.asistenciaCargando = m_asistenciaCargando;
        state.porcentajeAsistencia = m_porcentajeAsistencia;
        state.trimestre = m_trimestre;
        m_cards->set(state);
    }
    // Filling the tab also sets its grades, so grades matters only when tab is not asked for.
    if (parts & tab) {
        if (m_tabContentIndex != m_tab)
            buildTab();
        fillTab();
    } else if (parts & grades) {
        refreshGrades();
    }
    m_tabBar->setCurrent(m_tab);
    m_body->setCurrentIndex(1);
    if (parts & tab) {
        QTimer::singleShot(0, bar, [bar, scrolled] { bar->setValue(scrolled); });
        // Emitted only when the tab was built or filled, never for a grades-only update.
        emit rebuilt();
    }
}

void TrimestrePage::selectTab(int index) {
    // Indexes outside the four tabs are ignored.
    if (index < 0 || index > 3)
        return;
    m_tab = index;
    // The bar is marked at once; the content follows at the queued rebuild.
    m_tabBar->setCurrent(index);
    scheduleRebuild(tab);
}

void TrimestrePage::buildTab() {
    // The old content leaves the layout and is hidden at once; the event loop deletes it later.
    if (m_tabContent) {
        m_tabHost->removeWidget(m_tabContent);
        m_tabContent->hide();
        m_tabContent->deleteLater();
        m_tabContent = nullptr;
    }
    QWidget* parent = m_tabHost->parentWidget();
    switch (Logic::Pestana(m_tab)) {
    case Logic::Pestana::actividades: {
        auto* t = new ActividadesTab(parent);
        connect(t, &ActividadesTab::nuevaActividad, this, &TrimestrePage::showAddEvidenciaDialog);
        connect(t, &ActividadesTab::renombrar, this, &TrimestrePage::showEditEvidenciaDialog);
        connect(t, &ActividadesTab::eliminar, this, &TrimestrePage::confirmDeleteEvidencia);
        connect(t, &ActividadesTab::reasignar, this, &TrimestrePage::reasignarEvidencia);
        connect(t, &ActividadesTab::calificar, this, &TrimestrePage::showGradeInput);
        connect(t, &ActividadesTab::expansionCambiada, this, &TrimestrePage::setExpanded);
        m_tabContent = t;
        break;
    }
    case Logic::Pestana::rasgos: {
        auto* t = new RasgosTab(parent);
        connect(t, &RasgosTab::agregar, this, &TrimestrePage::showAddRasgoDialog);
        connect(t, &RasgosTab::editar, this, &TrimestrePage::showEditRasgoDialog);
        connect(t, &RasgosTab::eliminar, this, &TrimestrePage::confirmDeleteRasgo);
        m_tabContent = t;
        break;
    }
    case Logic::Pestana::calificaciones:
        m_tabContent = new CalificacionesTab(parent);
        break;
    case Logic::Pestana::estadisticas:
        m_tabContent = new EstadisticasTab(parent);
        break;
    }
    // Records which tab the content was built for. rebuild compares it with m_tab, and the casts
    // in fillTab and refreshGrades depend on the two matching.
    m_tabContentIndex = m_tab;
    m_tabHost->addWidget(m_tabContent);
}

void TrimestrePage::fillTab() {
    const Logic::Pestana pestana = Logic::Pestana(m_tab);
    // pestanaFallida decides from the failure flags whether this tab shows its failed state.
    const bool fallida = Logic::pestanaFallida(pestana, m_fallos);
    switch (pestana) {
    case Logic::Pestana::actividades: {
        ActividadesState state;
        state.rasgos = rasgosActivos();
        state.evidencias = evidencias();
        state.alumnos = alumnos();
        state.calificaciones = calificaciones();
        state.medias = medias(state.evidencias);
        // Unfolded activities live in m_expandidas, not in the tab, so they survive each new tab
        // widget.
        state.expandidas = m_expandidas;
        state.fallida = fallida;
        state.tablaFallida = Logic::tablaCalificacionesFallida(m_fallos);
        // Safe only because buildTab made an ActividadesTab for this index.
        static_cast<ActividadesTab*>(m_tabContent)->set(state);
        break;
    }
    case Logic::Pestana::rasgos: {
        RasgosState state;
        state.rasgos = rasgosActivos();
        for (const QString& campo : camposFormativos()) {
            // A 64-bit sum or an int one: either fits here.
            const qint64 suma = m_fallos.rasgos ? 0 : qint64(stores().rasgos().sumPuntosCampo(campo));
            // Every formative field gets an entry; each sum is 0 while the trait load has failed.
            state.sumas.insert(campo, suma);
        }
        state.fallida = fallida;
        static_cast<RasgosTab*>(m_tabContent)->set(state);
        break;
    }
    case Logic::Pestana::calificaciones: {
        CalificacionesState state;
        state.alumnos = alumnos();
        const QList<RasgoEvaluacion> rasgos = rasgosActivos();
        const QList<Evidencia> lista = evidencias();
        for (const Alumno& a : state.alumnos)
            state.promedios.append(Logic::promediosAlumno(a.id, rasgos, lista, calificaciones()));
        state.fallida = fallida;
        static_cast<CalificacionesTab*>(m_tabContent)->set(state);
        break;
    }
    case Logic::Pestana::estadisticas: {
        EstadisticasState state;
        state.estadisticas = Logic::calcularEstadisticas(alumnos(), rasgosActivos(), evidencias(), calificaciones());
        state.porcentajeAsistencia = m_porcentajeAsistencia;
        state.fallida = fallida;
        static_cast<EstadisticasTab*>(m_tabContent)->set(state);
        break;
    }
    }
}

void TrimestrePage::refreshGrades() {
    const Logic::Pestana pestana = Logic::Pestana(m_tab);
    // A failed tab shows no grades; a change of its failure builds it again.
    if (Logic::pestanaFallida(pestana, m_fallos))
        return;
    bool refreshed = true;
    switch (pestana) {
    case Logic::Pestana::actividades:
        static_cast<ActividadesTab*>(m_tabContent)->setCalificaciones(calificaciones(), medias(evidencias()));
        break;
    // The traits tab shows no grades, so there is nothing to refresh.
    case Logic::Pestana::rasgos:
        break;
    case Logic::Pestana::calificaciones: {
        QList<Logic::PromediosAlumno> promedios;
        const QList<RasgoEvaluacion> rasgos = rasgosActivos();
        const QList<Evidencia> lista = evidencias();
        for (const Alumno& a : alumnos())
            promedios.append(Logic::promediosAlumno(a.id, rasgos, lista, calificaciones()));
        refreshed = static_cast<CalificacionesTab*>(m_tabContent)->setPromedios(promedios);
        break;
    }
    case Logic::Pestana::estadisticas:
        refreshed = static_cast<EstadisticasTab*>(m_tabContent)->setEstadisticas(
            Logic::calcularEstadisticas(alumnos(), rasgosActivos(), evidencias(), calificaciones()));
        break;
    }
    // If either setter returns false, the whole tab is filled again.
    if (!refreshed)
        fillTab();
}

void TrimestrePage::afterPaint(QWidget* busy, const std::function<void()>& work) {
    // The guarded pointer skips the work if the page was deleted before the busy state was
    // painted.
    const QPointer<TrimestrePage> self(this);
    PaintFirst::runAfterBusyPaint(busy, [self, &work] {
        if (self)
            work();
    });
}
