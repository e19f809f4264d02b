/*
 * Paints the month's attendance grid onto the scroll area's viewport and turns pointer events into
 * tooltips and box taps. The horizontal bar's value is the day area's offset in pixels and the
 * vertical bar's value the row offset. cellRect, headerRect, cellAt and paintEvent all subtract
 * these two values, so what is painted and what is hit share one geometry. updateRanges sets both
 * bars from the model's counts and the viewport size, and runs at construction, model reset,
 * resize and show. A tap only emits cellTapped; changing the model is left to whoever receives it.
 */
#include "pages/asistencia_mensual/asistencia_grid_view.h"

#include "pages/asistencia_mensual/asistencia_grid_model.h"
#include "pages/asistencia_mensual/asistencia_mensual_logic.h"
#include "widgets/app_look.h"
#include "widgets/eliding_label.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>

#include <cmath>

using namespace MaterialColors;
namespace Logic = AsistenciaMensualLogic;

namespace {

// The sizes come from the logic namespace so that hitsBox and the painted boxes use the same
// numbers.
constexpr int kCell = Logic::cellWidth;
constexpr int kRow = Logic::rowHeight;
constexpr int kHeader = Logic::headerHeight;
constexpr int kStudents = Logic::studentColumnWidth;
// Where a student's name stands in its row: after the row number, clear of
// the column's right border.
constexpr int kNameLeft = 16 + 32 + 8;
// With a 280-wide column this is 280 - 56 - 12 = 212 pixels. shownName elides to this width and
// paintEvent draws into the same width, so the tooltip test matches what is drawn.
constexpr int kNameWidth = kStudents - kNameLeft - 12;

// Names are measured with this font and drawn with paintEvent's `normal`, which is the same
// 14-point regular font, so the elision fits the text that is drawn.
QFont nameFont() {
    return AppFonts::font(14, QFont::Normal);
}

} // namespace

AsistenciaGridView::AsistenciaGridView(AsistenciaGridModel* model, QWidget* parent)
    : QAbstractScrollArea(parent), m_model(model) {
    setObjectName(QStringLiteral("asistenciaGrid"));
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The bar runs under the days only, not under the student column.
    auto* spacer = new QWidget(this);
    spacer->setFixedWidth(kStudents);
    addScrollBarWidget(spacer, Qt::AlignLeft);
    horizontalScrollBar()->setObjectName(QStringLiteral("diasScrollBar"));
    horizontalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:horizontal { height: 8px; background: #EEEEEE; border-radius: 4px; margin: 0; }"
        "QScrollBar::handle:horizontal { background: #9E9E9E; border-radius: 4px; min-width: 40px; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }"));
    // The arrow buttons have zero width in the style sheet, so a single step only comes from the
    // wheel or the keys: one day column, or one row below.
    horizontalScrollBar()->setSingleStep(kCell);
    verticalScrollBar()->setSingleStep(kRow);
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(p);
    viewport()->setAutoFillBackground(true);
    // The value sent is the pixel offset of the day area, not a day index.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &AsistenciaGridView::dayOffsetChanged);
    // A reset may change the row and day counts, so the ranges are recomputed before the repaint.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        updateRanges();
        viewport()->update();
    });
    // Any data change repaints the whole viewport, whichever cells changed.
    connect(m_model, &QAbstractItemModel::dataChanged, viewport(), qOverload<>(&QWidget::update));
    // Runs again on resize and show, once the viewport has its real size.
    updateRanges();
}

int AsistenciaGridView::dayOffset() const {
    return horizontalScrollBar()->value();
}

int AsistenciaGridView::maxDayOffset() const {
    return horizontalScrollBar()->maximum();
}

void AsistenciaGridView::setDayOffset(int offset) {
    horizontalScrollBar()->setValue(offset);
}

// Adding a full window width after the last day lets the last day scroll to the student column's
// edge. With 31 days (1364 px), a 1200 window and a 1000 viewport, the days show 720 px, so the
// content is 2564 and the maximum offset is 1844.
int AsistenciaGridView::trailingStretch() const {
    return window() ? window()->width() : width();
}

void AsistenciaGridView::updateRanges() {
    const int days = m_model->columnCount();
    const int visibleDays = qMax(0, viewport()->width() - kStudents);
    const int content = days * kCell + trailingStretch();
    horizontalScrollBar()->setPageStep(visibleDays);
    // The page step is the visible width of the days. A viewport narrower than the student column
    // counts as 0 visible days.
    horizontalScrollBar()->setRange(0, qMax(0, content - visibleDays));
    const int visibleRows = qMax(0, viewport()->height() - kHeader);
    verticalScrollBar()->setPageStep(visibleRows);
    // With 30 rows (1440 px) and a 600 viewport, 544 px of rows show and the maximum is 896. When
    // every row fits, the range is 0.
    verticalScrollBar()->setRange(0, qMax(0, m_model->rowCount() * kRow - visibleRows));
}

