/*
 * Layout that fills rows left to right with equal-width cells, taking the column count from sorted
 * width thresholds. arrange does both the measuring (heightForWidth and sizeHint) and the placing
 * (setGeometry).
 */
#include "responsive_grid.h"

#include <algorithm>

ResponsiveGrid::ResponsiveGrid(QWidget* parent, Thresholds thresholds)
    : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setThresholds(std::move(thresholds));
}

ResponsiveGrid::~ResponsiveGrid() {
    // The layout owns its items and deletes them.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ResponsiveGrid::setThresholds(Thresholds thresholds) {
    // Sorting by minimum width lets the widest threshold reached win in columnsFor.
    std::sort(thresholds.begin(), thresholds.end());
    m_thresholds = std::move(thresholds);
    invalidate();
}

int ResponsiveGrid::columnsFor(int width) const {
    int columns = 1;
    // With thresholds 600→2 and 900→3, a width of 700 gives 2 and 950 gives 3; below 600 it is 1,
    // and a count under 1 becomes 1.
    for (const auto& [minWidth, n] : m_thresholds)
        if (width >= minWidth)
            columns = n;
    return qMax(1, columns);
}

void ResponsiveGrid::addItem(QLayoutItem* item) {
    m_items.append(item);
    invalidate();
}

QLayoutItem* ResponsiveGrid::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int ResponsiveGrid::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize ResponsiveGrid::minimumSize() const {
    int w = 0;
    for (const QLayoutItem* item : m_items)
        w = qMax(w, item->minimumSize().width());
    const QMargins m = contentsMargins();
    // Only width is given; the height depends on width and comes from heightForWidth.
    return {w + m.left() + m.right(), m.top() + m.bottom()};
}

QSize ResponsiveGrid::sizeHint() const {
    int w = 0;
    for (const QLayoutItem* item : m_items)
        w = qMax(w, item->sizeHint().width());
    const QMargins m = contentsMargins();
    const int width = w + m.left() + m.right();
    return {width, heightForWidth(width)};
}

void ResponsiveGrid::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int ResponsiveGrid::arrange(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    QList<QLayoutItem*> items;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty())
            items.append(item);
    // Columns are chosen from the full width, margins included, while the cells share the area
    // inside the margins.
    const int columns = columnsFor(rect.width());
    // For example, an area 700 wide with 2 columns and a horizontal spacing of 16 gives cells of
    // (700 − 16) / 2 = 342.
    const int cellWidth = qMax(1, (area.width() - (columns - 1) * m_hSpacing) / columns);
    int y = area.top();
    for (int start = 0; start < items.size(); start += columns) {
        int rowHeight = m_rowHeight;
        const int end = qMin(int(items.size()), start + columns);
        // With no fixed row height, each row is as tall as its tallest item at the cell width.
        if (rowHeight <= 0) {
            for (int i = start; i < end; ++i) {
                QLayoutItem* item = items[i];
                rowHeight = qMax(rowHeight, item->hasHeightForWidth() ? item->heightForWidth(cellWidth)
                                                                      : item->sizeHint().height());
            }
        }
        if (apply) {
            for (int i = start; i < end; ++i) {
                const int col = i - start;
                items[i]->setGeometry(
                    QRect(area.left() + col * (cellWidth + m_hSpacing), y, cellWidth, rowHeight));
            }
        }
        y += rowHeight + m_vSpacing;
    }
    // Removes the spacing added after the last row; an empty grid is just its margins.
    if (!items.isEmpty())
        y -= m_vSpacing;
    return y - area.top() + m.top() + m.bottom();
}
