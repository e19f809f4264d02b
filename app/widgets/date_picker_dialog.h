#pragma once

#include <QDate>
#include <QDialog>

#include <functional>

class QCalendarWidget;
class QLabel;

// The date picker: a calendar in Spanish (Mexico) under a header in the
// primary colour, limited to [firstDate, lastDate]. Open it with pick():
// it is shown with open(), never a nested event loop, and deletes itself
// when closed.
class SpanishDatePickerDialog : public QDialog {
    Q_OBJECT
public:
    SpanishDatePickerDialog(QWidget* parent, const QDate& initialDate, const QDate& firstDate,
                            const QDate& lastDate);

    // `onDone` gets the chosen date, or an invalid date when the picker was
    // cancelled; it runs only while `context` exists.
    static SpanishDatePickerDialog* pick(QWidget* parent, const QDate& initialDate, const QDate& firstDate,
                                         const QDate& lastDate, QObject* context,
                                         std::function<void(const QDate&)> onDone);

    QDate selectedDate() const;
    void setSelectedDate(const QDate& date);
    QCalendarWidget* calendar() const { return m_calendar; }

private:
    void updateHeader();

    QCalendarWidget* m_calendar;
    QLabel* m_headline;
};

// The date-range variant: the first click picks the start, the second the
// end (a second click before the start begins again).
class SpanishDateRangePickerDialog : public QDialog {
    Q_OBJECT
public:
    SpanishDateRangePickerDialog(QWidget* parent, const QDate& initialStart, const QDate& initialEnd,
                                 const QDate& firstDate, const QDate& lastDate);

    // `onDone` gets the chosen range, or two invalid dates when cancelled.
    static SpanishDateRangePickerDialog*
    pick(QWidget* parent, const QDate& initialStart, const QDate& initialEnd, const QDate& firstDate,
         const QDate& lastDate, QObject* context,
         std::function<void(const QDate& start, const QDate& end)> onDone);

    QDate startDate() const { return m_start; }
    QDate endDate() const { return m_end; }
    // As a click on the calendar would.
    void clickDate(const QDate& date);
    QCalendarWidget* calendar() const { return m_calendar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintRange();
    void updateHeader();

    QCalendarWidget* m_calendar;
    QLabel* m_headline;
    QPushButton* m_save = nullptr;
    QDate m_start;
    QDate m_end;
    QList<QDate> m_painted;
};
