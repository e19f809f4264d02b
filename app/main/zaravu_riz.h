#pragma once

#include <QWidget>

class AppStores;
class Navigator;

// The root of the interface: it owns the nine stores (each made when a
// screen first asks for it), puts the chosen palette on the application
// (blending over 200 ms when it changes) and shows the start gate in a page
// stack. Title "Quenda NEM", Spanish (Mexico).
class ZaravuRiz : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Quenda NEM");

    explicit ZaravuRiz(QWidget* parent = nullptr);
    ~ZaravuRiz() override;

    AppStores* stores() const { return m_stores; }
    Navigator* navigator() const { return m_navigator; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    AppStores* m_stores;
    Navigator* m_navigator;
};
