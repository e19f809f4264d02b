/*
 * Wraps one child in a margin-free layout and keeps a random key made at construction.
 */
#include "widgets/restart_widget.h"

#include <QVBoxLayout>

RestartWidget::RestartWidget(QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_key(QUuid::createUuid())
    , m_child(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}
