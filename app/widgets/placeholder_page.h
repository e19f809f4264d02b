#pragma once

#include <QString>
#include <QWidget>

class AppBar;

// A stand-in for a screen that is not built yet: its title in an app bar
// with a back arrow.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString& title, QWidget* parent = nullptr);

    QString title() const;

private:
    AppBar* m_bar;
};
