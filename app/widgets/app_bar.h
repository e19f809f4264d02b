#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class IconButton;

// The title bar of a page: the primary colour, a centred white bold title,
// an optional leading button (back arrow, menu) and actions on the right.
// Its colours come from the application style sheet.
class AppBar : public QWidget {
    Q_OBJECT
public:
    explicit AppBar(const QString& title = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    QLabel* titleLabel() const { return m_title; }
    // A back arrow that pops the page from its navigator (unless a handler
    // is connected to leadingClicked() and `popsPage` is false).
    IconButton* setBackButton(bool popsPage = true);
    // A menu button (for a drawer).
    IconButton* setMenuButton();
    // Puts any widget at the left; replaces an earlier leading widget.
    void setLeading(QWidget* widget);
    void addAction(QWidget* widget);
    IconButton* addActionIcon(const QString& materialIconName, const QString& toolTip = {});

    QSize sizeHint() const override;

signals:
    void leadingClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void placeTitle();

    QLabel* m_title;
    QWidget* m_leading = nullptr;
    QHBoxLayout* m_actions;
    QWidget* m_actionsBox;
};
