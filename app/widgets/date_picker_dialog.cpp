/*
 * Builds two modal calendar dialogs in Spanish (Mexico): one that picks a single date and one that
 * picks a start and an end. Both are assembled from the same helpers. addHeader makes the coloured
 * headline band, and makeCalendar sets up the QCalendarWidget and wraps its day view's delegate.
 * clampInto brings a starting date inside the calendar's limits, and addButtons adds "Cancelar"
 * and the confirming button, wired to reject and accept. The single picker mirrors the calendar's
 * selection in its headline and accepts on activation. The range picker keeps m_start and m_end
 * itself, paints the span through date text formats and enables "Guardar" only once both ends are
 * set. Each static pick() opens its dialog with open(), lets it delete itself on close and reports
 * through a callback gated by a context object.
 */
#include "date_picker_dialog.h"

#include "app_look.h"
#include "dialog_keys.h"
#include "material_colors.h"
#include "material_icons.h"
#include "modal_barrier.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The calendar keeps a current cell of its own beside the chosen date, and
// a turn of the month carries it to the same day number of the new month,
// where its focus frame would mark a day nobody chose. The frame stays on
// a chosen (selected) day only; everything else is the calendar's own
// painting.
class ChosenDayFocus : public QAbstractItemDelegate {
public:
    // The calendar's own delegate is held through a QPointer, so once it is destroyed paint draws
    // nothing and sizeHint returns an empty size.
    ChosenDayFocus(QAbstractItemDelegate* calendarPainting, QObject* parent)
        : QAbstractItemDelegate(parent)
        , m_inner(calendarPainting) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!m_inner)
            return;
        QStyleOptionViewItem cell(option);
        // Only the focus flag is removed, and only on unselected cells, so the chosen day keeps
        // both its selection fill and its frame.
        if (!(cell.state & QStyle::State_Selected))
            cell.state &= ~QStyle::State_HasFocus;
        m_inner->paint(painter, cell, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return m_inner ? m_inner->sizeHint(option, index) : QSize();
    }

private:
    QPointer<QAbstractItemDelegate> m_inner;
};

// In a range the chosen days carry formats of their own, and the
// calendar's selected cell, which the arrow keys move, would look like one
// of them if it were filled: it is drawn as a ring instead, while the
// calendar has the focus, so the day Enter or Space would pick shows apart
// from the days already picked.
class RangeCursor : public QAbstractItemDelegate {
public:
    RangeCursor(QAbstractItemDelegate* calendarPainting, QColor ring, QObject* parent)
        : QAbstractItemDelegate(parent)
        , m_inner(calendarPainting)
        , m_ring(std::move(ring)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!m_inner)
            return;
        QStyleOptionViewItem cell(option);
        // The ring marks a cell only while it is both selected and focused, so it disappears when
        // the day view loses focus.
        const bool cursor = (cell.state & QStyle::State_Selected) && (cell.state & QStyle::State_HasFocus);
        // Both flags are stripped before the inner paint, so the selected cell shows whatever
        // range format paintRange gave it instead of the stylesheet's selection fill.
        cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        m_inner->paint(painter, cell, index);
        if (!cursor)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(m_ring, 2));
        painter->setBrush(Qt::NoBrush);
        // Inset by 2 pixels per side so the 2-pixel pen stays inside the cell: a 40×30 cell gets a
        // 36×26 ring with 6-pixel corners.
        painter->drawRoundedRect(QRectF(option.rect).adjusted(2, 2, -2, -2), 6, 6);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return m_inner ? m_inner->sizeHint(option, index) : QSize();
    }

private:
    QPointer<QAbstractItemDelegate> m_inner;
    QColor m_ring;
};

// A function-local static, built on the first call and shared by the calendars, the dialogs'
// locale and every date string formatted here.
const QLocale& spanish() {
    static const QLocale locale(QLocale::Spanish, QLocale::Mexico);
    return locale;
}

// The primary colour is read from the widget's palette Highlight role, so header, selection, today
// and range all follow the palette.
QColor primaryOf(const QWidget* w) {
    return w->palette().color(QPalette::Highlight);
}

