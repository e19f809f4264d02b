#pragma once

#include "widgets/outlined_field.h"

#include <QDate>

class QLabel;

// The birth-date box of the profile screens: an outlined box with its label
// on the border and a leading icon, showing "Seleccionar fecha" in grey
// while no date is chosen, else the date as "07 / 03 / 1985". It is not
// typed into: a click (or Space/Enter) asks for a date through clicked().
class DateField : public OutlinedField {
    Q_OBJECT
public:
    static inline const QString placeholder = QStringLiteral("Seleccionar fecha");

    explicit DateField(const QString& label, QWidget* parent = nullptr);

    QDate date() const { return m_date; }
    void setDate(const QDate& date);
    // The text the box shows.
    QString shownText() const;
    // Colours: the text of a chosen date, and whether the border takes the
    // primary colour at 60 % while a date is chosen.
    void setDateColor(const QColor& color);
    void setTintBorderWithDate(bool tint);

    // The chosen date (invalid while none), for validators.
    QVariant value() const override;

    static QString format(const QDate& date);

signals:
    void clicked();

protected:
    bool isEmpty() const override { return false; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void refreshLook();

    QLabel* m_text;
    QDate m_date;
    QColor m_dateColor;
    bool m_tintBorder = false;
};
