/*
 * Declares the base page and its subclasses. PlaceholderPage owns the app bar and answers title()
 * from it. Each subclass only chooses its title through the base constructor and, where it takes a
 * group, keeps the id and name (and for TrimestrePage the term number) exactly as given, exposed
 * through read-only getters. Nothing here changes these values after construction.
 */
#pragma once

#include <QString>
#include <QWidget>

class AppBar;

// Stand-ins for screens that are not built yet: each shows its title in an
// app bar with a back arrow and keeps what its opener passed.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    // The title goes straight into the bar; later changes to the bar's title show up in title().
    explicit PlaceholderPage(const QString& title, QWidget* parent = nullptr);

    QString title() const;

private:
    // Created as a child in the constructor, so it is set for the page's whole life and deleted
    // with it.
    AppBar* m_bar;
};

class TrimestrePage : public PlaceholderPage {
    Q_OBJECT
public:
    // Any int is accepted as the term; it is used as is in the title "Trimestre %1".
    TrimestrePage(QString grupoId, QString grupoNombre, int trimestre, QWidget* parent = nullptr);
    // Returned by reference, so the reference lives only as long as the page.
    const QString& grupoId() const { return m_grupoId; }
    const QString& grupoNombre() const { return m_grupoNombre; }
    int trimestre() const { return m_trimestre; }

private:
    QString m_grupoId;
    QString m_grupoNombre;
    int m_trimestre;
};

class AsistenciaCompletaPage : public PlaceholderPage {
    Q_OBJECT
public:
    AsistenciaCompletaPage(QString grupoId, QString grupoNombre, QWidget* parent = nullptr);
    const QString& grupoId() const { return m_grupoId; }
    const QString& grupoNombre() const { return m_grupoNombre; }

private:
    QString m_grupoId;
    QString m_grupoNombre;
};

class CentrosTrabajoPage : public PlaceholderPage {
    Q_OBJECT
public:
    explicit CentrosTrabajoPage(QWidget* parent = nullptr);
};

class VideotecaNemPage : public PlaceholderPage {
    Q_OBJECT
public:
    explicit VideotecaNemPage(QWidget* parent = nullptr);
};

class CaraCruzPage : public PlaceholderPage {
    Q_OBJECT
public:
    explicit CaraCruzPage(QWidget* parent = nullptr);
};

class EquiposPage : public PlaceholderPage {
    Q_OBJECT
public:
    EquiposPage(QString grupoId, QString grupoNombre, QWidget* parent = nullptr);
    const QString& grupoId() const { return m_grupoId; }
    const QString& grupoNombre() const { return m_grupoNombre; }

private:
    QString m_grupoId;
    QString m_grupoNombre;
};

class RuletaPage : public PlaceholderPage {
    Q_OBJECT
public:
    RuletaPage(QString grupoId, QString grupoNombre, QWidget* parent = nullptr);
    const QString& grupoId() const { return m_grupoId; }
    const QString& grupoNombre() const { return m_grupoNombre; }

private:
    QString m_grupoId;
    QString m_grupoNombre;
};

class AjustesPage : public PlaceholderPage {
    Q_OBJECT
public:
    explicit AjustesPage(QWidget* parent = nullptr);
};
