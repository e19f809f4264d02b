#pragma once

#include "widgets/placeholder_page.h"

// Stand-in until the screen is built.
class CaraCruzPage : public PlaceholderPage {
    Q_OBJECT
public:
    explicit CaraCruzPage(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Cara o Cruz"), parent) {}
};
