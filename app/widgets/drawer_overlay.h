#pragma once

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// A side panel over a page: the page is dimmed and the panel slides in
// from the left; a click on the dimmed part (or Escape) closes it. The
// overlay owns the panel and deletes both once it has closed, after
// emitting closed().
class DrawerOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int slideMs = 250;
    static constexpr int defaultPanelWidth = 304;

    // Covers `host` and opens at once.
    static DrawerOverlay* openOn(QWidget* host, QWidget* panel, int panelWidth = defaultPanelWidth);

    void closeDrawer();
    bool isClosing() const { return m_closing; }
    QWidget* panel() const { return m_panel; }
    // 0 closed, 1 fully open; mid-slide in between.
    qreal progress() const { return m_progress; }

signals:
    void opened();
    // The slide-out has finished; the overlay deletes itself next.
    void closed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DrawerOverlay(QWidget* host, QWidget* panel, int panelWidth);
    void place();

    QPointer<QWidget> m_host;
    QWidget* m_panel;
    int m_panelWidth;
    qreal m_progress = 0;
    bool m_closing = false;
    QVariantAnimation* m_animation;
};
