#pragma once

#include "widgets/placeholder_page.h"

// Stand-in until the screen is built.
class AjustesPage : public PlaceholderPage {
    Q_OBJECT
public:
    explicit AjustesPage(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Ajustes y Sincronización"), parent) {}
};