// Header band in the primary colour: a small caption and a large headline.
QLabel* addHeader(QDialog* dialog, QVBoxLayout* layout, const QString& caption) {
    auto* header = new QWidget(dialog);
    header->setObjectName(QStringLiteral("pickerHeader"));
    // The id selector in the style sheet matches only this band, and WA_StyledBackground makes a
    // plain QWidget paint that background; the headline is returned empty for the caller to fill.
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(
        QStringLiteral("#pickerHeader { background-color: %1; }").arg(primaryOf(dialog).name()));
    auto* col = new QVBoxLayout(header);
    col->setContentsMargins(24, 16, 24, 16);
    col->setSpacing(8);
    auto* small = new QLabel(caption, header);
    small->setFont(AppFonts::font(12, QFont::Medium));
    small->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 0.8);"));
    auto* headline = new QLabel(header);
    headline->setObjectName(QStringLiteral("pickerHeadline"));
    headline->setFont(AppFonts::font(28));
    headline->setStyleSheet(QStringLiteral("color: white;"));
    col->addWidget(small);
    col->addWidget(headline);
    layout->addWidget(header);
    return headline;
}

// Today stands out in the primary colour.
QTextCharFormat todayFormat(const QWidget* w) {
    // Used when the calendar is made and again by paintRange, which restores this format on
    // today's cell after clearing a range from it.
    QTextCharFormat today;
    today.setForeground(primaryOf(w));
    today.setFontWeight(QFont::Bold);
    return today;
}

// Selects the day-view wrapper: the single picker hides the stray focus frame, and the range
// picker draws its keyboard cell as a ring.
enum class Cursor { chosenDay, ring };

