/*
 * Right panel for one school: its title bar with edit and delete actions, and the list of its
 * groups taken from the shared group store. The list is rebuilt on every group store change.
 * School store changes only refresh the kept copy of the school and its title. The school's groups
 * are loaded once, after the constructor returns. A tap on a group emits grupoSelected, and a
 * successful cascade delete of the school emits centroEliminado; the host page acts on both.
 */
#include "pages/centros/escuela_detalle_page.h"

#include "pages/centros/centros_logic.h"
#include "pages/centros/centros_look.h"
#include "pages/centros/record_forms.h"
#include "providers/alumno_provider.h"
#include "providers/app_stores.h"
#include "providers/centro_trabajo_provider.h"
#include "providers/grupo_provider.h"
#include "widgets/app_look.h"
#include "widgets/app_theme.h"
#include "widgets/card.h"
#include "widgets/confirm_dialog.h"
#include "widgets/eliding_label.h"
#include "widgets/icon_button.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/message_bar_host.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

using namespace MaterialColors;
namespace Look = CentrosLook;
namespace Logic = CentrosLogic;

namespace {


void warn(const char* what, const std::exception& e) {
    // Store failures are only logged here with a fixed prefix; callers decide whether the user
    // sees a message.
    qWarning().noquote() << "Schools screen:" << what << QString::fromUtf8(e.what());
}

// A card that reports a press on itself, not on its buttons.
class GrupoCard : public Card {
public:
    explicit GrupoCard(std::function<void()> onTap, QWidget* parent) : Card(parent), m_onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The tap fires only when the left button is released inside the card.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

EscuelaDetallePage::EscuelaDetallePage(CentroTrabajo centro, QWidget* parent)
    : QWidget(parent), m_centro(std::move(centro)) {
    setObjectName(QStringLiteral("escuelaDetallePage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("EscuelaDetallePage { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setFixedHeight(64);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 0, 12, 0);
    barRow->setSpacing(12);
    barRow->addWidget(new IconLabel(QStringLiteral("location_city"), 28, QColor(grey600), bar));
    // A long name is cut with an ellipsis; the actions keep their place.
    m_title = new ElidingLabel(m_centro.nombre, 20, QFont::Bold, QColor(grey900), bar);
    m_title->setObjectName(QStringLiteral("escuelaTitle"));
    barRow->addWidget(m_title, 1);
    QPushButton* ajustes = Look::textButton(QStringLiteral("edit"), QStringLiteral("Ajustes"), QColor(blue), bar);
    ajustes->setObjectName(QStringLiteral("ajustesButton"));
    connect(ajustes, &QPushButton::clicked, this, [this] { openAjustes(); });
    barRow->addWidget(ajustes);
    QPushButton* baja =
        Look::textButton(QStringLiteral("delete"), QStringLiteral("Dar de baja"), QColor(red), bar);
    baja->setObjectName(QStringLiteral("darDeBajaButton"));
    connect(baja, &QPushButton::clicked, this, [this] { confirmDeleteCentro(); });
    barRow->addWidget(baja);
    column->addWidget(bar);
    column->addWidget(Look::divider(this));

    m_stack = new QStackedLayout;
    // The page order matters: 0 is the spinner, 1 the empty state and 2 the list. rebuild switches
    // between them by these indexes.
    m_stack->addWidget(Look::spinnerBox(this));

    const Look::EmptyState empty = Look::emptyState(QStringLiteral("category"),
                                                    QStringLiteral("Esta escuela no tiene grupos activos."),
                                                    QStringLiteral("Agregar Grupo"), this);
    empty.widget->setObjectName(QStringLiteral("gruposEmpty"));
    empty.button->setObjectName(QStringLiteral("agregarGrupoButton"));
    connect(empty.button, &QPushButton::clicked, this, [this] { openAddGrupo(); });
    m_stack->addWidget(empty.widget);

    auto* full = new QWidget(this);
    auto* fullColumn = new QVBoxLayout(full);
    fullColumn->setContentsMargins(0, 0, 0, 0);
    fullColumn->setSpacing(0);
    const auto [header, headerRow] = Look::headerStrip(QMargins(20, 10, 20, 10), full);
    headerRow->addWidget(Look::label(QStringLiteral("Grupos Vigentes"), 15, QFont::Bold, QColor(grey700), header));
    headerRow->addStretch(1);
    QPushButton* nuevo = Look::addButton(QStringLiteral("Nuevo Grupo"), header);
    nuevo->setObjectName(QStringLiteral("nuevoGrupoButton"));
    connect(nuevo, &QPushButton::clicked, this, [this] { openAddGrupo(); });
    headerRow->addWidget(nuevo);
    fullColumn->addWidget(header);
    fullColumn->addWidget(Look::divider(full));
    auto* scroll = new QScrollArea(full);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list has no parent here; setWidget on the scroll area below takes ownership of it.
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("gruposList"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(20, 16, 20, 16);
    m_listLayout->setSpacing(8);
    // The trailing stretch keeps the cards at the top. Cards are inserted at count() - 1 above it.
    m_listLayout->addStretch(1);
    scroll->setWidget(m_list);
    fullColumn->addWidget(scroll, 1);
    m_stack->addWidget(full);
    column->addLayout(m_stack, 1);

    AppStores& stores = AppStores::current();
    connect(&stores.grupos(), &GrupoProvider::changed, this, &EscuelaDetallePage::rebuild);
    connect(&stores.centros(), &CentroTrabajoProvider::changed, this, &EscuelaDetallePage::followCentro);
    // The first build uses whatever the store holds now. It shows the spinner while the store
    // loads, and the filtering below keeps out another school's groups.
    rebuild();
    // After the current frame.
    QTimer::singleShot(0, this, &EscuelaDetallePage::loadGrupos);
}

QList<QWidget*> EscuelaDetallePage::grupoCards() const {
    return m_cards;
}

void EscuelaDetallePage::loadGrupos() {
    try {
        // A failure is logged, and the panel keeps whatever rebuild last showed.
        AppStores::current().grupos().loadGrupos(m_centro.id);
    } catch (const std::exception& e) {
        warn("groups not loaded", e);
    }
}

void EscuelaDetallePage::followCentro() {
    const auto saved = Logic::findCentro(AppStores::current().centros().centros(), m_centro.id);
    // A school missing from the store leaves the panel as it is. Its deletion reaches the host
    // through centroEliminado instead.
    if (!saved)
        return;
    // The copy is refreshed so a later Ajustes opens the form with the current values, not only
    // the new title.
    m_centro = *saved;
    m_title->setFullText(m_centro.nombre);
}

void EscuelaDetallePage::rebuild() {
    const GrupoProvider& store = AppStores::current().grupos();
    if (store.isLoading()) {
        m_stack->setCurrentIndex(0);
        return;
    }
    // The store may hold another school's groups, so only this school's active ones are listed.
    const QList<Grupo> grupos = Logic::gruposDe(store.grupos(), m_centro.id);
    for (QWidget* card : std::as_const(m_cards)) {
        // Cards are hidden at once and deleted later, because the card whose button led to this
        // rebuild may still be handling its click.
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    // With no groups the empty state shows, after the old cards have been discarded.
    if (grupos.isEmpty()) {
        m_stack->setCurrentIndex(1);
        return;
    }
    for (const Grupo& grupo : grupos) {
        QWidget* card = grupoCard(grupo);
        m_listLayout->insertWidget(m_listLayout->count() - 1, card);
        m_cards.append(card);
    }
    m_stack->setCurrentIndex(2);
}

QWidget* EscuelaDetallePage::grupoCard(const Grupo& grupo) {
    // The group is captured by value, so the signal carries the record as it was when the card was
    // built.
    auto* card = new GrupoCard([this, grupo] { emit grupoSelected(grupo); }, m_list);
    card->setObjectName(QStringLiteral("grupoCard"));
    card->setProperty("grupoId", grupo.id);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(12);
    Card* badge = Look::circleIcon(QStringLiteral("book"), 32, 18, QColor(), QColor(), card);
    // The badge follows the primary colour: a 10% tint behind a primary icon, recoloured when the
    // theme changes.
    AppTheme::followPrimary(badge, [badge](const QColor& primary) {
        Look::setCircleColors(badge, AppColors::tint(primary, 0.10), primary);
    });
    row->addWidget(badge);
    auto* name = new ElidingLabel(grupo.nombreGenerado(), 15, QFont::Medium, QColor(grey900), card);
    name->setObjectName(QStringLiteral("grupoNombre"));
    row->addWidget(name, 1);
    auto* edit = new IconButton(QStringLiteral("edit"), 20, QColor(blue), card);
    edit->setObjectName(QStringLiteral("editarGrupoButton"));
    edit->setToolTip(QStringLiteral("Editar grupo"));
    connect(edit, &QAbstractButton::clicked, this, [this, grupo] { openEditGrupo(grupo); });
    row->addWidget(edit);
    auto* remove = new IconButton(QStringLiteral("delete"), 20, QColor(red), card);
    remove->setObjectName(QStringLiteral("eliminarGrupoButton"));
    remove->setToolTip(QStringLiteral("Eliminar grupo"));
    connect(remove, &QAbstractButton::clicked, this, [this, grupo] { confirmDeleteGrupo(grupo); });
    row->addWidget(remove);
    row->addWidget(new IconLabel(QStringLiteral("chevron_right"), 22, QColor(grey500), card));
    return card;
}

QDialog* EscuelaDetallePage::openAjustes() {
    // Passing the kept school opens the form in edit mode.
    return openRecordForm(this, new AddCentroTrabajoPage(m_centro));
}

QDialog* EscuelaDetallePage::openAddGrupo() {
    return openRecordForm(this, new AddGrupoPage(m_centro.id));
}

QDialog* EscuelaDetallePage::openEditGrupo(const Grupo& grupo) {
    // The group is passed as the record to edit, under this school's id.
    return openRecordForm(this, new AddGrupoPage(m_centro.id, grupo));
}

ConfirmDialog* EscuelaDetallePage::confirmDeleteCentro() {
    auto* dialog = new ConfirmDialog(
        QStringLiteral("Eliminar Escuela"),
        QStringLiteral("¿Estás seguro de que deseas borrar esta escuela? Se eliminarán en cascada todos sus grupos y "
                       "alumnos."),
        QStringLiteral("Eliminar Todo"), window());
    connect(dialog, &ConfirmDialog::confirmed, this, [this, dialog] {
        // The dialog is closed before the delete runs.
        dialog->close();
        deleteCentro();
    });
    dialog->open();
    return dialog;
}

ConfirmDialog* EscuelaDetallePage::confirmDeleteGrupo(const Grupo& grupo) {
    auto* dialog = new ConfirmDialog(
        QStringLiteral("Eliminar Grupo"),
        QStringLiteral("¿Estás seguro de que deseas borrar este grupo? Se eliminarán los alumnos."),
        QStringLiteral("Eliminar"), window());
    connect(dialog, &ConfirmDialog::confirmed, this, [this, dialog, grupo] {
        dialog->close();
        deleteGrupo(grupo);
    });
    dialog->open();
    return dialog;
}

void EscuelaDetallePage::deleteGrupo(const Grupo& grupo) {
    AppStores& stores = AppStores::current();
    try {
        // A group's students are removed before the group. An exception stops at the failing step
        // and is only logged, and no message is shown.
        stores.alumnos().deleteAlumnosPorGrupo(grupo.id);
        stores.grupos().deleteGrupo(grupo);
    } catch (const std::exception& e) {
        warn("group not deleted", e);
        return;
    }
    showMessageBar(this, QStringLiteral("Grupo eliminado"));
}

void EscuelaDetallePage::deleteCentro() {
    AppStores& stores = AppStores::current();
    const QString id = m_centro.id;
    try {
        // The school's groups as stored, whatever scope the store held.
        stores.grupos().loadGrupos(id);
        // Only groups of this school are taken from the loaded store, so their students can be
        // removed before the groups.
        const QList<Grupo> grupos = Logic::gruposDe(stores.grupos().grupos(), id);
        for (const Grupo& grupo : grupos)
            stores.alumnos().deleteAlumnosPorGrupo(grupo.id);
        // The order is students, then groups, then the school itself.
        stores.grupos().deleteGruposPorEscuela(id);
        stores.centros().deleteCentro(id);
    } catch (const std::exception& e) {
        warn("school not deleted", e);
        // On failure the user sees a message, and centroEliminado is not emitted, so the host
        // keeps this school selected.
        showMessageBar(this, QStringLiteral("No se pudo eliminar la escuela."));
        return;
    }
    showMessageBar(this, QStringLiteral("Escuela eliminada exitosamente"));
    // The host reacts by clearing its selection and replacing this panel, which it deletes later.
    emit centroEliminado();
}
