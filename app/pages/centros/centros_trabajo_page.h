#pragma once

#include "widgets/placeholder_page.h"

// Stand-in until the screen is built.
class CentrosTrabajoPage : public PlaceholderPage {
    Q_OBJECT
public:
    explicit CentrosTrabajoPage(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Mis Escuelas"), parent) {}
};
