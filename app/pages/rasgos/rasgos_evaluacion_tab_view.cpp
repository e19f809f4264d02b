/*
 * Shows, for one group, a card per formative field with its evaluation traits and their
 * percentages, plus the dialogs to add, edit and remove them. The view stacks a spinner page over
 * a scrolling list; rebuild() shows the spinner while m_loading is set and otherwise throws away
 * and recreates every card from the shared rasgos store. Each store change triggers rebuild except
 * during loadRasgos, which rebuilds before and after the load itself. Edits go to the store, and
 * the view redraws through its changed signal; after a failed load, adding and editing are turned
 * off.
 */
#include "pages/rasgos/rasgos_evaluacion_tab_view.h"

#include "widgets/app_look.h"

#include "widgets/modal_barrier.h"

#include "pages/rasgos/rasgos_logic.h"
#include "providers/app_stores.h"
#include "providers/campos_formativos.h"
#include "providers/rasgo_evaluacion_provider.h"
#include "widgets/app_theme.h"
#include "widgets/card.h"
#include "widgets/circular_spinner.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_keys.h"
#include "widgets/icon_button.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/message_bar_host.h"
#include "widgets/outlined_text_field.h"
#include "widgets/paint_first.h"
#include "widgets/pill.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <exception>
#include <functional>

using namespace MaterialColors;
namespace Logic = RasgosLogic;

namespace {

QLabel* plainLabel(const QString& text, int px, QFont::Weight weight, const QColor& color, QWidget* parent) {
    return AppLabels::plain(text, px, weight, color, parent);
}

// A one-pixel line filled with grey200; autoFill is needed for the palette's Window colour to be
// painted at all.
QWidget* divider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, QColor(grey200));
    line->setPalette(p);
    return line;
}