void AsistenciaGridView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    updateRanges();
}

void AsistenciaGridView::showEvent(QShowEvent* e) {
    QAbstractScrollArea::showEvent(e);
    updateRanges();
}

// dx and dy are ignored: paintEvent reads the bars' current values, so a full repaint is enough.
void AsistenciaGridView::scrollContentsBy(int, int) {
    viewport()->update();
}

QRect AsistenciaGridView::cellRect(int row, int column) const {
    // Row 2 and column 3, at a day offset of 100 and no vertical scroll, give x = 280 + 132 - 100
    // = 312 and y = 56 + 96 = 152.
    return QRect(kStudents + column * kCell - dayOffset(), kHeader + row * kRow - verticalScrollBar()->value(), kCell,
                 kRow);
}

QRect AsistenciaGridView::boxRect(int row, int column) const {
    const QRect cell = cellRect(row, column);
    const int size = Logic::boxSize;
    // The box is centred in the cell: it is inset (44 - 30) / 2 = 7 from the left and (48 - 30) /
    // 2 = 9 from the top.
    return QRect(cell.x() + (kCell - size) / 2, cell.y() + (kRow - size) / 2, size, size);
}

const QPixmap& AsistenciaGridView::boxPixmap(const QColor& color, bool pending, const QString& text) {
    const qreal scale = devicePixelRatioF();
    // The key holds the device pixel ratio, so a pixmap made for one screen's ratio is not reused
    // on another.
    const QString key = QString::number(color.rgba(), 16) + (pending ? u'p' : u'n') + QString::number(scale) +
                        u'|' + text;
    if (const auto found = m_boxes.constFind(key); found != m_boxes.cend())
        return *found;
    // Past 64 looks the cache is emptied all at once, not trimmed entry by entry.
    if (m_boxes.size() > 64)
        m_boxes.clear();
    const int size = Logic::boxSize;
    // The pixel size is rounded up for fractional ratios: 30 at 1.25 is 37.5, which becomes 38.
    QPixmap pixmap(QSize(int(std::ceil(size * scale)), int(std::ceil(size * scale))));
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, size, size);
    const qreal stroke = pending ? 2.5 : 1.0;
    p.setPen(QPen(color, stroke));
    p.setBrush(AppColors::withAlpha(color, 0.15));
    // The outline is inset by half the stroke so it stays inside the pixmap. A pending edit gets a
    // 2.5 stroke instead of 1.
    p.drawRoundedRect(box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2), 4, 4);
    p.setFont(AppFonts::font(14, QFont::Bold));
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, text);
    p.end();
    return *m_boxes.insert(key, pixmap);
}

QRect AsistenciaGridView::headerRect(int column) const {
    return QRect(kStudents + column * kCell - dayOffset(), 0, kCell, kHeader);
}

std::pair<int, int> AsistenciaGridView::cellAt(const QPoint& pos) const {
    // The student column, days past the last column (the trailing stretch) and rows past the last
    // row all give {-1, -1}.
    if (pos.x() < kStudents)
        return {-1, -1};
    const int x = pos.x() - kStudents + dayOffset();
    // At x 400 with no day offset, x becomes 120, which is column 2.
    const int column = x / kCell;
    if (column >= m_model->columnCount())
        return {-1, -1};
    if (pos.y() < kHeader)
        return {-2, column}; // the header row
    const int y = pos.y() - kHeader + verticalScrollBar()->value();
    const int row = y / kRow;
    if (row >= m_model->rowCount())
        return {-1, -1};
    return {row, column};
}

QString AsistenciaGridView::shownName(int row) const {
    return ElidingLabel::elided(QFontMetrics(nameFont()), m_model->alumnoAt(row).nombreCompleto(),
                                kNameWidth);
}

QString AsistenciaGridView::toolTipAt(const QPoint& pos) const {
    // In the student column the row is found directly, because cellAt rejects that area.
    if (pos.x() >= 0 && pos.x() < kStudents && pos.y() >= kHeader) {
        // A name cut to its column shows whole under the pointer.
        const int row = (pos.y() - kHeader + verticalScrollBar()->value()) / kRow;
        if (row >= m_model->rowCount())
            return {};
        const QString full = m_model->alumnoAt(row).nombreCompleto();
        // The elided text is compared with the name put on one line, so only a cut name, not
        // merely a joined one, gets a tooltip.
        return shownName(row) != ElidingLabel::oneLine(full) ? full : QString();
    }
    // The header row gives the model's header tooltip and a day cell its cell tooltip. An empty
    // result hides any tooltip.
    const auto [row, column] = cellAt(pos);
    if (column < 0)
        return {};
    if (row == -2)
        return m_model->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString();
    return m_model->data(m_model->index(row, column), Qt::ToolTipRole).toString();
}

