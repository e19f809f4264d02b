#pragma once

#include <QUuid>
#include <QWidget>

// Holds the root under a key made when the holder is made. Nothing replaces
// the key, so the root, its stores and what they loaded live for the whole
// run; a "restart" only replaces the page stack with a new start gate.
class RestartWidget : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `child`.
    explicit RestartWidget(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    QUuid key() const { return m_key; }

private:
    QUuid m_key;
    QWidget* m_child;
};
