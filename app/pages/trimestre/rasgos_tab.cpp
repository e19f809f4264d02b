/*
 * Builds the traits tab. Each call to set throws away the previous content through fresh(). It
 * then lays out one card per formative field from camposFormativos(), or only the failure label
 * when the state is marked fallida. Each field card gets a sum chip and an add button in the head
 * that Look::campoCard returns, then that field's traits from the state's list, with a divider
 * between rows. The buttons change nothing here: they only emit agregar with the field text, or
 * editar and eliminar with the trait id. The owner must call set again with a new state to show
 * any result.
 */
#include "pages/trimestre/rasgos_tab.h"

#include "pages/trimestre/trimestre_logic.h"
#include "pages/trimestre/trimestre_look.h"
#include "providers/campos_formativos.h"
#include "widgets/app_look.h"
#include "widgets/card.h"
#include "widgets/icon_button.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace MaterialColors;
namespace Look = TrimestreLook;
namespace Logic = TrimestreLogic;

RasgosTab::RasgosTab(QWidget* parent) : PanelBody(parent) {
    setObjectName(QStringLiteral("rasgosTab"));
}

void RasgosTab::set(const RasgosState& state) {
    QWidget* content = fresh();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The new column belongs to the fresh empty widget. When the load failed, nothing else is
    // built, so no add, edit or delete button exists at all.
    if (state.fallida) {
        column->addWidget(Look::failedLoadLabel(content));
        return;
    }
    // One card per field, in the order camposFormativos() returns, built even for fields that have
    // no traits.
    for (const QString& campo : camposFormativos())
        column->addWidget(buildCampo(campo, state, content));
}

// The campoCard helper hands back the card, its column and a head row that already holds the
// field's icon and name. The sum chip and the add button are appended to the right of that row,
// then the head and the trait rows go into the column.
QWidget* RasgosTab::buildCampo(const QString& campo, const RasgosState& state, QWidget* parent) {
    const QColor color = Look::campoColor(campo);
    const Look::CampoCard campoCard = Look::campoCard(campo, QStringLiteral("campoRasgos"), parent);
    Card* card = campoCard.card;
    QVBoxLayout* column = campoCard.column;
    QWidget* head = campoCard.head;
    QHBoxLayout* headRow = campoCard.headRow;
    // A field missing from sumas reads as 0, so its chip shows "Suma: 0%" in orange. Sums such as
    // 60 or 110 are also shown as incomplete.
    const qint64 suma = state.sumas.value(campo, 0);
    const bool completa = Logic::sumaCompleta(suma);
    // Green with a check at exactly 100, else orange with an amber warning.
    auto* sum = new Card(head);
    sum->setObjectName(QStringLiteral("sumaChipBox"));
    sum->setProperty("completa", completa);
    sum->setRadius(13);
    sum->setBackground(QColor(completa ? green50 : orange50));
    sum->setBorderColor(QColor());
    auto* sumRow = new QHBoxLayout(sum);
    sumRow->setContentsMargins(8, 4, 10, 4);
    sumRow->setSpacing(4);
    sumRow->addWidget(new IconLabel(completa ? QStringLiteral("check_circle") : QStringLiteral("warning_amber"), 16,
                                    QColor(completa ? green700 : amber), sum),
                      0, Qt::AlignVCenter);
    QLabel* sumText =
        Look::label(Logic::textoSuma(suma), 12, QFont::Bold, QColor(completa ? green700 : orange700), sum);
    sumText->setObjectName(QStringLiteral("sumaChip"));
    sumRow->addWidget(sumText, 0, Qt::AlignVCenter);
    headRow->addWidget(sum, 0, Qt::AlignVCenter);
    QPushButton* add = Look::filledButton(QStringLiteral("Agregar Rasgo"), color, QStringLiteral("add"), head);
    add->setObjectName(QStringLiteral("agregarRasgoButton"));
    // The lambda copies the field text, so each card's button emits its own field even though
    // every card connects to this same tab.
    connect(add, &QPushButton::clicked, this, [this, campo] { emit agregar(campo); });
    headRow->addWidget(add, 0, Qt::AlignVCenter);
    column->addWidget(head);
    column->addWidget(Look::divider(card));

    // Only this field's traits, kept in the order of state.rasgos. A trait whose field text
    // matches none of camposFormativos() appears in no card.
    QList<RasgoEvaluacion> rasgos;
    for (const RasgoEvaluacion& rasgo : state.rasgos)
        if (rasgo.campoFormativo == campo)
            rasgos.append(rasgo);
    // The placeholder replaces the rows, and the early return leaves the card ending with it.
    if (rasgos.isEmpty()) {
        auto* empty = new QWidget(card);
        empty->setObjectName(QStringLiteral("sinRasgos"));
        auto* emptyColumn = new QVBoxLayout(empty);
        emptyColumn->setContentsMargins(16, 20, 16, 16);
        emptyColumn->setSpacing(6);
        emptyColumn->addWidget(new IconLabel(QStringLiteral("rule"), 36, QColor(grey400), empty), 0, Qt::AlignHCenter);
        emptyColumn->addWidget(
            Look::label(QStringLiteral("Sin rasgos a evaluar"), 14, QFont::DemiBold, QColor(grey600), empty), 0,
            Qt::AlignHCenter);
        column->addWidget(empty);
        return card;
    }
    for (qsizetype i = 0; i < rasgos.size(); ++i) {
        const RasgoEvaluacion& rasgo = rasgos.at(i);
        // The head already has a divider below it, so the first row gets none and each later row
        // gets one above it.
        if (i > 0)
            column->addWidget(Look::divider(card));
        auto* line = new QWidget(card);
        line->setObjectName(QStringLiteral("rasgoLine"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(16, 10, 8, 10);
        row->setSpacing(10);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(6);
        QLabel* traitName = Look::label(rasgo.nombre, 15, QFont::Bold, QColor(grey900), line);
        traitName->setObjectName(QStringLiteral("rasgoNombre"));
        // The Ignored horizontal policy lets a long trait name shrink with the row instead of
        // forcing the card wider.
        traitName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(traitName);
        auto* weight =
            new Pill(QStringLiteral("Ponderación: ") + QString::number(rasgo.porcentaje) + QLatin1Char('%'), line);
        weight->setObjectName(QStringLiteral("rasgoPonderacion"));
        weight->setColors(Look::tint(color, 0.08), color, AppColors::withAlpha(color, 0.2));
        weight->setFontSize(12);
        weight->setPadding(8, 3);
        texts->addWidget(weight, 0, Qt::AlignLeft);
        row->addLayout(texts, 1);
        // The id is copied out of the local rasgos list because the lambdas outlive this call, and
        // that list is destroyed when buildCard returns.
        const QString id = rasgo.id;
        auto* edit = new IconButton(QStringLiteral("edit"), 20, QColor(blue400), line);
        edit->setObjectName(QStringLiteral("editarRasgoButton"));
        edit->setToolTip(QStringLiteral("Editar rasgo"));
        connect(edit, &QToolButton::clicked, this, [this, id] { emit editar(id); });
        row->addWidget(edit, 0, Qt::AlignVCenter);
        auto* remove = new IconButton(QStringLiteral("delete"), 20, QColor(red400), line);
        remove->setObjectName(QStringLiteral("eliminarRasgoButton"));
        remove->setToolTip(QStringLiteral("Eliminar rasgo"));
        connect(remove, &QToolButton::clicked, this, [this, id] { emit eliminar(id); });
        row->addWidget(remove, 0, Qt::AlignVCenter);
        column->addWidget(line);
    }
    return card;
}