QCalendarWidget* makeCalendar(QDialog* dialog, const QDate& first, const QDate& last, Cursor cursor) {
    auto* cal = new QCalendarWidget(dialog);
    cal->setLocale(spanish());
    // The toolkit's Spanish calendars start the week on Monday.
    cal->setFirstDayOfWeek(Qt::Monday);
    cal->setGridVisible(false);
    cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    cal->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    // Both limits apply only when valid and in order; otherwise one bound is kept. For example,
    // first 10 Mar with last 1 Mar sets only the minimum of 10 Mar.
    if (first.isValid() && last.isValid() && first <= last)
        cal->setDateRange(first, last);
    else if (first.isValid())
        cal->setMinimumDate(first);
    else if (last.isValid())
        cal->setMaximumDate(last);
    // Weekends look like any other day.
    cal->setWeekdayTextFormat(Qt::Saturday, QTextCharFormat());
    cal->setWeekdayTextFormat(Qt::Sunday, QTextCharFormat());
    QTextCharFormat header;
    header.setForeground(QColor(MaterialColors::grey600));
    header.setFontWeight(QFont::Medium);
    header.setBackground(Qt::white);
    cal->setHeaderTextFormat(header);
    // Today is taken once, when the calendar is built, so a dialog left open past midnight keeps
    // the earlier day marked.
    cal->setDateTextFormat(QDate::currentDate(), todayFormat(dialog));
    const QString primary = primaryOf(dialog).name();
    // The primary colour fills the selected cell with white text, and the month and year buttons
    // lose their menu arrow.
    cal->setStyleSheet(
        QStringLiteral(
            "QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: white; }"
            "QCalendarWidget QToolButton { color: #212121; background: transparent; border: none;"
            " font-weight: 500; padding: 4px 6px; }"
            "QCalendarWidget QToolButton:hover { background: rgba(0, 0, 0, 0.06); border-radius: 4px; }"
            "QCalendarWidget QToolButton::menu-indicator { image: none; width: 0px; }"
            "QCalendarWidget QAbstractItemView { selection-background-color: %1;"
            " selection-color: white; outline: 0; }")
            .arg(primary));
    cal->setFont(AppFonts::font(14));
    // The day view is found by Qt's internal object name; if it or its delegate is missing, the
    // calendar keeps its own painting. The wrapper is parented to the view so it is destroyed with
    // it.
    if (auto* days = cal->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview")))
        if (QAbstractItemDelegate* own = days->itemDelegate()) {
            // The ring colour is the primary colour made darker by a factor of 1.6, so it stays
            // visible against a primary-filled range end.
            if (cursor == Cursor::ring)
                days->setItemDelegate(new RangeCursor(own, primaryOf(dialog).darker(160), days));
            else
                days->setItemDelegate(new ChosenDayFocus(own, days));
        }
    // Each arrow gets its icon only if the child button is found by its internal name.
    if (auto* prev = cal->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
        prev->setIcon(
            MaterialIcons::icon(QStringLiteral("chevron_left"), 24, QColor(MaterialColors::grey700)));
    if (auto* next = cal->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(
            MaterialIcons::icon(QStringLiteral("chevron_right"), 24, QColor(MaterialColors::grey700)));
    return cal;
}

// An invalid date stands for today, pulled into the limits. A valid date is bounded too: with
// limits 1–31 Jan, 15 Feb becomes 31 Jan and 15 Jan stays.
QDate clampInto(const QDate& d, const QCalendarWidget* cal) {
    if (!d.isValid())
        return QDate::currentDate() < cal->minimumDate()   ? cal->minimumDate()
               : QDate::currentDate() > cal->maximumDate() ? cal->maximumDate()
                                                           : QDate::currentDate();
    return qBound(cal->minimumDate(), d, cal->maximumDate());
}

// "Cancelar" then the confirming button, right-aligned, as text buttons.
// Returns the confirming button.
QPushButton* addButtons(QDialog* dialog, QVBoxLayout* layout, const QString& confirm) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 0, 16, 12);
    row->setSpacing(8);
    row->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), dialog);
    auto* ok = new QPushButton(confirm, dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    ok->setObjectName(QStringLiteral("confirmButton"));
    for (auto* b : {cancel, ok}) {
        b->setProperty("variant", QStringLiteral("text"));
        row->addWidget(b);
    }
    // Makes the confirming button the dialog's default, so Enter in a field presses it; see
    // DialogKeys for the focused-button rules.
    DialogKeys::enterPresses(dialog, ok);
    // Both buttons end in QDialog::finished, whose result the pick() callbacks read to tell a
    // choice from a cancel.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    layout->addLayout(row);
    return ok;
}

QString shortDate(const QDate& d) {
    // Day without a leading zero, the locale's abbreviated month name and a four-digit year.
    return spanish().toString(d, QStringLiteral("d MMM yyyy"));
}

} // namespace

SpanishDatePickerDialog::SpanishDatePickerDialog(QWidget* parent, const QDate& initialDate,
                                                 const QDate& firstDate, const QDate& lastDate)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Seleccionar fecha"));
    setModal(true);
    ModalBarrier::install(this);
    setLocale(spanish());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_headline = addHeader(this, layout, QStringLiteral("Seleccionar fecha"));
    m_calendar = makeCalendar(this, firstDate, lastDate, Cursor::chosenDay);
    m_calendar->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(m_calendar);
    addButtons(this, layout, QStringLiteral("Aceptar"));
    // The starting date is clamped first, and the page is turned to its month so the selected day
    // is visible when the dialog opens.
    const QDate start = clampInto(initialDate, m_calendar);
    m_calendar->setSelectedDate(start);
    m_calendar->setCurrentPage(start.year(), start.month());
    // Connected after the first selection is set, so updateHeader is called by hand below to fill
    // the headline initially.
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, &SpanishDatePickerDialog::updateHeader);
    // The calendar's activated signal (a double-click, or Enter on a day) accepts straight away,
    // with no need to press "Aceptar".
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    updateHeader();
    resize(360, 460);
}

