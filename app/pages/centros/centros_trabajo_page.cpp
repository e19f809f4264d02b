/*
 * Shows the schools list on the left and one of three right panels: a prompt, a school's detail or
 * a group's detail. The list is rebuilt whenever the school store signals a change.
 * m_selectedCentro and m_selectedGrupo hold the state. selectCentro, selectGrupo and backToGrupos
 * change that state and then call showRightPanel, which replaces the right panel. The detail
 * panels report back through their signals: a chosen group, a return to the groups, or a deleted
 * school.
 */
#include "pages/centros/centros_trabajo_page.h"

#include "pages/centros/centros_logic.h"
#include "pages/centros/centros_look.h"
#include "pages/centros/escuela_detalle_page.h"
#include "pages/centros/grupo_detalle_page.h"
#include "pages/centros/record_forms.h"
#include "pages/routes.h"
#include "providers/app_stores.h"
#include "providers/centro_trabajo_provider.h"
#include "widgets/app_bar.h"
#include "widgets/app_look.h"
#include "widgets/app_theme.h"
#include "widgets/card.h"
#include "widgets/eliding_label.h"
#include "widgets/icon_button.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <functional>

using namespace MaterialColors;
namespace Look = CentrosLook;
namespace Logic = CentrosLogic;

namespace {

// A school row: selects its school when pressed.
class CentroRow : public QWidget {
public:
    CentroRow(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        setAutoFillBackground(true);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The tap fires only when the left button is released inside the row, so pressing and
        // dragging off the row cancels it.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// hide() takes the widget off screen at once. deleteLater() waits for the event loop, so a row
// whose own tap started the rebuild is not destroyed while its handler runs.
void discard(QWidget* widget) {
    widget->hide();
    widget->deleteLater();
}

} // namespace

CentrosTrabajoPage::CentrosTrabajoPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("centrosTrabajoPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("CentrosTrabajoPage { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBar(QStringLiteral("Administración"), this);
    // The app bar's menu button opens the navigation drawer.
    connect(m_bar->setMenuButton(), &QAbstractButton::clicked, this, [this] { Routes::openDrawer(this); });
    column->addWidget(m_bar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("centrosLeftPanel"));
    left->setFixedWidth(320);
    left->setAttribute(Qt::WA_StyledBackground);
    left->setStyleSheet(QStringLiteral("QWidget#centrosLeftPanel { background: white; border-right: 1px solid %1; }")
                            .arg(QColor(grey300).name()));
    auto* leftColumn = new QVBoxLayout(left);
    // The right margin of 1 keeps the list clear of the panel's 1-pixel right border drawn by the
    // style sheet.
    leftColumn->setContentsMargins(0, 0, 1, 0);
    leftColumn->setSpacing(0);
    const auto [header, headerRow] = Look::headerStrip(QMargins(16, 8, 8, 8), left);
    headerRow->addWidget(Look::label(QStringLiteral("Tus Escuelas"), 17, QFont::Bold, QColor(grey900), header), 1);
    auto* add = new IconButton(QStringLiteral("add"), 24, QColor(), header);
    // The add icon follows the theme's primary colour and is recoloured when it changes.
    AppTheme::followPrimary(add, [add](const QColor& primary) { add->setIconColor(primary); });
    add->setObjectName(QStringLiteral("agregarEscuelaButton"));
    add->setToolTip(QStringLiteral("Agregar Escuela"));
    connect(add, &QAbstractButton::clicked, this, [this] { openAddCentro(); });
    headerRow->addWidget(add);
    leftColumn->addWidget(header);
    leftColumn->addWidget(Look::divider(left));

    // The page order matters: 0 is the spinner, 1 the empty text and 2 the scrolling list.
    // rebuildList switches between them by these indexes.
    m_listStack = new QStackedLayout;
    m_listStack->addWidget(Look::spinnerBox(left));
    auto* empty = new QWidget(left);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(24, 24, 24, 24);
    QLabel* emptyText = Look::label(QStringLiteral("No hay escuelas. Presiona + para registrar una."), 14,
                                    QFont::Normal, QColor(grey600), empty);
    emptyText->setObjectName(QStringLiteral("centrosEmpty"));
    emptyText->setWordWrap(true);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText, 0, Qt::AlignCenter);
    m_listStack->addWidget(empty);
    auto* scroll = new QScrollArea(left);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The holder has no parent here; setWidget on the scroll area below takes ownership of it.
    m_listHolder = new QWidget;
    m_listHolder->setObjectName(QStringLiteral("centrosList"));
    m_listLayout = new QVBoxLayout(m_listHolder);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    // The trailing stretch keeps rows at the top. Rows and dividers are inserted at count() - 1 so
    // they stay above it.
    m_listLayout->addStretch(1);
    scroll->setWidget(m_listHolder);
    m_listStack->addWidget(scroll);
    leftColumn->addLayout(m_listStack, 1);
    body->addWidget(left);

    m_rightLayout = new QVBoxLayout;
    m_rightLayout->setContentsMargins(0, 0, 0, 0);
    body->addLayout(m_rightLayout, 1);
    column->addLayout(body, 1);

    // The connection is made before the first build, so later store changes redraw the list. With
    // nothing selected yet, showRightPanel shows the prompt.
    connect(&AppStores::current().centros(), &CentroTrabajoProvider::changed, this, &CentrosTrabajoPage::rebuildList);
    rebuildList();
    showRightPanel();
}

EscuelaDetallePage* CentrosTrabajoPage::escuelaPanel() const {
    // qobject_cast returns null when the right panel is of another kind or the QPointer has been
    // cleared.
    return qobject_cast<EscuelaDetallePage*>(m_right.data());
}

GrupoDetallePage* CentrosTrabajoPage::grupoPanel() const {
    return qobject_cast<GrupoDetallePage*>(m_right.data());
}

void CentrosTrabajoPage::rebuildList() {
    const CentroTrabajoProvider& store = AppStores::current().centros();
    // While the store loads, only the spinner shows. The old rows are left in place until the next
    // rebuild.
    if (store.isLoading()) {
        m_listStack->setCurrentIndex(0);
        return;
    }
    // The selection follows what the store holds now, by id.
    if (m_selectedCentro) {
        // The selection is refreshed with the store's current copy, matched by id. If the id is
        // gone, the old copy stays selected.
        if (auto saved = Logic::findCentro(store.centros(), m_selectedCentro->id))
            m_selectedCentro = *saved;
    }
    // A row may be the one whose press is being handled: it goes later.
    for (QWidget* row : std::as_const(m_rows))
        discard(row);
    for (QWidget* line : std::as_const(m_dividers))
        discard(line);
    m_rows.clear();
    m_dividers.clear();
    // An empty store shows the empty text, after the old rows have been discarded.
    if (store.centros().isEmpty()) {
        m_listStack->setCurrentIndex(1);
        return;
    }
    bool first = true;
    for (const CentroTrabajo& centro : store.centros()) {
        // A divider goes between rows, never before the first. Three schools, for example, give
        // three rows and two dividers.
        if (!first) {
            QWidget* line = Look::divider(m_listHolder, QColor(grey200));
            m_listLayout->insertWidget(m_listLayout->count() - 1, line);
            m_dividers.append(line);
        }
        first = false;
        QWidget* row = centroRow(centro);
        m_listLayout->insertWidget(m_listLayout->count() - 1, row);
        m_rows.append(row);
    }
    m_listStack->setCurrentIndex(2);
}

QWidget* CentrosTrabajoPage::centroRow(const CentroTrabajo& centro) {
    // Selection is matched by id, so a refreshed copy of the same school still highlights its row.
    const bool selected = m_selectedCentro && m_selectedCentro->id == centro.id;
    // The school is captured by value, so the tap selects the record as it was when the row was
    // built.
    auto* row = new CentroRow([this, centro] { selectCentro(centro); }, m_listHolder);
    row->setObjectName(QStringLiteral("centroRow"));
    row->setProperty("centroId", centro.id);
    row->setProperty("selected", selected);
    QPalette p = row->palette();
    // Every row starts on white; only the selected row gets the tint set below.
    p.setColor(QPalette::Window, QColor(Qt::white));
    row->setPalette(p);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(14);
    Card* badge = Look::circleIcon(QStringLiteral("school"), 40, 22, QColor(grey200), QColor(grey600), row);
    layout->addWidget(badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new ElidingLabel(QString(), row);
    name->setObjectName(QStringLiteral("centroNombre"));
    name->setTextFormat(Qt::PlainText);
    QFont nf = name->font();
    nf.setPixelSize(15);
    nf.setWeight(selected ? QFont::Bold : QFont::Medium);
    name->setFont(nf);
    QPalette np = name->palette();
    np.setColor(QPalette::WindowText, QColor(grey900));
    name->setPalette(np);
    name->setFullText(centro.nombre);
    texts->addWidget(name);
    QLabel* clave = Look::label(Logic::claveTexto(centro), 13, QFont::Normal, QColor(grey600), row);
    clave->setObjectName(QStringLiteral("centroClave"));
    texts->addWidget(clave);
    layout->addLayout(texts, 1);
    if (selected) {
        // The selected row tracks the primary colour. Its background takes an 8% tint, the badge
        // turns primary with a white icon, and the name turns primary. All of them are recoloured
        // again whenever the theme changes.
        AppTheme::followPrimary(row, [row, badge, name](const QColor& primary) {
            QPalette rp = row->palette();
            rp.setColor(QPalette::Window, AppColors::tint(primary, 0.08));
            row->setPalette(rp);
            Look::setCircleColors(badge, primary, Qt::white);
            QPalette tp = name->palette();
            tp.setColor(QPalette::WindowText, primary);
            name->setPalette(tp);
        });
    }
    return row;
}

void CentrosTrabajoPage::selectCentro(const CentroTrabajo& centro) {
    m_selectedCentro = centro;
    // Choosing a school drops any chosen group, so the school panel shows. The list is rebuilt to
    // move the highlight.
    m_selectedGrupo.reset();
    rebuildList();
    showRightPanel();
}

void CentrosTrabajoPage::selectGrupo(const Grupo& grupo) {
    m_selectedGrupo = grupo;
    // The list is not rebuilt because the highlighted school does not change.
    showRightPanel();
}

void CentrosTrabajoPage::backToGrupos() {
    m_selectedGrupo.reset();
    showRightPanel();
}

QDialog* CentrosTrabajoPage::openAddCentro() {
    // A form built with no record is in add mode. The dialog is returned to the caller.
    return openRecordForm(this, new AddCentroTrabajoPage());
}

void CentrosTrabajoPage::showRightPanel() {
    // Each panel is made afresh when the right side switches to it; the
    // old one may be in the middle of its own signal, so it goes later.
    if (m_right) {
        // Taking the old panel out of the layout before deleteLater lets the new panel take its
        // place at once.
        m_right->hide();
        m_rightLayout->removeWidget(m_right);
        m_right->deleteLater();
    }
    QWidget* panel = nullptr;
    // Which panel shows follows the state: no school gives the prompt, a school without a group
    // gives its detail, and a school with a group gives the group's detail.
    if (!m_selectedCentro) {
        panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("centrosPrompt"));
        panel->setAutoFillBackground(true);
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, QColor(grey50));
        panel->setPalette(p);
        auto* col = new QVBoxLayout(panel);
        col->addStretch(1);
        col->addWidget(new IconLabel(QStringLiteral("swipe_right"), 72, QColor(grey400), panel), 0, Qt::AlignHCenter);
        col->addSpacing(16);
        QLabel* text = Look::label(QStringLiteral("Selecciona una escuela tu izquierda\npara visualizar su información."),
                                   16, QFont::Normal, QColor(grey600), panel);
        text->setObjectName(QStringLiteral("promptText"));
        text->setAlignment(Qt::AlignCenter);
        col->addWidget(text, 0, Qt::AlignHCenter);
        col->addStretch(1);
    } else if (!m_selectedGrupo) {
        auto* escuela = new EscuelaDetallePage(*m_selectedCentro, this);
        connect(escuela, &EscuelaDetallePage::grupoSelected, this, &CentrosTrabajoPage::selectGrupo);
        // After the school is deleted both selections are cleared, the list is rebuilt and the
        // prompt takes the right side.
        connect(escuela, &EscuelaDetallePage::centroEliminado, this, [this] {
            m_selectedCentro.reset();
            m_selectedGrupo.reset();
            rebuildList();
            showRightPanel();
        });
        panel = escuela;
    } else {
        auto* grupo = new GrupoDetallePage(*m_selectedGrupo, this);
        connect(grupo, &GrupoDetallePage::volver, this, &CentrosTrabajoPage::backToGrupos);
        panel = grupo;
    }
    // The QPointer clears itself if the panel is destroyed by some other path.
    m_right = panel;
    m_rightLayout->addWidget(panel);
}
