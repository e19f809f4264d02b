#pragma once

#include <QColor>
#include <QWidget>

class QDialog;

// The modal barrier: while a modal dialog shows, the window under it is
// dimmed with black at 54 %, so the teacher sees the page is out of reach
// until the dialog closes. A dialog takes part with one line in its
// constructor, ModalBarrier::install(this); the barrier follows the
// window's size and goes with the dialog (hidden, closed or deleted). A
// dialog without a parent, or one shown without modality, dims nothing.
class ModalBarrier : public QWidget {
    Q_OBJECT
public:
    static inline const QColor colour = QColor(0, 0, 0, 138); // black at 54 %

    static void install(QDialog* dialog);
    // Dims all of `window` until deleted (install() makes and deletes it).
    explicit ModalBarrier(QWidget* window);
    // The barrier a dialog has put over its window, if it shows one now.
    static ModalBarrier* of(const QDialog* dialog);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
