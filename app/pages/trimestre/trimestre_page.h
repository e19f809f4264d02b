#pragma once

#include "widgets/placeholder_page.h"

// Stand-in until the screen is built; keeps what its opener passed.
class TrimestrePage : public PlaceholderPage {
    Q_OBJECT
public:
    TrimestrePage(QString grupoId, QString grupoNombre, int trimestre, QWidget* parent = nullptr)
        : PlaceholderPage(QStringLiteral("Trimestre %1").arg(trimestre), parent), m_grupoId(std::move(grupoId)),
          m_grupoNombre(std::move(grupoNombre)), m_trimestre(trimestre) {}
    const QString& grupoId() const { return m_grupoId; }
    const QString& grupoNombre() const { return m_grupoNombre; }
    int trimestre() const { return m_trimestre; }

private:
    QString m_grupoId;
    QString m_grupoNombre;
    int m_trimestre;
};
