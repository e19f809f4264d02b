/*
 * Builds pages that show only an app bar with a title and a back button above empty space, and
 * stores each page's constructor arguments for its getters. Each subclass passes a fixed title to
 * the base, except TrimestrePage, which numbers it: trimestre 2 gives "Trimestre 2".
 */
#include "pages/placeholder_pages.h"

#include "widgets/app_bar.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString& title, QWidget* parent) : QWidget(parent) {
    // The styled-background attribute together with autofill makes the page paint an opaque
    // background instead of showing what lies behind it.
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBar(title, this);
    m_bar->setBackButton();
    column->addWidget(m_bar);
    // The stretch takes all spare height, so the bar stays at the top at its own size.
    column->addStretch(1);
}

QString PlaceholderPage::title() const {
    // The title is not stored in the page; it is read back from the bar each time.
    return m_bar->title();
}

TrimestrePage::TrimestrePage(QString grupoId, QString grupoNombre, int trimestre, QWidget* parent)
    : PlaceholderPage(QStringLiteral("Trimestre %1").arg(trimestre), parent), m_grupoId(std::move(grupoId)),
      m_grupoNombre(std::move(grupoNombre)), m_trimestre(trimestre) {}

AsistenciaCompletaPage::AsistenciaCompletaPage(QString grupoId, QString grupoNombre, QWidget* parent)
    : PlaceholderPage(QStringLiteral("Pase de Lista"), parent), m_grupoId(std::move(grupoId)),
      m_grupoNombre(std::move(grupoNombre)) {}

CentrosTrabajoPage::CentrosTrabajoPage(QWidget* parent) : PlaceholderPage(QStringLiteral("Mis Escuelas"), parent) {}

VideotecaNemPage::VideotecaNemPage(QWidget* parent) : PlaceholderPage(QStringLiteral("Dududivur UDE"), parent) {}

CaraCruzPage::CaraCruzPage(QWidget* parent) : PlaceholderPage(QStringLiteral("Cara o Cruz"), parent) {}

EquiposPage::EquiposPage(QString grupoId, QString grupoNombre, QWidget* parent)
    : PlaceholderPage(QStringLiteral("Equipos"), parent), m_grupoId(std::move(grupoId)),
      m_grupoNombre(std::move(grupoNombre)) {}

RuletaPage::RuletaPage(QString grupoId, QString grupoNombre, QWidget* parent)
    : PlaceholderPage(QStringLiteral("Ruleta"), parent), m_grupoId(std::move(grupoId)),
      m_grupoNombre(std::move(grupoNombre)) {}

AjustesPage::AjustesPage(QWidget* parent) : PlaceholderPage(QStringLiteral("Ajustes y Sincronización"), parent) {}
