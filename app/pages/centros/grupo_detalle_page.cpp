/*
 * Builds the panel for one group: a top bar with a back button and the group's name chip, and a
 * tab widget. The first tab stacks three pages: a spinner, an empty state and the student list.
 * The second tab holds the traits view for the group's id. Every change signal from the student
 * store calls rebuild, which picks the stack page from the store's loading state and from the
 * students filtered to this group, then recreates the cards. The store load is queued to the event
 * loop after construction. Adding, editing and removing open record forms or a confirmation dialog
 * that write to the same store.
 */
#include "pages/centros/grupo_detalle_page.h"

#include "pages/centros/centros_logic.h"
#include "pages/centros/centros_look.h"
#include "pages/centros/record_forms.h"
#include "pages/rasgos/rasgos_evaluacion_tab_view.h"
#include "providers/alumno_provider.h"
#include "providers/app_stores.h"
#include "widgets/app_look.h"
#include "widgets/app_theme.h"
#include "widgets/card.h"
#include "widgets/confirm_dialog.h"
#include "widgets/eliding_label.h"
#include "widgets/icon_button.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/message_bar_host.h"
#include "widgets/pill.h"
#include "widgets/student_avatar.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

using namespace MaterialColors;
namespace Look = CentrosLook;
namespace Logic = CentrosLogic;


