#include "main/zaravu_riz.h"

#include "pages/routes.h"
#include "providers/app_stores.h"
#include "providers/theme_provider.h"
#include "widgets/app_look.h"
#include "widgets/app_theme.h"
#include "widgets/navigator.h"

#include <QLocale>
#include <QVBoxLayout>

ZaravuRiz::ZaravuRiz(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ZaravuRiz"));
    AppLook::initialize();
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    setLocale(QLocale(QLocale::Spanish, QLocale::Mexico));
    setWindowTitle(title);

    m_stores = new AppStores(this);
    // The theme store comes with the first frame; the others when a screen
    // first asks for them.
    AppTheme::instance()->follow(&m_stores->theme());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_navigator = new Navigator(this);
    layout->addWidget(m_navigator);
    m_navigator->push(Routes::makeGate());
}

ZaravuRiz::~ZaravuRiz() {
    // The pages go before the stores they read.
    delete m_navigator;
    m_navigator = nullptr;
}

void ZaravuRiz::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (QWidget* top = window(); top && top != this)
        top->setWindowTitle(title);
}