SpanishDatePickerDialog* SpanishDatePickerDialog::pick(QWidget* parent, const QDate& initialDate,
                                                       const QDate& firstDate, const QDate& lastDate,
                                                       QObject* context,
                                                       std::function<void(const QDate&)> onDone) {
    auto* dialog = new SpanishDatePickerDialog(parent, initialDate, firstDate, lastDate);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Without a context, the guard watches the dialog itself, which is still alive when finished
    // fires, so the callback then always runs.
    QPointer<QObject> guard(context ? context : dialog);
    connect(dialog, &QDialog::finished, dialog, [dialog, guard, onDone = std::move(onDone)](int result) {
        if (onDone && guard)
            onDone(result == QDialog::Accepted ? dialog->selectedDate() : QDate());
    });
    dialog->open();
    return dialog;
}

QDate SpanishDatePickerDialog::selectedDate() const {
    return m_calendar->selectedDate();
}

void SpanishDatePickerDialog::setSelectedDate(const QDate& date) {
    // The header follows through the selectionChanged connection made in the constructor.
    m_calendar->setSelectedDate(date);
}

void SpanishDatePickerDialog::updateHeader() {
    // Abbreviated weekday, day and abbreviated month in Spanish, with no year.
    m_headline->setText(spanish().toString(m_calendar->selectedDate(), QStringLiteral("ddd, d MMM")));
}

SpanishDateRangePickerDialog::SpanishDateRangePickerDialog(QWidget* parent, const QDate& initialStart,
                                                           const QDate& initialEnd, const QDate& firstDate,
                                                           const QDate& lastDate)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Seleccionar periodo"));
    setModal(true);
    ModalBarrier::install(this);
    setLocale(spanish());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_headline = addHeader(this, layout, QStringLiteral("Seleccionar periodo"));
    // Smaller than the single picker's headline because it holds two dates.
    m_headline->setFont(AppFonts::font(22));
    // The headline changes with every click ("Fecha de finalización" is
    // long): it wraps within the dialog's width and always keeps room for
    // two lines, so neither the dialog nor the calendar's arrows move under
    // the pointer.
    m_headline->setWordWrap(true);
    // Ignoring the width hint lets a long headline wrap inside the dialog instead of widening it.
    m_headline->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The height is fixed to two lines of the headline font, measured on a two-line sample in a
    // box large enough not to wrap it further.
    m_headline->setFixedHeight(
        m_headline->fontMetrics()
            .boundingRect(QRect(0, 0, 1000, 1000), Qt::TextWordWrap, QStringLiteral("X\nX"))
            .height());
    m_headline->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_calendar = makeCalendar(this, firstDate, lastDate, Cursor::ring);
    layout->addWidget(m_calendar);
    m_save = addButtons(this, layout, QStringLiteral("Guardar"));
    // An initial range is kept only when both ends are valid and in order; otherwise the dialog
    // opens empty. Each end is clamped on its own, so with limits 1–31 Jan, 25 Dec–10 Jan becomes
    // 1–10 Jan.
    if (initialStart.isValid() && initialEnd.isValid() && initialStart <= initialEnd) {
        m_start = clampInto(initialStart, m_calendar);
        m_end = clampInto(initialEnd, m_calendar);
    }
    // With no range, the page and the keyboard cell start on today, pulled into the limits.
    const QDate page = m_start.isValid() ? m_start : clampInto(QDate(), m_calendar);
    m_calendar->setSelectedDate(page);
    m_calendar->setCurrentPage(page.year(), page.month());
    // Only clicks pick a day here; selectionChanged would also fire as the arrow keys move the
    // keyboard cell.
    connect(m_calendar, &QCalendarWidget::clicked, this, &SpanishDateRangePickerDialog::clickDate);
    // Enter on a day would only make the calendar emit `activated`, which
    // picks nothing in a range; from the keyboard, Enter and Space on the
    // focused day pick it as a click does.
    if (auto* days = m_calendar->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview")))
        days->installEventFilter(this);
    // Paints the initial range; updateHeader also leaves "Guardar" disabled until both ends exist.
    paintRange();
    updateHeader();
    resize(380, 480);
}