GrupoDetallePage::GrupoDetallePage(Grupo grupo, QWidget* parent) : QWidget(parent), m_grupo(std::move(grupo)) {
    setObjectName(QStringLiteral("grupoDetallePage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("GrupoDetallePage { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setFixedHeight(64);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 0, 20, 0);
    barRow->setSpacing(12);
    QPushButton* volver =
        Look::textButton(QStringLiteral("arrow_back"), QStringLiteral("Volver a Escuela"), QColor(blue), bar);
    volver->setObjectName(QStringLiteral("volverButton"));
    volver->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(QColor(grey900).name()));
    // The back button only emits the page's volver signal; the page leaves navigation to whoever
    // listens.
    connect(volver, &QPushButton::clicked, this, &GrupoDetallePage::volver);
    barRow->addWidget(volver);
    auto* chip = new Pill(m_grupo.nombreGenerado(), bar);
    chip->setObjectName(QStringLiteral("grupoChip"));
    // The chip's colours come from the primary colour that AppTheme::followPrimary passes in: a
    // light tint of it for the fill and the colour itself for the text.
    AppTheme::followPrimary(
        chip, [chip](const QColor& primary) { chip->setColors(AppColors::tint(primary, 0.08), primary); });
    chip->setBold(true);
    chip->setRadius(16);
    barRow->addWidget(chip);
    barRow->addStretch(1);
    column->addWidget(bar);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("grupoTabs"));
    m_tabs->setDocumentMode(true);

    auto* alumnosTab = new QWidget(m_tabs);
    auto* tabColumn = new QVBoxLayout(alumnosTab);
    tabColumn->setContentsMargins(0, 0, 0, 0);
    // The stack's order is fixed: index 0 is the spinner, 1 the empty state and 2 the full list.
    // rebuild switches pages by these numbers, so inserting a page here would shift them.
    m_stack = new QStackedLayout;
    m_stack->addWidget(Look::spinnerBox(alumnosTab));

    const Look::EmptyState empty = Look::emptyState(QStringLiteral("person_off"),
                                                    QStringLiteral("No hay alumnos adscritos a este grupo"),
                                                    QStringLiteral("Inscribir Alumno"), alumnosTab);
    empty.widget->setObjectName(QStringLiteral("alumnosEmpty"));
    empty.button->setObjectName(QStringLiteral("inscribirAlumnoButton"));
    // The empty-state button and the header's button both open the same add form, so a student can
    // be enrolled from either page.
    connect(empty.button, &QPushButton::clicked, this, [this] { openAddAlumno(); });
    m_stack->addWidget(empty.widget);

    auto* full = new QWidget(alumnosTab);
    auto* fullColumn = new QVBoxLayout(full);
    fullColumn->setContentsMargins(0, 0, 0, 0);
    fullColumn->setSpacing(0);
    const auto [header, headerRow] = Look::headerStrip(QMargins(20, 10, 20, 10), full);
    m_count = Look::label(QString(), 15, QFont::Bold, QColor(grey700), header);
    m_count->setObjectName(QStringLiteral("alumnosHeader"));
    headerRow->addWidget(m_count);
    headerRow->addStretch(1);
    QPushButton* inscribir = Look::addButton(QStringLiteral("Inscribir Alumno"), header);
    inscribir->setObjectName(QStringLiteral("inscribirAlumnoHeaderButton"));
    connect(inscribir, &QPushButton::clicked, this, [this] { openAddAlumno(); });
    headerRow->addWidget(inscribir);
    fullColumn->addWidget(header);
    fullColumn->addWidget(Look::divider(full));
    auto* scroll = new QScrollArea(full);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list widget is created without a parent; scroll->setWidget below takes ownership of it.
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(20, 16, 20, 16);
    m_listLayout->setSpacing(8);
    // This trailing stretch keeps the cards packed at the top. rebuild inserts every card before
    // it, at count() - 1, so the stretch always stays last.
    m_listLayout->addStretch(1);
    scroll->setWidget(m_list);
    fullColumn->addWidget(scroll, 1);
    m_stack->addWidget(full);
    tabColumn->addLayout(m_stack);

    m_tabs->addTab(alumnosTab, QStringLiteral("Alumnos Matriculados"));
    // The traits tab receives only the group's id and loads its own data.
    m_rasgos = new RasgosEvaluacionTabView(m_grupo.id, m_tabs);
    m_tabs->addTab(m_rasgos, QStringLiteral("Rasgos a Evaluar"));
    // The chosen tab's icon is in the primary colour, the other one grey.
    const auto paintTabIcons = [this](const QColor& primary) {
        const int index = m_tabs->currentIndex();
        m_tabs->setTabIcon(0, MaterialIcons::icon(QStringLiteral("people"), 20,
                                                  index == 0 ? primary : QColor(grey600)));
        m_tabs->setTabIcon(1, MaterialIcons::icon(QStringLiteral("checklist"), 20,
                                                  index == 1 ? primary : QColor(grey600)));
    };
    // currentChanged carries no colour, so this path reads the current primary from AppColors.
    // Theme changes reach the same painter through followPrimary below.
    connect(m_tabs, &QTabWidget::currentChanged, this,
            [paintTabIcons] { paintTabIcons(AppColors::primary()); });
    AppTheme::followPrimary(m_tabs, paintTabIcons);
    column->addWidget(m_tabs, 1);

    // The connection is made before the first rebuild so that no store change is missed. The first
    // rebuild shows whatever the store already holds, or the spinner if it is loading.
    connect(&AppStores::current().alumnos(), &AlumnoProvider::changed, this, &GrupoDetallePage::rebuild);
    rebuild();
    // A zero-delay single shot runs the load from the event loop after the constructor has
    // returned, not during construction.
    QTimer::singleShot(0, this, &GrupoDetallePage::loadAlumnos);
}

// A failed load is only logged; the page keeps whatever page rebuild last chose.
void GrupoDetallePage::loadAlumnos() {
    try {
        AppStores::current().alumnos().loadAlumnos(m_grupo.id);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Schools screen: students not loaded" << QString::fromUtf8(e.what());
    }
}

