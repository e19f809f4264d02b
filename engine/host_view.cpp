/*
 * Holds one child widget filling the view without margins, replacing it and later deleting the
 * previous one.
 */
#include "host_view.h"

#include <QVBoxLayout>

namespace plumaris::engine {

HostView::HostView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void HostView::setContent(QWidget* content) {
    // Setting the same widget again would otherwise schedule it for deletion.
    if (m_content == content)
        return;
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (content) {
        layout()->addWidget(content);
        content->show();
    }
}

} // namespace plumaris::engine
