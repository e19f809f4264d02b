#pragma once

// The team maker's painted pieces: the two mode tiles, the number chips,
// a team's card and the grid that lays the cards out.

#include "models/alumno.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>

class QLabel;

// One of the two division modes: icon and text, tinted when chosen.
class ModeTile : public QAbstractButton {
    Q_OBJECT
public:
    ModeTile(const QString& text, const QString& icon, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_icon;
    bool m_selected = false;
};

// A number to choose: filled with the primary colour when chosen.
class NumberChip : public QAbstractButton {
    Q_OBJECT
public:
    NumberChip(int number, QWidget* parent = nullptr);
    int number() const { return m_number; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_number;
    bool m_selected = false;
};

// Team i's card: a header with its number, name and member count, then the
// members in team order.
class TeamCard : public QWidget {
    Q_OBJECT
public:
    TeamCard(int index, const QString& name, const QList<Alumno>& members, const QColor& color,
             QWidget* parent = nullptr);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_color;
};

// Lays the cards out in a fixed number of columns, 16 apart, each card
// 0.85 times as wide as high; its height follows from its width.
class TeamGrid : public QWidget {
    Q_OBJECT
public:
    explicit TeamGrid(QWidget* parent = nullptr);
    void setCards(const QList<TeamCard*>& cards, int columns);
    const QList<TeamCard*>& cards() const { return m_cards; }
    // Places the cards for `width` and takes the height they need.
    void relayout(int width);

private:
    QList<TeamCard*> m_cards;
    int m_columns = 1;
};
