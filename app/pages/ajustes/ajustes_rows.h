#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class IconLabel;
class QLabel;
class QVBoxLayout;

// One row of a settings card: a coloured icon, a title, a subtitle and an
// optional trailing element. A row with an action is clicked as a whole.
class SettingsRow : public QWidget {
    Q_OBJECT
public:
    SettingsRow(const QString& icon, const QColor& iconColor, const QString& title, const QString& subtitle,
                QWidget* parent = nullptr);

    void setTitleColor(const QColor& color);
    void setIconColor(const QColor& color);
    void setSubtitle(const QString& text);
    QString title() const;
    QString subtitle() const;
    // Replaces the trailing element (nullptr for none); the row owns it.
    void setTrailing(QWidget* widget);
    QWidget* trailing() const { return m_trailing; }
    // A chevron at the end.
    void setChevron();
    // Whether a click on the row emits clicked().
    void setClickable(bool clickable);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void paintText();

    IconLabel* m_icon;
    QColor m_iconColor;
    QLabel* m_title;
    QLabel* m_subtitle;
    QColor m_titleColor;
    QWidget* m_trailing = nullptr;
    bool m_clickable = false;
    bool m_hover = false;
    // Focus came by the keyboard (and came back there after a dialog the
    // row opened), so the row shows it; a click leaves it plain.
    bool m_focusShown = false;
};

// A section of the settings list: its title in capitals over one card
// holding its rows, with dividers between them.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    SettingsSection(const QString& title, QWidget* parent = nullptr);

    // Adds a row (or any widget) to the card, under a divider when it is not the first.
    void addRow(QWidget* row);
    QString title() const { return m_titleText; }

private:
    QString m_titleText;
    QVBoxLayout* m_rows;
    int m_count = 0;
};
