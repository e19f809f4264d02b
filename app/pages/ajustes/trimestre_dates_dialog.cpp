/*
 * Builds the dialog that shows the three trimester date ranges as clickable rows and lets each one
 * be replaced through the date-range picker. The constructor copies the given ranges into m_rangos
 * and fills m_rows with one row per trimester, each showing its range's text as the subtitle.
 * Clicking row t calls pick(t), and the picker's callback goes through setRango, the one place
 * that writes both m_rangos and that row's subtitle, so the stored range and the shown text stay
 * in step. "Guardar" emits saveRequested with the working copy and leaves the dialog open;
 * "Cancelar" rejects it.
 */
#include "pages/ajustes/trimestre_dates_dialog.h"

#include "widgets/modal_barrier.h"

#include "pages/ajustes/ajustes_rows.h"
#include "widgets/app_look.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/dialog_keys.h"
#include "widgets/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TrimestreDatesDialog::TrimestreDatesDialog(const std::array<AjustesLogic::RangoFechas, 3>& rangos,
                                           QWidget* parent)
    : QDialog(parent)
    , m_rangos(rangos) {
    ModalBarrier::install(this);
    setObjectName(QStringLiteral("trimestreDatesDialog"));
    setWindowTitle(QStringLiteral("Configurar Trimestres"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Configurar Trimestres"), this);
    title->setFont(AppFonts::font(20, QFont::Medium));
    column->addWidget(title);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Its rows take the focus themselves and it scrolls to the one focused:
    // a stop of its own in the Tab order would mark nothing.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    content->setFixedWidth(400);
    scroll->setWidget(content);
    scroll->setMinimumWidth(400 + 4);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    auto* note = new QWidget(content);
    note->setObjectName(QStringLiteral("datesNote"));
    note->setAttribute(Qt::WA_StyledBackground);
    note->setStyleSheet(QStringLiteral("#datesNote { background-color: #E3F2FD; border-radius: 8px; }"));
    auto* noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(12, 10, 12, 10);
    noteRow->setSpacing(10);
    noteRow->addWidget(new IconLabel(QStringLiteral("info"), 22, QColor(0xFF1976D2), note), 0, Qt::AlignTop);
    auto* noteText = new QLabel(
        QStringLiteral(
            "Estos cambios aplicarán para tu escuela seleccionada, sobrescribiendo el calendario estatal."),
        note);
    noteText->setWordWrap(true);
    noteText->setFont(AppFonts::font(13));
    noteText->setStyleSheet(QStringLiteral("color: #0D47A1;"));
    noteRow->addWidget(noteText, 1);
    rows->addWidget(note);
    rows->addSpacing(8);

    // t is the 1-based trimester number used in titles, object names and pick(), while both arrays
    // are indexed t - 1, so trimestre 1 lives at m_rangos[0]. Dividers are added only before rows
    // 2 and 3, giving two lines for three rows.
    for (int t = 1; t <= 3; ++t) {
        if (t > 1) {
            auto* divider = new QFrame(content);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background-color: #EEEEEE; border: none;"));
            rows->addWidget(divider);
        }
        auto* row = new SettingsRow(QStringLiteral("calendar_today"), palette().color(QPalette::Highlight),
                                    QStringLiteral("Trimestre %1").arg(t),
                                    AjustesLogic::textoRango(m_rangos[size_t(t - 1)]), content);
        row->setObjectName(QStringLiteral("trimestreRow%1").arg(t));
        row->setClickable(true);
        // t is captured by value, so each row opens the picker for its own trimester and not for
        // the last value of the loop.
        connect(row, &SettingsRow::clicked, this, [this, t] { pick(t); });
        rows->addWidget(row);
        // setRango and row() index m_rows directly, so all three entries must be set here before
        // any row can be clicked.
        m_rows[size_t(t - 1)] = row;
    }
    rows->addStretch(1);
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setFlat(true);
    m_cancel->setStyleSheet(QStringLiteral(
        "QPushButton { color: #616161; background: transparent; border: none; padding: 8px 16px; }"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = new QPushButton(QStringLiteral("Guardar"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    // Sends the current working copy, including picks not yet saved, and never closes the dialog;
    // closing is left to whoever receives saveRequested.
    connect(m_save, &QPushButton::clicked, this, [this] { emit saveRequested(m_rangos); });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    DialogKeys::enterPresses(this, m_save);
}

void TrimestreDatesDialog::setRango(int trimestre, const AjustesLogic::RangoFechas& rango) {
    // Out-of-range trimesters and ranges with an invalid end are ignored, leaving both the stored
    // range and the row untouched; for example, setRango(4, r) or a range whose fin is invalid
    // does nothing.
    if (trimestre < 1 || trimestre > 3 || !rango.inicio.isValid() || !rango.fin.isValid())
        return;
    // The stored range and the row's subtitle are written together so the text on screen always
    // matches what saveRequested will send.
    m_rangos[size_t(trimestre - 1)] = rango;
    m_rows[size_t(trimestre - 1)]->setSubtitle(AjustesLogic::textoRango(rango));
}

void TrimestreDatesDialog::pick(int trimestre) {
    // Takes a copy of the current range so the picker opens on it. There is no range check here:
    // trimestre only comes from the row lambdas, which pass 1 to 3.
    const AjustesLogic::RangoFechas actual = m_rangos[size_t(trimestre - 1)];
    // The picker is limited to firstDate..lastDate, and the chosen pair goes through setRango,
    // which repeats the validity checks.
    SpanishDateRangePickerDialog::pick(this, actual.inicio, actual.fin, firstDate, lastDate, this,
                                       [this, trimestre](const QDate& inicio, const QDate& fin) {
                                           // A dismissed picker gives no dates and keeps the range.
                                           if (inicio.isValid() && fin.isValid())
                                               setRango(trimestre, {inicio, fin});
                                       });
}