// A trait's line: a click anywhere on it but its buttons edits the trait.
class RasgoLine : public QWidget {
public:
    RasgoLine(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Acting on release, and only when the pointer is still inside the line, means a press
        // dragged off the line does nothing; a disabled line or an empty callback is ignored.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap && isEnabled())
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

// Builds a modal dialog with a name field and a percentage field, each checked by RasgosLogic.
// WA_DeleteOnClose makes the dialog delete itself once closed, so callers must not use its pointer
// after that.
RasgoDialog::RasgoDialog(const QString& title, const QString& confirmText, const QString& nombre,
                         const QString& porcentaje, const QString& help, QWidget* parent)
    : QDialog(parent) {
    ModalBarrier::install(this);
    setObjectName(QStringLiteral("rasgoDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(title);
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    QLabel* heading = plainLabel(title, 20, QFont::DemiBold, QColor(grey900), this);
    heading->setObjectName(QStringLiteral("rasgoDialogTitle"));
    heading->setWordWrap(true);
    column->addWidget(heading);
    m_nombre = new OutlinedTextField(QStringLiteral("Nombre del Rasgo"), this);
    m_nombre->setObjectName(QStringLiteral("nombreRasgo"));
    m_nombre->setText(nombre);
    // The validators run only when validate() is called in submit, not while typing.
    m_nombre->addValidator([](const QVariant& v) { return Logic::checkNombre(v.toString()); });
    column->addWidget(m_nombre);
    m_porcentaje = new OutlinedTextField(QStringLiteral("Porcentaje (%)"), this);
    m_porcentaje->setObjectName(QStringLiteral("porcentajeRasgo"));
    m_porcentaje->setText(porcentaje);
    m_porcentaje->setHelperText(help);
    m_porcentaje->addValidator([](const QVariant& v) { return Logic::checkPorcentaje(v.toString()); });
    column->addWidget(m_porcentaje);
    m_help = plainLabel(help, 12, QFont::Normal, QColor(grey600), this);
    m_help->setObjectName(QStringLiteral("rasgoHelp"));
    m_help->hide(); // the field shows it; kept for readers of the text
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("rasgoCancelar"));
    m_cancel->setFlat(true);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                           " padding: 8px 12px; }")
                                .arg(QColor(grey600).name()));
    m_confirm = new QPushButton(confirmText, this);
    m_confirm->setObjectName(QStringLiteral("rasgoConfirmar"));
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { border-radius: 6px; padding: 8px 16px; }"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &RasgoDialog::submit);
    // Enter presses the confirm button, so it goes through the same validation as a click.
    DialogKeys::enterPresses(this, m_confirm);
}

void RasgoDialog::submit() {
    // Both fields are validated before the check so each shows its own error at once, not only the
    // first bad one.
    const bool nombreOk = m_nombre->validate();
    const bool porcentajeOk = m_porcentaje->validate();
    if (!nombreOk || !porcentajeOk)
        return;
    // Dereferencing the optional relies on checkPorcentaje having passed. The dialog does not
    // close itself here: the receiver calls accept() only once the save works.
    emit submitted(m_nombre->text(), *Logic::porcentaje(m_porcentaje->text()));
}

RasgosEvaluacionTabView::RasgosEvaluacionTabView(QString grupoId, QWidget* parent)
    : QWidget(parent), m_grupoId(std::move(grupoId)) {
    setObjectName(QStringLiteral("rasgosEvaluacionTabView"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("RasgosEvaluacionTabView { background: white; }"));
    // The spinner page goes in first and the list second; rebuild switches between them by index 0
    // and 1, so this order must stay.
    m_stack = new QStackedLayout(this);
    auto* spinnerBox = new QWidget(this);
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    auto* spinner = new CircularSpinner(spinnerBox);
    spinner->setObjectName(QStringLiteral("rasgosSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(spinnerBox);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No parent yet: setWidget below hands the list to the scroll area.
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("rasgosList"));
    m_list->setStyleSheet(QStringLiteral("QWidget#rasgosList { background: white; }"));
    auto* column = new QVBoxLayout(m_list);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    QLabel* title = plainLabel(QStringLiteral("Matriz de Evaluación Trimestral"), 20, QFont::Bold,
                               AppColors::primary(), m_list);
    title->setObjectName(QStringLiteral("matrizTitulo"));
    // The title's colour is kept in step with the app's primary colour whenever it changes.
    AppTheme::followPrimary(title, [title](const QColor& primary) {
        QPalette p = title->palette();
        p.setColor(QPalette::WindowText, primary);
        title->setPalette(p);
    });
    column->addWidget(title);
    QLabel* explanation = plainLabel(
        QStringLiteral("Ajusta los rasgos (ej. Examen, Tareas, Participación) con los que evaluarás cada Campo "
                       "Formativo a lo largo del ciclo escolar en este grupo. Todos deben sumar 100 exactamente para "
                       "tener validez oficial."),
        14, QFont::Normal, QColor(grey600), m_list);
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    column->addSpacing(8);
    // Cards go into this inner layout, placed before the stretch, so they stack at the top of the
    // list.
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(16);
    column->addLayout(m_cards);
    column->addStretch(1);
    scroll->setWidget(m_list);
    m_stack->addWidget(scroll);

    // Every store change rebuilds all cards; changes during a load are skipped because loadRasgos
    // rebuilds when it is done.
    connect(&AppStores::current().rasgos(), &RasgoEvaluacionProvider::changed, this, [this] {
        if (!m_loading)
            rebuild();
    });
    // The first rebuild draws the cards from whatever the store already holds, before the load
    // runs.
    rebuild();
    // The load blocks the event loop: the spinner goes on the screen first.
    PaintFirst::runAfterFirstPaint(this, [this] { loadRasgos(); });
}

// Sets m_loading so rebuild shows the spinner, then loads synchronously. An exception is logged,
// marks the load as failed and shows an error bar; m_loading is cleared and the cards rebuilt in
// both cases.
void RasgosEvaluacionTabView::loadRasgos() {
    m_loading = true;
    // Reset here so that loading again after a failure can succeed.
    m_loadFailed = false;
    rebuild();
    try {
        AppStores::current().rasgos().loadRasgos(m_grupoId);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Traits matrix: not loaded" << QString::fromUtf8(e.what());
        m_loadFailed = true;
        showMessageBar(this, QStringLiteral("No se pudieron cargar los rasgos."), MessageKind::Error);
    }
    m_loading = false;
    rebuild();
}

// Finds the card by its "campo" property, first match in build order; returns nullptr when no card
// has that field.
QWidget* RasgosEvaluacionTabView::campoCard(const QString& campo) const {
    for (QWidget* section : m_sections)
        if (section->property("campo").toString() == campo)
            return section;
    return nullptr;
}

void RasgosEvaluacionTabView::rebuild() {
    // While loading only the page is switched; the old cards are kept until the load ends.
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    // A section may hold the line whose press is being handled.
    for (QWidget* section : std::as_const(m_sections)) {
        // Hiding takes the card out of sight at once, while deleteLater waits until control is
        // back in the event loop.
        section->hide();
        section->deleteLater();
    }
    m_sections.clear();
    // One card per entry of camposFormativos, in that order.
    for (const QString& campo : camposFormativos()) {
        QWidget* section = buildCampoSection(campo);
        m_cards->addWidget(section);
        m_sections.append(section);
    }
    m_stack->setCurrentIndex(1);
}

QWidget* RasgosEvaluacionTabView::buildCampoSection(const QString& campo) {
    // After a failed load every card is built with no traits, whatever the store holds.
    const QList<RasgoEvaluacion> rasgos =
        m_loadFailed ? QList<RasgoEvaluacion>()
                     : Logic::rasgosDelCampo(AppStores::current().rasgos().allRasgos(), m_grupoId, campo);
    const qint64 suma = Logic::suma(rasgos);
    auto* card = new Card(m_list);
    card->setObjectName(QStringLiteral("campoCard"));
    // The "campo" and "suma" properties let campoCard and other readers find a card and its total
    // without the layout.
    card->setProperty("campo", campo);
    card->setProperty("suma", suma);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* head = new QWidget(card);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(16, 12, 16, 12);
    headRow->addWidget(plainLabel(campo, 16, QFont::Bold, QColor(grey900), head), 1);
    const Logic::PillColors colors = Logic::pillColors(suma);
    auto* pill = new Pill(Logic::sumaTexto(suma), head);
    pill->setObjectName(QStringLiteral("sumaPill"));
    pill->setColors(QColor::fromRgba(colors.background), QColor::fromRgba(colors.text),
                    QColor::fromRgba(colors.border));
    pill->setBold(true);
    headRow->addWidget(pill);
    column->addWidget(head);

    // The warning strip appears only when Logic::completo rejects the field's sum.
    if (!Logic::completo(suma)) {
        auto* strip = new QWidget(card);
        strip->setObjectName(QStringLiteral("sumaWarning"));
        strip->setAutoFillBackground(true);
        QPalette sp = strip->palette();
        QColor bg(red50);
        // The red background is drawn at half alpha over the white card.
        bg.setAlphaF(0.5);
        sp.setColor(QPalette::Window, bg);
        strip->setPalette(sp);
        auto* stripRow = new QHBoxLayout(strip);
        stripRow->setContentsMargins(16, 8, 16, 8);
        QLabel* warning =
            plainLabel(QStringLiteral("¡Vaya! La suma de los rasgos no es 100%. Revisa tu configuración."), 13,
                       QFont::Medium, QColor(red800), strip);
        warning->setAlignment(Qt::AlignCenter);
        warning->setWordWrap(true);
        stripRow->addWidget(warning, 1);
        column->addWidget(strip);
    }

    column->addWidget(divider(card));
    if (rasgos.isEmpty()) {
        QLabel* none = plainLabel(QStringLiteral("Sin rasgos de evaluación"), 14, QFont::Normal, QColor(grey600), card);
        none->setObjectName(QStringLiteral("sinRasgos"));
        none->setAlignment(Qt::AlignCenter);
        none->setMinimumHeight(56);
        column->addWidget(none);
    }
    // Dividers go only between lines; those above and below the list are added separately.
    bool first = true;
    for (const RasgoEvaluacion& rasgo : rasgos) {
        if (!first)
            column->addWidget(divider(card));
        first = false;
        // Each callback captures the trait by value, so it edits the trait as it was when the card
        // was built; cards are rebuilt on every store change.
        auto* line = new RasgoLine([this, rasgo] { showEditDialog(rasgo); }, card);
        line->setObjectName(QStringLiteral("rasgoLine"));
        line->setProperty("rasgoId", rasgo.id);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(16, 6, 8, 6);
        row->setSpacing(8);
        QLabel* name = plainLabel(rasgo.nombre, 14, QFont::Normal, QColor(grey900), line);
        name->setObjectName(QStringLiteral("rasgoNombre"));
        row->addWidget(name, 1);
        auto* weight = new Pill(QString::number(rasgo.porcentaje) + QLatin1Char('%'), line);
        weight->setObjectName(QStringLiteral("rasgoPorcentaje"));
        weight->setColors(QColor(blue50), QColor(blue900));
        weight->setBold(true);
        weight->setClickable(true);
        // The line, its percentage pill and its edit button all open the same edit dialog.
        connect(weight, &Pill::clicked, this, [this, rasgo] { showEditDialog(rasgo); });
        row->addWidget(weight);
        auto* edit = new IconButton(QStringLiteral("edit"), 20, QColor(grey600), line);
        edit->setObjectName(QStringLiteral("editarRasgo"));
        edit->setToolTip(QStringLiteral("Editar"));
        connect(edit, &QAbstractButton::clicked, this, [this, rasgo] { showEditDialog(rasgo); });
        row->addWidget(edit);
        auto* remove = new IconButton(QStringLiteral("delete_outline"), 20, QColor(grey600), line);
        remove->setObjectName(QStringLiteral("removerRasgo"));
        remove->setToolTip(QStringLiteral("Remover"));
        connect(remove, &QAbstractButton::clicked, this, [this, rasgo] { confirmDelete(rasgo); });
        row->addWidget(remove);
        column->addWidget(line);
    }

    column->addWidget(divider(card));
    auto* foot = new QWidget(card);
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(16, 10, 16, 12);
    auto* add = new QPushButton(QStringLiteral("Añadir nuevo rasgo"), foot);
    AppTheme::followPrimary(add, [add](const QColor& primary) {
        add->setIcon(MaterialIcons::icon(QStringLiteral("add"), 18, primary));
    });
    add->setObjectName(QStringLiteral("anadirRasgo"));
    add->setProperty("variant", QStringLiteral("outlined"));
    // Adding is turned off after a failed load, matching the early return in showAddDialog.
    add->setEnabled(!m_loadFailed);
    connect(add, &QPushButton::clicked, this, [this, campo] { showAddDialog(campo); });
    footRow->addWidget(add);
    footRow->addStretch(1);
    column->addWidget(foot);
    return card;
}

// Returns nullptr after a failed load. The field's sum is read when the dialog opens and the
// suggested points prefill the percentage.
RasgoDialog* RasgosEvaluacionTabView::showAddDialog(const QString& campo) {
    if (m_loadFailed)
        return nullptr;
    const qint64 suma =
        Logic::suma(Logic::rasgosDelCampo(AppStores::current().rasgos().allRasgos(), m_grupoId, campo));
    const qint64 sugeridos = Logic::sugeridos(suma);
    auto* dialog = new RasgoDialog(QStringLiteral("Añadir a ") + campo, QStringLiteral("Añadir Rasgo"), QString(),
                                   QString::number(sugeridos),
                                   QStringLiteral("Puntos restantes sugeridos: ") + QString::number(sugeridos),
                                   window());
    // On a store exception the dialog stays open and shows the error over itself; on success it
    // closes, and a success bar shows when completaElCampo says these points complete the field,
    // using the sum from when it opened.
    connect(dialog, &RasgoDialog::submitted, this, [this, dialog, campo, suma](const QString& nombre, int puntos) {
        try {
            AppStores::current().rasgos().addRasgo(m_grupoId, campo, nombre, puntos);
        } catch (const std::exception& e) {
            qWarning().noquote() << "Traits matrix: trait not added" << QString::fromUtf8(e.what());
            showMessageBar(dialog, QStringLiteral("No se pudo guardar el rasgo."), MessageKind::Error);
            return;
        }
        dialog->accept();
        if (Logic::completaElCampo(puntos, suma))
            showMessageBar(this, QStringLiteral("¡Excelente! Este campo formativo ha completado su 100%"),
                           MessageKind::Success);
    });
    // open() does not block; the returned pointer is valid only until the dialog closes and
    // deletes itself.
    dialog->open();
    return dialog;
}

RasgoDialog* RasgosEvaluacionTabView::showEditDialog(const RasgoEvaluacion& rasgo) {
    if (m_loadFailed)
        return nullptr;
    const qint64 suma = Logic::suma(
        Logic::rasgosDelCampo(AppStores::current().rasgos().allRasgos(), m_grupoId, rasgo.campoFormativo));
    // The available points come from this trait's own share and the field's current sum.
    const qint64 disponibles = Logic::disponibles(rasgo.porcentaje, suma);
    auto* dialog = new RasgoDialog(QStringLiteral("Editar Rasgo"), QStringLiteral("Guardar Cambios"), rasgo.nombre,
                                   QString::number(rasgo.porcentaje),
                                   QStringLiteral("Puntos disponibles en este campo: ") + QString::number(disponibles),
                                   window());
    // On a store exception nothing is shown to the user; the error only goes to the log.
    connect(dialog, &RasgoDialog::submitted, this, [dialog, rasgo](const QString& nombre, int puntos) {
        try {
            AppStores::current().rasgos().updateRasgo(rasgo.copyWith(nombre, puntos));
        } catch (const std::exception& e) {
            // The dialog stays open with what was typed.
            qWarning().noquote() << "Traits matrix: trait not updated" << QString::fromUtf8(e.what());
            return;
        }
        dialog->accept();
    });
    dialog->open();
    return dialog;
}

// Opens even after a failed load. The dialog closes before the store call, and a failed removal is
// only logged, with no message to the user.
ConfirmDialog* RasgosEvaluacionTabView::confirmDelete(const RasgoEvaluacion& rasgo) {
    auto* dialog = new ConfirmDialog(QStringLiteral("Remover Rasgo"), Logic::textoRemover(rasgo),
                                     QStringLiteral("Remover"), window());
    dialog->setConfirmLook(ConfirmDialog::Look::text);
    connect(dialog, &ConfirmDialog::confirmed, this, [dialog, rasgo] {
        dialog->close();
        try {
            AppStores::current().rasgos().deleteRasgo(rasgo);
        } catch (const std::exception& e) {
            qWarning().noquote() << "Traits matrix: trait not removed" << QString::fromUtf8(e.what());
        }
    });
    dialog->open();
    return dialog;
}
