/*
 * Builds the quick roll-call dialog and the clickable chip that shows each student's state. The
 * constructor lays out a coloured header with the day and group name, a legend of the states, a
 * scrolling list with one row per model row (avatar, cut-off name, chip), and a save button. A
 * chip never changes its own state: a click asks the RollCallModel to advance that row, and the
 * model's dataChanged repaints the matching chips through showEstados. guardar takes the marks
 * from the model, hands them to the asistencias store, and on success emits saved, accepts and
 * shows a success bar on the parent.
 */
#include "pages/dashboard/quick_roll_call_dialog.h"

#include "widgets/student_avatar.h"

#include "pages/dashboard/dashboard_logic.h"
#include "pages/dashboard/dashboard_look.h"
#include "pages/dashboard/roll_call_model.h"
#include "providers/app_stores.h"
#include "providers/asistencia_provider.h"
#include "widgets/app_look.h"
#include "widgets/busy_button.h"
#include "widgets/dialog_keys.h"
#include "widgets/eliding_label.h"
#include "widgets/icon_button.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/message_bar_host.h"
#include "widgets/modal_barrier.h"
#include "widgets/paint_first.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

using namespace MaterialColors;
namespace Logic = DashboardLogic;

// The fixed size pins the chip at its 44 by 34 hint, so the row's layout never stretches or
// squeezes it. The translucent background lets the row show through the rounded corners.
EstadoChip::EstadoChip(EstadoAsistencia estado, QWidget* parent) : QWidget(parent), m_estado(estado) {
    setObjectName(QStringLiteral("estadoChip"));
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
}

// Only stores the state and repaints; it emits nothing, so the dialog can call it from the model's
// dataChanged without feeding back into the model.
void EstadoChip::setEstado(EstadoAsistencia estado) {
    m_estado = estado;
    update();
}

