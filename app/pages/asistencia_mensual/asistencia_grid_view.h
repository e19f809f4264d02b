#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QPixmap>

class AsistenciaGridModel;

// Paints the month's grid from its model: the student column (280 wide)
// stays put on the left, the header row (56 high) on top; the days scroll
// sideways under the horizontal bar, and the students and days scroll
// together under the one vertical bar. Only a working day's 30 x 30 box
// takes a tap; tooltips come with QEvent::ToolTip.
class AsistenciaGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit AsistenciaGridView(AsistenciaGridModel* model, QWidget* parent = nullptr);

    // The day area's scroll position and its maximum.
    int dayOffset() const;
    int maxDayOffset() const;
    void setDayOffset(int offset);
    // The widest the stretch after the last day may be: the window's width.
    int trailingStretch() const;

    // Where a cell's box is, in viewport coordinates (for tests).
    QRect boxRect(int row, int column) const;
    QRect cellRect(int row, int column) const;
    QRect headerRect(int column) const;
    // The tooltip at a viewport point ("" for none).
    QString toolTipAt(const QPoint& pos) const;
    // What the student column shows of that row's name: on one line, cut
    // with an ellipsis when it does not fit.
    QString shownName(int row) const;
    // Whether taps are taken (not while a save runs).
    void setTapsEnabled(bool enabled) { m_tapsEnabled = enabled; }

signals:
    void cellTapped(int row, int column);
    void dayOffsetChanged(int offset);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* e) override;

private:
    void updateRanges();
    // Row and column under a viewport point in the day area; -1 outside.
    std::pair<int, int> cellAt(const QPoint& pos) const;

    // One mark's box in its colour, stroke and letter, drawn once per look
    // and then copied: a month shows about a thousand boxes, and painting
    // each as an antialiased rounded rectangle with its letter was most of
    // a frame.
    const QPixmap& boxPixmap(const QColor& color, bool pending, const QString& text);

    AsistenciaGridModel* m_model;
    bool m_tapsEnabled = true;
    QHash<QString, QPixmap> m_boxes;
};
