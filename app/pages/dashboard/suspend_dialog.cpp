/*
 * Builds the dialog that asks why classes are suspended on one day: a title, the day written out,
 * a reason field and the Cancelar and Guardar buttons. Guardar, clicked or reached with Enter,
 * runs guardar, which emits suspender with the trimmed reason and accepts; Cancelar rejects
 * without emitting. Because the dialog deletes itself on close, a caller must not keep its pointer
 * afterwards.
 */
#include "pages/dashboard/suspend_dialog.h"

#include "pages/dashboard/dashboard_look.h"
#include "widgets/dialog_keys.h"
#include "widgets/material_colors.h"
#include "widgets/modal_barrier.h"
#include "widgets/outlined_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace MaterialColors;

SuspendDialog::SuspendDialog(const QDate& day, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("suspendDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Suspender Clases"));
    ModalBarrier::install(this);
    setFixedWidth(440);
    setStyleSheet(QStringLiteral("QDialog#suspendDialog { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 16);
    column->setSpacing(14);
    column->addWidget(DashboardLook::label(QStringLiteral("Suspender Clases"), 20, QFont::Bold, QColor(grey900), this));
    // Only the year is zero-padded, to four digits; day and month are not, so day 3 of month 7 is
    // written 3/7 followed by the year.
    QLabel* text = DashboardLook::label(QStringLiteral("Marcar el %1/%2/%3 como una excepción en el calendario.")
                                            .arg(day.day())
                                            .arg(day.month())
                                            .arg(day.year(), 4, 10, QLatin1Char('0')),
                                        14, QFont::Normal, QColor(grey700), this);
    text->setObjectName(QStringLiteral("suspendText"));
    text->setWordWrap(true);
    column->addWidget(text);

    m_reason = new OutlinedTextField(QStringLiteral("Motivo (ej. Lluvia intensa, Ausencia)"), this);
    m_reason->setObjectName(QStringLiteral("motivoField"));
    // The line edit refuses typing past maxReasonLength characters, so suspender never carries a
    // longer reason.
    m_reason->lineEdit()->setMaxLength(maxReasonLength);
    column->addWidget(m_reason);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelarSuspensionButton"));
    cancelar->setProperty("variant", QStringLiteral("text"));
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancelar);
    QPushButton* guardarButton =
        DashboardLook::filledButton(QStringLiteral("Guardar Suspensión"), QColor(red700), this);
    guardarButton->setObjectName(QStringLiteral("guardarSuspensionButton"));
    connect(guardarButton, &QPushButton::clicked, this, &SuspendDialog::guardar);
    buttons->addWidget(guardarButton);
    column->addLayout(buttons);
    // Enter in the reason saves.
    DialogKeys::enterPresses(this, guardarButton);
}

void SuspendDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Focus is given on the next pass of the event loop, after showing has finished, so the reason
    // field ends up with the cursor; tying the call to the line edit drops it if that edit is gone
    // first.
    QTimer::singleShot(0, m_reason->lineEdit(), [edit = m_reason->lineEdit()] { edit->setFocus(Qt::OtherFocusReason); });
}

void SuspendDialog::guardar() {
    // Trimming turns "  Lluvia  " into "Lluvia" and a reason of blanks only into an empty text,
    // which returns without emitting or closing.
    const QString motivo = m_reason->text().trimmed();
    if (motivo.isEmpty())
        return;
    emit suspender(motivo);
    accept();
}
