#pragma once

#include <QPointer>
#include <QWidget>

// A layer of black at 10 % over `covered` with a card holding a spinner in
// its centre. While shown it keeps every pointer, wheel and key event away
// from `covered` and its children (also keys sent to a child that had the
// focus before), so nothing under it can be used.
class BusyOverlay : public QWidget {
    Q_OBJECT
public:
    explicit BusyOverlay(QWidget* covered);
    ~BusyOverlay() override;

    void setActive(bool active);
    bool isActive() const { return isVisible(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    bool covers(QObject* object) const;

    QPointer<QWidget> m_covered;
};
