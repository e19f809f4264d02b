#pragma once

#include "widgets/placeholder_page.h"

// Stand-in until the screen is built.
class VideotecaNemPage : public PlaceholderPage {
    Q_OBJECT
public:
    explicit VideotecaNemPage(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Dududivur UDE"), parent) {}
};