SpanishDateRangePickerDialog*
SpanishDateRangePickerDialog::pick(QWidget* parent, const QDate& initialStart, const QDate& initialEnd,
                                   const QDate& firstDate, const QDate& lastDate, QObject* context,
                                   std::function<void(const QDate&, const QDate&)> onDone) {
    auto* dialog = new SpanishDateRangePickerDialog(parent, initialStart, initialEnd, firstDate, lastDate);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QObject> guard(context ? context : dialog);
    connect(dialog, &QDialog::finished, dialog, [dialog, guard, onDone = std::move(onDone)](int result) {
        if (!onDone || !guard)
            return;
        if (result == QDialog::Accepted)
            onDone(dialog->startDate(), dialog->endDate());
        else
            onDone(QDate(), QDate());
    });
    dialog->open();
    return dialog;
}

void SpanishDateRangePickerDialog::clickDate(const QDate& date) {
    // Dates outside the calendar's limits are ignored, the same for programmatic calls as for
    // clicks.
    if (!date.isValid() || date < m_calendar->minimumDate() || date > m_calendar->maximumDate())
        return;
    // A new range begins when there is no start, when the range is already complete, or when the
    // click falls before the start. For example, start 10, click 5 gives start 5; click 12 then
    // sets end 12; click 20 restarts at 20.
    if (!m_start.isValid() || m_end.isValid() || date < m_start) {
        m_start = date;
        m_end = QDate();
    } else {
        // A click on the start day itself sets the end there, giving a one-day range.
        m_end = date;
    }
    // The calendar's own selection marks the last click, always an end of
    // the range.
    m_calendar->setSelectedDate(date);
    paintRange();
    updateHeader();
}

bool SpanishDateRangePickerDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool picks = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                           key->key() == Qt::Key_Space || key->key() == Qt::Key_Select;
        // Only the keypad modifier is tolerated; Shift+Enter or Ctrl+Space pass on untouched.
        if (picks && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // A held key is swallowed without repeating, so holding Enter does not keep restarting
            // and closing the range.
            if (!key->isAutoRepeat())
                clickDate(m_calendar->selectedDate());
            // Consuming the key keeps it from the calendar, so activated is not emitted, and the
            // dialog's default button is not pressed by a key meant for a day.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SpanishDateRangePickerDialog::paintRange() {
    // Every day painted last time is reset first, to today's format on today and to an empty
    // format elsewhere, so a shrinking or restarted range leaves no stale cells.
    for (const QDate& d : std::as_const(m_painted))
        m_calendar->setDateTextFormat(d, d == QDate::currentDate() ? todayFormat(this) : QTextCharFormat());
    m_painted.clear();
    if (!m_start.isValid())
        return;
    const QColor primary = primaryOf(this);
    QColor tint = primary;
    tint.setAlphaF(0.15f);
    // With only a start, that single day is painted as an edge.
    const QDate end = m_end.isValid() ? m_end : m_start;
    // The loop is inclusive. For example, 3 to 6 paints four days: 3 and 6 filled in the primary
    // colour with bold white text, 4 and 5 in the primary colour at 15% opacity.
    for (QDate d = m_start; d <= end; d = d.addDays(1)) {
        QTextCharFormat f;
        const bool edge = d == m_start || d == m_end;
        f.setBackground(edge ? primary : tint);
        f.setForeground(edge ? QColor(Qt::white) : QColor(MaterialColors::grey900));
        if (edge)
            f.setFontWeight(QFont::Bold);
        m_calendar->setDateTextFormat(d, f);
        m_painted.append(d);
    }
}

void SpanishDateRangePickerDialog::updateHeader() {
    const QString from = m_start.isValid() ? shortDate(m_start) : QStringLiteral("Fecha de inicio");
    const QString to = m_end.isValid() ? shortDate(m_end) : QStringLiteral("Fecha de finalización");
    m_headline->setText(from + QStringLiteral(" – ") + to);
    // "Guardar" is enabled only while both ends are set.
    if (m_save)
        m_save->setEnabled(m_start.isValid() && m_end.isValid());
}
