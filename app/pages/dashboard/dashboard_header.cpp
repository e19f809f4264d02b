/*
 * Builds the dashboard's top row from a DashboardHeaderState: a greeting and, when any group
 * exists, a strip of selectors. A ResponsiveRow places the selectors beside the greeting, or under
 * it when the window is narrow. A school dropdown appears only with more than one school. The
 * group area shows a chip for a single group, a notice when the chosen school has none, or a
 * dropdown for two or more. Choices leave as escuelaElegida or grupoElegido carrying the chosen
 * id; the header never updates its own selection.
 */
#include "pages/dashboard/dashboard_header.h"

#include "pages/dashboard/dashboard_logic.h"
#include "pages/dashboard/dashboard_look.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/outlined_dropdown.h"
#include "widgets/pill.h"
#include "widgets/responsive_row.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// Each item carries its own icon, so the field shows none of its own.
OutlinedDropdown* selector(const QString& objectName, int width, QWidget* parent) {
    auto* dropdown = new OutlinedDropdown(QString(), parent);
    dropdown->setObjectName(objectName);
    dropdown->setFixedWidth(width);
    dropdown->setRadius(12);
    return dropdown;
}

} // namespace

DashboardHeader::DashboardHeader(const DashboardHeaderState& state, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dashboardHeader"));
    const QList<CentroTrabajo>& centros = state.centros;
    const QList<Grupo>& grupos = state.grupos;
    const std::optional<CentroTrabajo>& centro = state.centro;
    const std::optional<Grupo>& grupo = state.grupo;
    // In a narrow window the selectors go under the greeting.
    auto* header = new ResponsiveRow(this);
    header->setHorizontalSpacing(16);
    header->setVerticalSpacing(12);
    header->setRowAlignment(Qt::AlignVCenter);

    QLabel* saludo = DashboardLook::label(state.greeting, 26, QFont::Bold, QColor(MaterialColors::grey900), this);
    saludo->setObjectName(QStringLiteral("greetingLabel"));
    saludo->setWordWrap(true);
    header->addWidget(saludo);

    // With no groups at all, only the greeting is built and no selector strip is added.
    if (grupos.isEmpty())
        return;
    auto* selectors = new QWidget(this);
    selectors->setObjectName(QStringLiteral("headerSelectors"));
    auto* row = new QHBoxLayout(selectors);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    header->addWidget(selectors, ResponsiveRow::natural);

    // With a single school there is nothing to choose, so no school dropdown is built.
    if (centros.size() > 1) {
        OutlinedDropdown* escuelas =
            selector(QStringLiteral("schoolSelector"), schoolSelectorWidth, selectors);
        // shown starts at 0, so when state.centro is empty or not in the list the first school is
        // shown. For example, with schools A, B, C and centro B, shown becomes 1 and B is
        // displayed.
        int shown = 0;
        for (int i = 0; i < centros.size(); ++i) {
            escuelas->addItem(centros.at(i).nombre, centros.at(i).id);
            // Items are added in order to a fresh combo box, so index i here matches centros[i].
            escuelas->comboBox()->setItemIcon(i, MaterialIcons::icon(QStringLiteral("school"), 20));
            if (centro && centros.at(i).id == centro->id)
                shown = i;
        }
        escuelas->setValue(centros.at(shown).id);
        // activated() also fires for the school already shown, which then
        // picks its first group again.
        connect(escuelas->comboBox(), &QComboBox::activated, this, [this, centros](int index) {
            if (index >= 0 && index < centros.size())
                emit escuelaElegida(centros.at(index).id);
        });
        row->addWidget(escuelas, 0, Qt::AlignVCenter);
    }

    const QList<Grupo> delCentro = DashboardLogic::gruposDe(grupos, centro);
    // A lone group gets a chip only when state.grupo is set. With one group and no grupo, none of
    // the three branches matches, and the group area stays empty.
    if (delCentro.size() == 1 && grupo) {
        auto* chip = new Pill(grupo->nombreGenerado(), selectors);
        chip->setObjectName(QStringLiteral("groupChip"));
        chip->setIcon(QStringLiteral("groups"), 20);
        const QColor primary = DashboardLook::primary();
        chip->setColors(DashboardLook::tint(primary, 0.10), primary, DashboardLook::tint(primary, 0.35));
        chip->setFontSize(15);
        chip->setBold(true);
        chip->setPadding(16, 10);
        row->addWidget(chip, 0, Qt::AlignVCenter);
    } else if (delCentro.isEmpty() && centros.size() > 1) {
        auto* notice = new Pill(QStringLiteral("Sin grupos en esta escuela"), selectors);
        notice->setObjectName(QStringLiteral("noGroupsNotice"));
        notice->setIcon(QStringLiteral("info"), 18);
        notice->setColors(QColor(MaterialColors::orange50), QColor(MaterialColors::orange800),
                          QColor(MaterialColors::orange300));
        notice->setRadius(8);
        notice->setPadding(14, 10);
        row->addWidget(notice, 0, Qt::AlignVCenter);
    } else if (delCentro.size() >= 2) {
        OutlinedDropdown* lista = selector(QStringLiteral("groupSelector"), groupSelectorWidth, selectors);
        int shown = 0;
        for (int i = 0; i < delCentro.size(); ++i) {
            lista->addItem(delCentro.at(i).nombreGenerado(), delCentro.at(i).id);
            lista->comboBox()->setItemIcon(i, MaterialIcons::icon(QStringLiteral("groups"), 20));
            if (grupo && delCentro.at(i).id == grupo->id)
                shown = i;
        }
        // As with schools, a grupo that is absent or not among this school's groups leaves the
        // first group shown.
        lista->setValue(delCentro.at(shown).id);
        connect(lista->comboBox(), &QComboBox::activated, this, [this, delCentro](int index) {
            if (index >= 0 && index < delCentro.size())
                emit grupoElegido(delCentro.at(index).id);
        });
        row->addWidget(lista, 0, Qt::AlignVCenter);
    }
    // Under the greeting the selectors keep their widths, to the left.
    row->addStretch(1);
}
