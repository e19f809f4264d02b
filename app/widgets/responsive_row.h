#pragma once

#include <QLayout>
#include <QList>

// A row that becomes a column when the width runs short: its items stand
// side by side while each fits at its minimum width (an item given a row
// width takes exactly that much, the others share what is left), and are
// stacked one under another, each as wide as the row allows up to its own
// maximum, once they no longer do. A narrow window thus reflows a side
// column under the main one instead of pushing it past the edge.
class ResponsiveRow : public QLayout {
public:
    explicit ResponsiveRow(QWidget* parent = nullptr);
    ~ResponsiveRow() override;

    // In a row an item is `rowWidth` wide; `shared` items split the width
    // left over, `natural` ones keep the width they ask for.
    static constexpr int shared = 0;
    static constexpr int natural = -1;
    void addWidget(QWidget* widget, int rowWidth = shared);
    void insertWidget(int index, QWidget* widget, int rowWidth = shared);
    // A place that takes the leftover width in a row and nothing when stacked.
    void addStretch();
    void insertStretch(int index);

    void setHorizontalSpacing(int spacing);
    void setVerticalSpacing(int spacing);
    // Where the items of a row stand when one is taller: Qt::AlignTop (the
    // default) or Qt::AlignVCenter.
    void setRowAlignment(Qt::Alignment alignment);

    // Whether the items stand side by side at that width (margins included).
    bool fitsInRow(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int indexOf(const QWidget* widget) const;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

private:
    struct Entry {
        QLayoutItem* item;
        int rowWidth;
    };
    void insertEntry(int index, QLayoutItem* item, int rowWidth);
    QList<Entry> shownEntries(bool row) const;
    int rowMinimum() const;
    static int widthInRow(const Entry& e);
    int arrange(const QRect& rect, bool apply) const;

    QList<Entry> m_items;
    int m_hSpacing = 24;
    int m_vSpacing = 24;
    Qt::Alignment m_rowAlignment = Qt::AlignTop;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};
