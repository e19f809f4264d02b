/*
 * Lays out the shared dialog frame: a heading, a content column that subclasses fill through
 * content(), and the button row. It also wires the buttons. Confirming never closes the dialog; it
 * only emits confirmar() while not busy. setBusy() both blocks repeated confirmations and disables
 * "Cancelar" until the work ends.
 */
#include "pages/trimestre/form_dialog.h"

#include "widgets/modal_barrier.h"

#include "pages/trimestre/trimestre_look.h"
#include "widgets/busy_button.h"
#include "widgets/dialog_keys.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace MaterialColors;
namespace Look = TrimestreLook;

FormDialog::FormDialog(const QString& icon, const QColor& iconColor, const QString& title,
                       const QString& confirmText, const QColor& confirmColor, QWidget* parent)
    : QDialog(parent) {
    ModalBarrier::install(this);
    // The dialog frees itself when closed, so the opener must not use its pointer after closing
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(title);
    setMinimumWidth(420);
    // A white Window palette with autoFillBackground paints the dialog white whatever the style's
    // default background.
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    // With an empty icon name, the heading holds the title alone.
    if (!icon.isEmpty())
        heading->addWidget(new IconLabel(icon, 26, iconColor, this), 0, Qt::AlignVCenter);
    QLabel* titleLabel = Look::label(title, 20, QFont::Bold, QColor(grey900), this);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    titleLabel->setWordWrap(true);
    heading->addWidget(titleLabel, 1, Qt::AlignVCenter);
    column->addLayout(heading);

    m_content = new QVBoxLayout;
    m_content->setSpacing(14);
    column->addLayout(m_content);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = Look::textButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("dialogCancel"));
    m_confirm = new BusyButton(confirmText, this);
    m_confirm->setObjectName(QStringLiteral("dialogConfirm"));
    m_confirm->setCursor(Qt::PointingHandCursor);
    m_confirm->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; border: none; border-radius: 8px;"
                       " padding: 0px 16px; min-height: 36px; font-weight: 600; }"
                       "QPushButton:hover { background-color: %2; }"
                       "QPushButton:disabled { background-color: %3; }")
            .arg(confirmColor.name(), confirmColor.darker(110).name(), Look::tint(confirmColor, 0.5).name()));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The m_busy check drops clicks and Enter presses that arrive while work runs, so the opener's
    // handler is not started twice.
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            emit confirmar();
    });
    DialogKeys::enterPresses(this, m_confirm);
}

void FormDialog::setBusy(bool busy) {
    m_busy = busy;
    m_confirm->setBusy(busy);
    // "Cancelar" is disabled while busy so the dialog cannot be rejected in the middle of the
    // opener's work.
    m_cancel->setEnabled(!busy);
}
