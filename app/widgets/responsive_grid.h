#pragma once

#include <QLayout>
#include <QList>
#include <QPair>

// A grid of equal columns whose number follows the available width: the
// caller gives thresholds such as {{0, 1}, {700, 2}, {1000, 3}} (from 700
// logical pixels on, two columns; from 1000 on, three). Items fill the
// rows in order; a row is as tall as its tallest item.
class ResponsiveGrid : public QLayout {
public:
    using Thresholds = QList<QPair<int, int>>; // (minimum width, columns)

    explicit ResponsiveGrid(QWidget* parent = nullptr, Thresholds thresholds = {{0, 1}});
    ~ResponsiveGrid() override;

    void setThresholds(Thresholds thresholds);
    void setHorizontalSpacing(int spacing) {
        m_hSpacing = spacing;
        invalidate();
    }
    void setVerticalSpacing(int spacing) {
        m_vSpacing = spacing;
        invalidate();
    }
    // Every row this tall (0, the default: by the items).
    void setRowHeight(int height) {
        m_rowHeight = height;
        invalidate();
    }
    int columnsFor(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    Thresholds m_thresholds;
    int m_hSpacing = 16;
    int m_vSpacing = 16;
    int m_rowHeight = 0;
};