void GrupoDetallePage::rebuild() {
    const AlumnoProvider& store = AppStores::current().alumnos();
    // While the store is loading, the old cards are left as they are and the spinner covers them.
    if (store.isLoading()) {
        m_stack->setCurrentIndex(0);
        return;
    }
    // The store may hold students of other groups, so the list is filtered to this group's id
    // before any card is made.
    const QList<Alumno> alumnos = Logic::alumnosDe(store.alumnos(), m_grupo.id);
    for (QWidget* card : std::as_const(m_cards)) {
        // hide takes the card off screen at once. deleteLater frees it later from the event loop,
        // so a card is not destroyed while one of its own signals may still be running.
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    // The empty page has no header, so the count label is not updated on this path.
    if (alumnos.isEmpty()) {
        m_stack->setCurrentIndex(1);
        return;
    }
    m_count->setText(Logic::alumnosHeader(int(alumnos.size())));
    for (const Alumno& alumno : alumnos) {
        QWidget* card = alumnoCard(alumno);
        // Inserting at count() - 1 places each card just before the stretch, which keeps the
        // store's order. With only the stretch present, count is 1, so the first card goes to
        // index 0 and the next to index 1.
        m_listLayout->insertWidget(m_listLayout->count() - 1, card);
        m_cards.append(card);
    }
    m_stack->setCurrentIndex(2);
}

// The card is parented to the list widget. The buttons' lambdas capture the student by value, so
// edit and delete act on the record as it was when this card was built.
QWidget* GrupoDetallePage::alumnoCard(const Alumno& alumno) {
    auto* card = new Card(m_list);
    card->setObjectName(QStringLiteral("alumnoCard"));
    card->setProperty("alumnoId", alumno.id);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(new StudentAvatar(alumno.genero, 32, card));
    // A long name is cut with an ellipsis; the buttons stay in sight.
    auto* name = new ElidingLabel(alumno.nombreCompleto(), 15, QFont::Medium, QColor(grey900), card);
    name->setObjectName(QStringLiteral("alumnoNombre"));
    row->addWidget(name, 1);
    auto* edit = new IconButton(QStringLiteral("edit"), 20, QColor(blue), card);
    edit->setObjectName(QStringLiteral("editarAlumnoButton"));
    edit->setToolTip(QStringLiteral("Editar información"));
    connect(edit, &QAbstractButton::clicked, this, [this, alumno] { openEditAlumno(alumno); });
    row->addWidget(edit);
    auto* remove = new IconButton(QStringLiteral("delete"), 20, QColor(red), card);
    remove->setObjectName(QStringLiteral("bajaAlumnoButton"));
    remove->setToolTip(QStringLiteral("Baja"));
    connect(remove, &QAbstractButton::clicked, this, [this, alumno] { confirmDeleteAlumno(alumno); });
    row->addWidget(remove);
    return card;
}

QDialog* GrupoDetallePage::openAddAlumno() {
    // A form built with only the group id is in add mode. openRecordForm reparents it into its
    // dialog.
    return openRecordForm(this, new AddAlumnoPage(m_grupo.id));
}

QDialog* GrupoDetallePage::openEditAlumno(const Alumno& alumno) {
    // Passing the existing student puts the same form in edit mode, prefilled with the student's
    // data.
    return openRecordForm(this, new AddAlumnoPage(m_grupo.id, alumno));
}

ConfirmDialog* GrupoDetallePage::confirmDeleteAlumno(const Alumno& alumno) {
    // The dialog is parented to the top-level window, not to the page. It is returned so that
    // callers can drive it directly.
    auto* dialog = new ConfirmDialog(QStringLiteral("Revocar Alumno"),
                                     QStringLiteral("¿Estás seguro de que deseas eliminar a este estudiante del listado?"),
                                     QStringLiteral("Descartar"), window());
    connect(dialog, &ConfirmDialog::confirmed, this, [this, dialog, alumno] {
        // The dialog is closed before the delete runs, so any message bar shown by deleteAlumno is
        // not covered by it.
        dialog->close();
        deleteAlumno(alumno);
    });
    dialog->open();
    return dialog;
}

// A store failure is logged and returns without a message, so the confirmation bar appears only
// after a successful delete.
void GrupoDetallePage::deleteAlumno(const Alumno& alumno) {
    try {
        AppStores::current().alumnos().deleteAlumno(alumno);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Schools screen: student not deleted" << QString::fromUtf8(e.what());
        return;
    }
    showMessageBar(this, QStringLiteral("Estudiante descartado"));
}
