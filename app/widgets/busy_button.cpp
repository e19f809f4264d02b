/*
 * Turns a push button into its own busy indicator. setBusy saves the text and icon, blanks them
 * and disables the button, then shows a child box that holds a spinner and an optional label.
 * Leaving the busy state puts the text and icon back. placeBusyBox centres that box from its size
 * hint, so it runs again on every resize and every change of busy text.
 */
#include "busy_button.h"

#include "circular_spinner.h"

#include <QHBoxLayout>
#include <QLabel>

BusyButton::BusyButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent) {
    m_busyBox = new QWidget(this);
    // The overlay lets mouse events through to the button under it and leaves the button's
    // background visible.
    m_busyBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_busyBox->setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(m_busyBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_spinner = CircularSpinner::smallWhite(m_busyBox);
    m_busyLabel = new QLabel(m_busyBox);
    m_busyLabel->setObjectName(QStringLiteral("busyText"));
    m_busyLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_busyLabel->hide();
    row->addWidget(m_spinner);
    row->addWidget(m_busyLabel);
    m_busyBox->hide();
}

void BusyButton::setBusyText(const QString& text) {
    m_busyLabel->setText(text);
    m_busyLabel->setVisible(!text.isEmpty());
    placeBusyBox();
}

void BusyButton::setBusy(bool busy) {
    // Repeating the same state returns early, so a second setBusy(true) cannot save the blanked
    // text over the real label.
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy) {
        m_label = text();
        m_icon = icon();
        // Keep the size the label gave, so the layout does not jump.
        setMinimumSize(minimumSize().expandedTo(size()));
        setIcon(QIcon());
        setText(QString());
        setEnabled(false);
        // The busy text takes the button's font as it is at this moment.
        m_busyLabel->setFont(font());
        placeBusyBox();
        m_busyBox->show();
        m_busyBox->raise();
    } else {
        m_busyBox->hide();
        setText(m_label);
        setIcon(m_icon);
        setEnabled(true);
    }
}

void BusyButton::resizeEvent(QResizeEvent* e) {
    QPushButton::resizeEvent(e);
    placeBusyBox();
}

void BusyButton::placeBusyBox() {
    const QSize s = m_busyBox->sizeHint();
    m_busyBox->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
}
