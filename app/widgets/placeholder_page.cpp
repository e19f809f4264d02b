/*
 * Page showing only an app bar with the given title and a back button, pushed to the top by
 * stretch below it.
 */
#include "widgets/placeholder_page.h"

#include "widgets/app_bar.h"

#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString& title, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBar(title, this);
    m_bar->setBackButton();
    column->addWidget(m_bar);
    column->addStretch(1);
}

// The title is read back from the app bar.
QString PlaceholderPage::title() const {
    return m_bar->title();
}
