/*
 * Lays out its entries side by side or stacked, depending on whether their row widths fit. Every
 * size query and setGeometry go through arrange(), which picks the mode, places the items and
 * returns the height; apply false only measures. Each entry pairs an item with its row width,
 * where shared and natural are the sentinels. heightForWidth caches one width and height pair, and
 * every setter and item change clears it through invalidate().
 */
#include "responsive_row.h"

#include <QWidget>

namespace {

// Gives the preferred height at a width: heightForWidth where the item has it, else its size hint,
// clamped into the item's own minimum and maximum heights.
int heightAt(QLayoutItem* item, int width) {
    const int h = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    return qBound(item->minimumSize().height(), h, item->maximumSize().height());
}

} // namespace

ResponsiveRow::ResponsiveRow(QWidget* parent)
    : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
}

ResponsiveRow::~ResponsiveRow() {
    // takeAt returns null once the list is empty, which ends the loop; each item wrapper is
    // deleted here.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ResponsiveRow::insertEntry(int index, QLayoutItem* item, int rowWidth) {
    // Any out-of-range index, including the -1 the add methods pass, appends.
    if (index < 0 || index > m_items.size())
        index = int(m_items.size());
    m_items.insert(index, Entry{item, rowWidth});
    invalidate();
}

void ResponsiveRow::addWidget(QWidget* widget, int rowWidth) {
    insertWidget(-1, widget, rowWidth);
}

void ResponsiveRow::insertWidget(int index, QWidget* widget, int rowWidth) {
    addChildWidget(widget);
    insertEntry(index, new QWidgetItem(widget), rowWidth);
}

void ResponsiveRow::addStretch() {
    insertStretch(-1);
}

void ResponsiveRow::insertStretch(int index) {
    insertEntry(index, new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0);
}

void ResponsiveRow::setHorizontalSpacing(int spacing) {
    m_hSpacing = spacing;
    invalidate();
}

void ResponsiveRow::setVerticalSpacing(int spacing) {
    m_vSpacing = spacing;
    invalidate();
}

void ResponsiveRow::setRowAlignment(Qt::Alignment alignment) {
    m_rowAlignment = alignment;
    invalidate();
}

void ResponsiveRow::addItem(QLayoutItem* item) {
    insertEntry(-1, item, 0);
}

QLayoutItem* ResponsiveRow::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index).item : nullptr;
}

QLayoutItem* ResponsiveRow::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index).item;
    invalidate();
    return item;
}

int ResponsiveRow::indexOf(const QWidget* widget) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).item->widget() == widget)
            return i;
    return -1;
}

void ResponsiveRow::invalidate() {
    m_cachedWidth = -1;
    QLayout::invalidate();
}

// Hidden widgets take no place; a stretch takes place only in a row.
QList<ResponsiveRow::Entry> ResponsiveRow::shownEntries(bool row) const {
    QList<Entry> shown;
    for (const Entry& e : m_items) {
        // Spacers are checked first because a spacer item reports itself empty; hidden widgets are
        // empty items and are dropped in both modes.
        if (e.item->spacerItem()) {
            if (row)
                shown.append(e);
        } else if (!e.item->isEmpty()) {
            shown.append(e);
        }
    }
    return shown;
}

// The width an item keeps in a row, 0 for one that shares the leftover.
int ResponsiveRow::widthInRow(const Entry& e) {
    // natural gives the larger of size hint and minimum width; any other negative value becomes 0
    // and so shares the leftover.
    if (e.rowWidth == natural)
        return qMax(e.item->sizeHint().width(), e.item->minimumSize().width());
    return qMax(0, e.rowWidth);
}

int ResponsiveRow::rowMinimum() const {
    const QList<Entry> shown = shownEntries(true);
    int w = 0;
    for (const Entry& e : shown)
        w += widthInRow(e) > 0 ? widthInRow(e) : e.item->minimumSize().width();
    if (!shown.isEmpty())
        w += int(shown.size() - 1) * m_hSpacing;
    return w;
}

bool ResponsiveRow::fitsInRow(int width) const {
    const QMargins m = contentsMargins();
    return rowMinimum() <= width - m.left() - m.right();
}

int ResponsiveRow::heightForWidth(int width) const {
    // Only the last width asked for is cached; invalidate() sets it to -1, so no real width
    // matches after a change.
    if (width != m_cachedWidth) {
        m_cachedHeight = arrange(QRect(0, 0, width, 0), false);
        m_cachedWidth = width;
    }
    return m_cachedHeight;
}

// The narrowest this can be is one column: the widest of the minimums.
QSize ResponsiveRow::minimumSize() const {
    int w = 0;
    // Stretches are left out because stacked mode drops them; the height is margins only, since
    // the real height comes from heightForWidth.
    for (const Entry& e : shownEntries(false))
        w = qMax(w, e.item->minimumSize().width());
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), m.top() + m.bottom()};
}

QSize ResponsiveRow::sizeHint() const {
    int w = 0;
    const QList<Entry> shown = shownEntries(true);
    for (const Entry& e : shown)
        w += widthInRow(e) > 0 ? widthInRow(e) : e.item->sizeHint().width();
    if (!shown.isEmpty())
        w += int(shown.size() - 1) * m_hSpacing;
    const QMargins m = contentsMargins();
    const int width = w + m.left() + m.right();
    return {width, heightForWidth(width)};
}

void ResponsiveRow::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int ResponsiveRow::arrange(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    const bool row = fitsInRow(rect.width());
    const QList<Entry> shown = shownEntries(row);
    if (shown.isEmpty())
        return m.top() + m.bottom();
    if (!row) {
        int y = area.top();
        for (const Entry& e : shown) {
            const int width = qMin(area.width(), e.item->maximumSize().width());
            const int height = heightAt(e.item, width);
            if (apply)
                e.item->setGeometry(QRect(area.left(), y, width, height));
            y += height + m_vSpacing;
        }
        // Removes the spacing added after the last item: heights 100 and 50 with spacing 24 give
        // 174, plus margins.
        return y - m_vSpacing - area.top() + m.top() + m.bottom();
    }
    // Fixed items take their width; the others share the rest evenly.
    int left = area.width() - int(shown.size() - 1) * m_hSpacing;
    int sharing = 0;
    for (const Entry& e : shown) {
        if (widthInRow(e) > 0)
            left -= widthInRow(e);
        else
            ++sharing;
    }
    // Clamped at 0 when fixed widths overrun; the remainder of the division stays unused at the
    // right end.
    const int share = sharing > 0 ? qMax(0, left / sharing) : 0;
    QList<QRect> places;
    int x = area.left();
    int height = 0;
    for (const Entry& e : shown) {
        const int room = widthInRow(e) > 0 ? widthInRow(e) : share;
        const int width = qMin(room, e.item->maximumSize().width());
        const int h = e.item->spacerItem() ? 0 : heightAt(e.item, width);
        places.append(QRect(x, area.top(), width, h));
        height = qMax(height, h);
        // x moves by the room, not the capped width, so an item narrower than its room leaves a
        // gap after it.
        x += room + m_hSpacing;
    }
    // Geometries are set only after the loop, because centring needs the row's tallest height.
    if (apply) {
        for (int i = 0; i < shown.size(); ++i) {
            QRect place = places.at(i);
            if (m_rowAlignment & Qt::AlignVCenter)
                place.moveTop(area.top() + (height - place.height()) / 2);
            shown.at(i).item->setGeometry(place);
        }
    }
    return height + m.top() + m.bottom();
}
