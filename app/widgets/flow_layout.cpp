/*
 * Keeps QLayoutItems in the order they were added and places them in rows. One private pass,
 * arrange, both measures and places, so heightForWidth (measure only) and setGeometry (apply)
 * always break rows at the same items. sizeHint is every item on one row, minimumSize is the
 * largest single item, and the layout reports height-for-width so a parent can ask how tall it
 * grows at a given width.
 */
#include "flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , m_hSpacing(horizontalSpacing)
    , m_vSpacing(verticalSpacing) {
    // Zero margins mean the layout adds no frame of its own unless one is set later.
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // The layout owns its items: taking index 0 until it returns null deletes each of them.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
    invalidate();
}

QLayoutItem* FlowLayout::takeAt(int index) {
    // An out-of-range index returns null, and that null ends the destructor's loop.
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::heightForWidth(int width) const {
    // The rect's height is ignored: only its width decides where rows break, and nothing is moved.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    // Hidden (empty) items add nothing to any of the sizes.
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    // One row of everything is the natural size.
    int w = 0;
    int h = 0;
    int n = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        // Spacing goes only between items: widths 40, 50 and 60 with spacing 8 give 40+58+68 =
        // 166.
        w += s.width() + (n++ ? m_hSpacing : 0);
        h = qMax(h, s.height());
    }
    const QMargins m = contentsMargins();
    return QSize(w + m.left() + m.right(), h + m.top() + m.bottom()).expandedTo(minimumSize());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    int y = area.top();
    int rowHeight = 0;
    QList<QPair<QLayoutItem*, QSize>> row;
    int rowWidth = 0;

    auto flush = [&] {
        if (row.isEmpty())
            return;
        int x = area.left();
        // Centring example: a 300-wide area and a 166-wide row start the row at left + 67. A row
        // wider than the area is not shifted left.
        if (m_rowAlignment & Qt::AlignHCenter)
            x += qMax(0, (area.width() - rowWidth) / 2);
        else if (m_rowAlignment & Qt::AlignRight)
            x += qMax(0, area.width() - rowWidth);
        for (const auto& [item, size] : row) {
            if (apply)
                item->setGeometry(QRect(QPoint(x, y + (rowHeight - size.height()) / 2), size));
            x += size.width() + m_hSpacing;
        }
        y += rowHeight + m_vSpacing;
        row.clear();
        rowWidth = 0;
        rowHeight = 0;
    };

    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        // The size hint is clamped between the item's minimum and maximum, then its width is
        // capped at the area's width (at least 1), so an item wider than the layout takes a row of
        // its own and is narrowed.
        QSize size = item->sizeHint().boundedTo(item->maximumSize()).expandedTo(item->minimumSize());
        size.setWidth(qMin(size.width(), qMax(1, area.width())));
        const int needed = row.isEmpty() ? size.width() : rowWidth + m_hSpacing + size.width();
        // The first item of a row is never sent to a new row, so every row holds at least one
        // item.
        if (!row.isEmpty() && needed > area.width())
            flush();
        rowWidth = row.isEmpty() ? size.width() : rowWidth + m_hSpacing + size.width();
        rowHeight = qMax(rowHeight, size.height());
        row.append({item, size});
    }
    flush();
    // Each flush adds one vertical spacing after its row, so the last one is taken off. Two rows
    // 30 high with spacing 8 move y from 0 to 38 to 76, giving 76 − 8 = 68. With no items the
    // height is just the margins.
    const int used = y - area.top() - (y > area.top() ? m_vSpacing : 0);
    return qMax(0, used) + m.top() + m.bottom();
}
