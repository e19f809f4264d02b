#pragma once

#include "utils/tipo_dia_escolar.h"

#include <QDate>
#include <QList>
#include <QWidget>

#include <optional>

class QHBoxLayout;

// What one day tile of the strip shows.
struct DayTileData {
    QDate date;
    TipoDiaEscolar tipo = TipoDiaEscolar::habil;
    bool selected = false;
    bool today = false;
    // The share of students present, on a school day with any mark.
    std::optional<int> percent;
};

// One weekday of the strip: weekday, day of the month, "HOY", and at the
// foot the percentage present or the kind of day it is. A tap selects it.
class DayTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int tileWidth = 100;
    static constexpr int tileHeight = 210;

    explicit DayTile(const DayTileData& data, QWidget* parent = nullptr);

    const DayTileData& data() const { return m_data; }
    // The colour the percentage is drawn in (invalid when none shows).
    QColor percentColor() const;
    QColor backgroundColor() const;
    QColor borderColor() const;
    qreal borderWidth() const;

signals:
    void tapped(const QDate& date);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void applyColors();

    DayTileData m_data;
    bool m_pressed = false;
    class QLabel* m_weekday = nullptr;
    class QLabel* m_day = nullptr;
};

// Monday to Friday, 100 wide and 10 apart; scrolls sideways when narrow.
class WeekStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 10;

    explicit WeekStrip(const QList<DayTileData>& days, QWidget* parent = nullptr);

    QList<DayTile*> tiles() const { return m_tiles; }

signals:
    void daySelected(const QDate& date);

private:
    QList<DayTile*> m_tiles;
};
