#pragma once

#include "widgets/placeholder_page.h"

// Stand-in until the screen is built; keeps what its opener passed.
class RuletaPage : public PlaceholderPage {
    Q_OBJECT
public:
    RuletaPage(QString grupoId, QString grupoNombre, QWidget* parent = nullptr)
        : PlaceholderPage(QStringLiteral("Ruleta"), parent), m_grupoId(std::move(grupoId)),
          m_grupoNombre(std::move(grupoNombre)) {}
    const QString& grupoId() const { return m_grupoId; }
    const QString& grupoNombre() const { return m_grupoNombre; }

private:
    QString m_grupoId;
    QString m_grupoNombre;
};
