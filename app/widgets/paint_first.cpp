#include "paint_first.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

// Watches every paint of the application until one reaches the page or a
// widget inside it: a page covered by opaque children never gets a paint
// event of its own.
class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget* page, std::function<void()> work)
        : QObject(page)
        , m_page(page)
        , m_work(std::move(work)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_fired || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget != m_page && !m_page->isAncestorOf(widget))
            return false;
        m_fired = true;
        QCoreApplication::instance()->removeEventFilter(this);
        // Posted from inside the paint, the timer runs once this frame has
        // been painted and handed to the window system.
        QTimer::singleShot(0, this, [this] {
            std::function<void()> work = std::move(m_work);
            deleteLater();
            if (work)
                work();
        });
        return false;
    }

private:
    QWidget* m_page;
    std::function<void()> m_work;
    bool m_fired = false;
};

} // namespace

namespace PaintFirst {

void paintNow(QWidget* widget) {
    if (!widget)
        return;
    QWidget* top = widget->window();
    if (!top->isVisible())
        return;
    // What the event loop would settle before its paint: the sizes of what
    // the busy state changed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    top->repaint();
}

void runAfterBusyPaint(QWidget* widget, const std::function<void()>& work) {
    const QPointer<QWidget> guard(widget);
    paintNow(widget);
    if (guard && work)
        work();
}

void runAfterFirstPaint(QWidget* page, std::function<void()> work) {
    if (!page || !work)
        return;
    new FirstPaintWatcher(page, std::move(work));
}

} // namespace PaintFirst