bool AsistenciaGridView::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
            e->ignore();
        } else {
            // As plain text: a suspension's reason is the teacher's own text, and
            // escaping alone would show "&amp;" for an "&".
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(tip), viewport());
        }
        // Both branches report the event as handled, so the base class never shows a tooltip of
        // its own.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

void AsistenciaGridView::mouseMoveEvent(QMouseEvent* e) {
    const auto [row, column] = cellAt(e->position().toPoint());
    // The pointing cursor appears only over a working day's box. The release handler tests the
    // same area through hitsBox.
    const bool onBox = row >= 0 && m_model->tipoDia(column) == TipoDiaEscolar::habil &&
                       boxRect(row, column).contains(e->position().toPoint());
    viewport()->setCursor(onBox ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractScrollArea::mouseMoveEvent(e);
}

void AsistenciaGridView::mouseReleaseEvent(QMouseEvent* e) {
    // Taps act on release of the left button, and not at all while taps are disabled, for example
    // during a save.
    if (e->button() != Qt::LeftButton || !m_tapsEnabled)
        return;
    const QPoint pos = e->position().toPoint();
    const auto [row, column] = cellAt(pos);
    if (row < 0)
        return;
    const QRect cell = cellRect(row, column);
    // The point is made relative to its cell before the box test. The day's type is not checked
    // here; the model's rotar answers false for a non-working day.
    if (!Logic::hitsBox(pos.x() - cell.x(), pos.y() - cell.y()))
        return;
    emit cellTapped(row, column);
}

// Painted in three layers: day cells, then the day header, then the student column and its corner
// last. Drawing them in this order keeps the frozen parts on top of whatever scrolls under them.
void AsistenciaGridView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const int width = viewport()->width();
    const int height = viewport()->height();
    const int rows = m_model->rowCount();
    const int days = m_model->columnCount();
    const int vOffset = verticalScrollBar()->value();
    const int hOffset = dayOffset();
    const QFont bold = AppFonts::font(14, QFont::Bold);
    const QFont normal = AppFonts::font(14, QFont::Normal);
    const QFont small = AppFonts::font(11, QFont::Medium);
    const QColor line(grey200);

    // --- Day area (clipped right of the student column, below the header).
    p.save();
    p.setClipRect(QRect(kStudents, kHeader, width - kStudents, height - kHeader));
    const int firstColumn = qMax(0, hOffset / kCell);
    // Only visible cells are painted. A day offset of 100 with a 1000 viewport gives columns 2
    // through (100 + 720) / 44 = 18. An empty model gives a last index of -1, so the loops do
    // nothing.
    const int lastColumn = qMin(days - 1, (hOffset + width - kStudents) / kCell);
    const int firstRow = qMax(0, vOffset / kRow);
    const int lastRow = qMin(rows - 1, (vOffset + height - kHeader) / kRow);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const QRect cell = cellRect(row, column);
            const TipoDiaEscolar tipo = m_model->tipoDia(column);
            const bool hoy = m_model->isHoy(column);
            if (tipo == TipoDiaEscolar::habil) {
                if (hoy)
                    p.fillRect(cell, AppColors::withAlpha(QColor(red50), 0.3));
                const QModelIndex index = m_model->index(row, column);
                // The box's colour, letter and pending look all come from the model's roles.
                const QColor color = index.data(Qt::ForegroundRole).value<QColor>();
                const bool pending = index.data(AsistenciaGridModel::PendingRole).toBool();
                p.drawPixmap(boxRect(row, column).topLeft(),
                             boxPixmap(color, pending, index.data(Qt::DisplayRole).toString()));
            } else {
                const Logic::EstiloInhabil style = Logic::estiloInhabil(tipo);
                p.fillRect(cell, QColor::fromRgba(style.background));
                // The 16-pixel icon is centred with (44 - 16) / 2 = 14 and (48 - 16) / 2 = 16.
                p.drawPixmap(cell.x() + (kCell - 16) / 2, cell.y() + (kRow - 16) / 2,
                             MaterialIcons::pixmap(style.icon, 16, QColor::fromRgba(style.iconColor),
                                                   devicePixelRatioF()));
            }
            if (hoy) {
                p.setPen(QPen(QColor(red300), 1.5));
                // Today's column gets a red line on each side, set in by 0.75 and 0.25 so the 1.5
                // stroke stays inside the cell.
                p.drawLine(QPointF(cell.left() + 0.75, cell.top()), QPointF(cell.left() + 0.75, cell.bottom() + 1));
                p.drawLine(QPointF(cell.right() + 0.25, cell.top()),
                           QPointF(cell.right() + 0.25, cell.bottom() + 1));
            }
        }
        const int y = kHeader + (row + 1) * kRow - vOffset;
        p.setPen(QPen(line, 1));
        // The row separator is drawn half a pixel above the row's bottom, so the 1-pixel line
        // lands on one pixel row.
        p.drawLine(QPointF(kStudents, y - 0.5), QPointF(width, y - 0.5));
    }
    p.restore();

    // --- Header row of the days.
    p.save();
    // The header is clipped to the right of the student column, so headers scrolled left never
    // draw over the "No." and "Alumno" corner.
    p.setClipRect(QRect(kStudents, 0, width - kStudents, kHeader));
    p.fillRect(QRect(kStudents, 0, width - kStudents, kHeader), QColor(grey100));
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const QRect cell = headerRect(column);
        const bool hoy = m_model->isHoy(column);
        if (hoy) {
            p.fillRect(cell, QColor(red50));
            p.setPen(QPen(QColor(red300), 1.5));
            p.drawLine(QPointF(cell.left() + 0.75, 0), QPointF(cell.left() + 0.75, kHeader));
            p.drawLine(QPointF(cell.right() + 0.25, 0), QPointF(cell.right() + 0.25, kHeader));
            // A 3-pixel red bar marks the top of today's column.
            p.fillRect(QRect(cell.x(), 0, kCell, 3), QColor(red400));
        }
        const QRect top(cell.x(), 8, kCell, 18);
        const QRect bottom(cell.x(), 26, kCell, 22);
        p.setFont(small);
        if (hoy) {
            p.setFont(AppFonts::font(10, QFont::Bold));
            p.setPen(QColor(red700));
            p.drawText(top, Qt::AlignCenter, QStringLiteral("HOY"));
        } else {
            p.setPen(QColor(grey600));
            p.drawText(top, Qt::AlignCenter,
                       m_model->headerData(column, Qt::Horizontal, AsistenciaGridModel::WeekdayRole).toString());
        }
        p.setFont(AppFonts::font(15, QFont::Bold));
        p.setPen(hoy ? QColor(red700) : QColor(0xFF212121));
        // Columns start at day 1, so column + 1 is the day of the month.
        p.drawText(bottom, Qt::AlignCenter, QString::number(column + 1));
    }
    p.setPen(QPen(line, 1));
    p.drawLine(QPointF(kStudents, kHeader - 0.5), QPointF(width, kHeader - 0.5));
    p.restore();

    // --- The student column, frozen on the left.
    p.save();
    p.fillRect(QRect(0, 0, kStudents, height), Qt::white);
    p.setClipRect(QRect(0, kHeader, kStudents, height - kHeader));
    for (int row = firstRow; row <= lastRow; ++row) {
        const int y = kHeader + row * kRow - vOffset;
        p.setFont(bold);
        p.setPen(QColor(grey600));
        p.drawText(QRect(16, y, 32, kRow), Qt::AlignVCenter | Qt::AlignLeft, QString::number(row + 1));
        p.setFont(normal);
        p.setPen(QColor(0xFF212121));
        const QRect nameRect(kNameLeft, y, kNameWidth, kRow);
        p.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft, shownName(row));
        p.setPen(QPen(line, 1));
        p.drawLine(QPointF(0, y + kRow - 0.5), QPointF(kStudents, y + kRow - 0.5));
    }
    // Clipping is turned off because the corner header stays in place while the rows scroll.
    p.setClipping(false);
    p.fillRect(QRect(0, 0, kStudents, kHeader), QColor(grey100));
    p.setFont(bold);
    p.setPen(QColor(grey700));
    p.drawText(QRect(16, 0, 32, kHeader), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("No."));
    p.setPen(QColor(0xFF212121));
    // 16 + 32 + 8 equals kNameLeft, so the "Alumno" title lines up with the names below it.
    p.drawText(QRect(16 + 32 + 8, 0, kStudents - 56, kHeader), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Alumno"));
    p.setPen(QPen(line, 1));
    p.drawLine(QPointF(0, kHeader - 0.5), QPointF(kStudents, kHeader - 0.5));
    // The column's right border, 2 wide.
    p.fillRect(QRect(kStudents - 2, 0, 2, height), QColor(grey300));
    p.restore();
}