// The border uses the state's colour at full strength, and the fill uses the same colour at 12%
// alpha. The rect is inset by 0.75, half the 1.5 pen width, so the stroke falls inside the widget
// instead of being clipped at its edges.
void EstadoChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = Logic::estadoChipColor(m_estado);
    QColor fill = color;
    fill.setAlphaF(0.12);
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setPen(QPen(color, 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(r, 8, 8);
    p.setFont(AppFonts::font(15, QFont::Bold));
    p.setPen(color);
    p.drawText(rect(), Qt::AlignCenter, letra(m_estado));
}

// Emits clicked only for a left-button release inside the chip, so pressing and then dragging off
// cancels the click. Every other release goes to the base class.
void EstadoChip::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        e->accept();
        emit clicked();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

namespace {

// For each state, the row holds its letter in the legend colour, then its word in grey, then 4 px
// of extra space. The trailing stretch keeps the pairs packed to the left.
QWidget* legend(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("modalLegend"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->setSpacing(14);
    for (EstadoAsistencia estado : estadosAsistencia()) {
        const QColor color = Logic::estadoLegendColor(estado);
        layout->addWidget(DashboardLook::label(letra(estado), 13, QFont::Bold, color, row));
        layout->addWidget(DashboardLook::label(Logic::estadoWord(estado), 12, QFont::Normal, QColor(grey700), row));
        layout->addSpacing(4);
    }
    layout->addStretch(1);
    return row;
}

} // namespace

QuickRollCallDialog::QuickRollCallDialog(const Grupo& grupo, const QDate& day, const QList<Alumno>& alumnos,
                                         const QHash<QString, Asistencia>& marksOfTheDay, QWidget* parent)
    : QDialog(parent), m_grupo(grupo), m_day(day), m_model(new RollCallModel(alumnos, marksOfTheDay, this)) {
    setObjectName(QStringLiteral("quickRollCallDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Pase de Lista Rápido"));
    ModalBarrier::install(this);
    setFixedWidth(dialogWidth);
    setMaximumHeight(maxDialogHeight);
    setStyleSheet(QStringLiteral("QDialog#quickRollCallDialog { background: white; }"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("rollCallHeader"));
    header->setAutoFillBackground(true);
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::Window, DashboardLook::primary());
    header->setPalette(headerPalette);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 16, 8, 16);
    headerRow->setSpacing(12);
    headerRow->addWidget(new IconLabel(QStringLiteral("fact_check"), 28, Qt::white, header), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(DashboardLook::label(QStringLiteral("Pase de Lista Rápido"), 18, QFont::Bold, Qt::white, header));
    // The date is written without zero padding: day 5 of month 3 shows as 5/3/ followed by the
    // year, then a dash and the group's generated name.
    QLabel* line = DashboardLook::label(QStringLiteral("%1/%2/%3 — ").arg(day.day()).arg(day.month()).arg(day.year()) +
                                            grupo.nombreGenerado(),
                                        13, QFont::Normal, QColor(255, 255, 255, 220), header);
    line->setObjectName(QStringLiteral("rollCallSubtitle"));
    titles->addWidget(line);
    headerRow->addLayout(titles, 1);
    auto* close = new IconButton(QStringLiteral("close"), 24, Qt::white, header);
    close->setObjectName(QStringLiteral("rollCallClose"));
    connect(close, &IconButton::clicked, this, &QDialog::reject);
    headerRow->addWidget(close, 0, Qt::AlignTop);
    column->addWidget(header);

    column->addWidget(legend(this));
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
    column->addWidget(divider);

    // Created without a parent; setWidget on the scroll area below takes it over.
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("rollCallList"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(20, 8, 20, 8);
    rows->setSpacing(4);
    // Chips are appended in row order, so m_chips index r is model row r; showEstados depends on
    // this.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QModelIndex cell = m_model->index(r, RollCallModel::nombreColumn);
        auto* row = new QWidget(list);
        row->setObjectName(QStringLiteral("rollCallRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->setSpacing(12);
        layout->addWidget(new StudentAvatar(
            cell.data(RollCallModel::femeninoRole).toBool() ? QStringLiteral("femenino") : QString(), 36,
            row));
        // Cut at the width the row leaves it, so that every chip stays at the
        // row's right edge however long a name is.
        auto* name = new ElidingLabel(cell.data().toString(), 14, QFont::Medium, QColor(grey900), row);
        name->setObjectName(QStringLiteral("rollCallName"));
        layout->addWidget(name, 1);
        auto* chip = new EstadoChip(m_model->estado(r), row);
        chip->setProperty("alumnoId", cell.data(RollCallModel::alumnoIdRole));
        // Row r is captured by value. Clicks are ignored while a save is under way, so the states
        // cannot change between reading the roll call and closing.
        connect(chip, &EstadoChip::clicked, this, [this, r] {
            if (!m_saving)
                m_model->advance(r);
        });
        m_chips.append(chip);
        layout->addWidget(chip);
        rows->addWidget(row);
    }
    // The model reports a change as one row across both columns, so from and to carry the same
    // row.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { showEstados(from.row(), to.row()); });
    rows->addStretch(1);
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidget(list);
    column->addWidget(scroller, 1);

    auto* foot = new QWidget(this);
    auto* footLayout = new QVBoxLayout(foot);
    footLayout->setContentsMargins(20, 12, 20, 16);
    m_save = new BusyButton(QStringLiteral("Guardar Pase de Lista"), foot);
    m_save->setObjectName(QStringLiteral("guardarPaseButton"));
    m_save->setIcon(MaterialIcons::icon(QStringLiteral("save"), 18, Qt::white));
    m_save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_save, &QPushButton::clicked, this, &QuickRollCallDialog::guardar);
    DialogKeys::enterPresses(this, m_save);
    footLayout->addWidget(m_save);
    column->addWidget(foot);

    // As tall as the list needs, up to the limit.
    const int wanted = header->sizeHint().height() + 48 + list->sizeHint().height() + 80;
    // For example, a header of 60 and a list of 700 give 60 + 48 + 700 + 80 = 888. That is capped
    // at 600, and the scroll area takes up the rest.
    resize(dialogWidth, qMin(wanted, maxDialogHeight));
}

// Students the model does not hold read as presente.
EstadoAsistencia QuickRollCallDialog::estadoDe(const QString& alumnoId) const {
    return m_model->estadoDe(alumnoId);
}

// The range is clamped to 0 and to the number of chips, so rows outside the built list are
// skipped.
void QuickRollCallDialog::showEstados(int firstRow, int lastRow) {
    for (int r = qMax(firstRow, 0); r <= lastRow && r < m_chips.size(); ++r)
        m_chips.at(r)->setEstado(m_model->estado(r));
}

void QuickRollCallDialog::guardar() {
    // The store answers the save at once, but it notifies its observers in
    // the middle of it; a press that arrives from there must not save twice.
    if (m_saving)
        return;
    // Raised before anything else; this also freezes the chip clicks (see the connect in the
    // constructor).
    m_saving = true;
    m_save->setBusy(true);
    // The store writes synchronously: the busy button goes on the screen first.
    PaintFirst::paintNow(m_save);
    // Read from the model's current states before the store is called. The store also gets the
    // group and the year and month of the day.
    const QList<Asistencia> list = m_model->rollCall(m_grupo.id, m_day);
    try {
        AppStores::current().asistencias().saveAsistenciasChanges(list, m_grupo.id, m_day.year(), m_day.month());
    } catch (const std::exception& e) {
        // The dialog stays open with what the teacher marked; the console
        // gets the reason.
        qWarning().noquote() << "Quick roll call not saved:" << QString::fromUtf8(e.what());
        // Clearing the flag and the busy look lets the teacher press save again or keep editing.
        m_saving = false;
        m_save->setBusy(false);
        return;
    }
    // The parent is read before accept closes the dialog, and the bar goes on that parent. saved
    // is emitted first, while the dialog is still open.
    QWidget* context = parentWidget();
    emit saved();
    accept();
    if (context)
        showMessageBar(context, QStringLiteral("Pase de lista guardado"), MessageKind::Success);
}
