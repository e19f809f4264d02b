/*
 * A modal confirmation dialog that deletes itself on close. Cancel rejects the dialog. Confirm
 * only emits confirmed(), so the caller does the work, can call setBusy while it runs, and closes
 * the dialog. setConfirmLook restyles the confirm button through its own style sheet, filled or
 * text-only, from a colour that defaults to red.
 */
#include "widgets/confirm_dialog.h"

#include "widgets/app_look.h"
#include "widgets/dialog_keys.h"
#include "widgets/material_colors.h"
#include "widgets/modal_barrier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace MaterialColors;

ConfirmDialog::ConfirmDialog(const QString& title, const QString& text, const QString& confirmText, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("confirmDialog"));
    // The dialog is deleted once closed, so a caller must not use its pointer after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    ModalBarrier::install(this);
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("confirmTitle"));
    // The title is plain text as well, since it can carry the same kinds of names as the body.
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    column->addWidget(heading);
    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("confirmText"));
    // Record names end up in these texts.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(320);
    column->addWidget(m_text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("confirmCancel"));
    m_cancel->setFlat(true);
    m_cancel->setCursor(Qt::PointingHandCursor);
    // Its own background, or the application's style sheet fills it with
    // the primary colour like any other button.
    m_cancel->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: none; padding: 8px 12px; }"
                       "QPushButton:hover { background: %2; }")
            .arg(QColor(grey600).name(), QColor(grey100).name()));
    m_confirm = new QPushButton(confirmText, this);
    m_confirm->setObjectName(QStringLiteral("confirmAccept"));
    m_confirm->setCursor(Qt::PointingHandCursor);
    // The button starts filled in the default red until the caller picks another look.
    setConfirmLook(Look::filled);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    DialogKeys::enterPressesNothing(this, m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Clicks made while busy are ignored here on top of the disabled button. Confirming never
    // accepts the dialog by itself.
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            emit confirmed();
    });
}

void ConfirmDialog::setConfirmLook(Look look, const QColor& color) {
    m_look = look;
    // An invalid colour, the default, falls back to red.
    const QColor shade = color.isValid() ? color : QColor(red);
    // The shade is taken halfway to white and used for the disabled state of either look.
    const QColor faded = AppColors::tint(shade, 0.5);
    if (look == Look::filled)
        m_confirm->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px; "
                           "padding: 8px 16px; } QPushButton:disabled { background: %2; }")
                .arg(shade.name(), faded.name()));
    else
        m_confirm->setStyleSheet(
            QStringLiteral(
                "QPushButton { background: transparent; color: %1; border: none; border-radius: 6px; "
                "padding: 8px 12px; font-weight: 600; } QPushButton:hover { background: %2; }"
                " QPushButton:disabled { color: %3; }")
                .arg(shade.name(), AppColors::tint(shade, 0.08).name(), faded.name()));
}

QString ConfirmDialog::text() const {
    return m_text->text();
}

void ConfirmDialog::setBusy(bool busy) {
    m_busy = busy;
    // Both buttons are disabled while busy, so neither button can be used until setBusy(false).
    m_confirm->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
}
