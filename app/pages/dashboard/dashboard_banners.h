#pragma once

#include "widgets/card.h"

// The green support banner with its "Contactar Soporte" button.
class SupportBanner : public Card {
    Q_OBJECT
public:
    explicit SupportBanner(QWidget* parent = nullptr);

signals:
    void contactar();
};

// What the dashboard shows in place of its cards while no group exists.
class EmptyRecordCard : public Card {
    Q_OBJECT
public:
    explicit EmptyRecordCard(QWidget* parent = nullptr);

signals:
    void administrar();
};
