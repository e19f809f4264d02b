/*
 * Dims a modal dialog's window for as long as the dialog shows. install() gives the dialog a
 * BarrierHook child and records it in a dynamic property, so a second install() does nothing and
 * of() can find the hook. The hook filters the dialog's Show and Hide events: on Show it puts a
 * ModalBarrier over the top-level window of the dialog's parent, and on Hide, or when the hook
 * dies with the dialog, it deletes that barrier. The barrier in turn filters its window's events
 * to keep its size and stay on top.
 */
#include "widgets/modal_barrier.h"

#include <QDialog>
#include <QEvent>
#include <QPainter>
#include <QPointer>

namespace {

// Dynamic property on the dialog that holds the hook; its presence makes install() a no-op and
// lets of() reach the hook.
const char* const barrierProperty = "plumarisModalBarrier";

// Watches its dialog: shows the barrier when the dialog shows modally and
// takes it away when the dialog hides or goes.
class BarrierHook : public QObject {
public:
    explicit BarrierHook(QDialog* dialog) : QObject(dialog), m_dialog(dialog) { dialog->installEventFilter(this); }
    ~BarrierHook() override { remove(); }

    QWidget* barrier() const { return m_barrier; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_dialog) {
            if (event->type() == QEvent::Show)
                place();
            else if (event->type() == QEvent::Hide)
                remove();
        }
        // The hook only watches, so the dialog still handles its own Show and Hide.
        return false;
    }

private:
    void place();
    void remove() {
        // The barrier is a child of the window, so the window may already have deleted it; the
        // QPointer is then null and nothing is deleted twice.
        if (m_barrier)
            delete m_barrier.data();
    }

    QDialog* m_dialog;
    QPointer<QWidget> m_barrier;
};

} // namespace

ModalBarrier::ModalBarrier(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("modalBarrier"));
    // Without a system background only paintEvent's translucent fill is drawn, so the page stays
    // visible under the dim.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    window->installEventFilter(this);
}

void BarrierHook::place() {
    // A second Show without a Hide finds a barrier already up and adds none; non-modal and
    // parentless dialogs get none.
    if (m_barrier || m_dialog->windowModality() == Qt::NonModal || !m_dialog->parentWidget())
        return;
    QWidget* window = m_dialog->parentWidget()->window();
    if (!window || window == m_dialog)
        return;
    m_barrier = new ModalBarrier(window);
    // Raised so that it covers every child the window already has.
    m_barrier->raise();
    m_barrier->show();
}

void ModalBarrier::install(QDialog* dialog) {
    if (!dialog || dialog->property(barrierProperty).isValid())
        return;
    auto* hook = new BarrierHook(dialog);
    dialog->setProperty(barrierProperty, QVariant::fromValue(static_cast<QObject*>(hook)));
}

ModalBarrier* ModalBarrier::of(const QDialog* dialog) {
    // The dynamic_cast gives null if the property holds some other object.
    auto* hook = dialog ? dynamic_cast<BarrierHook*>(dialog->property(barrierProperty).value<QObject*>()) : nullptr;
    return hook ? static_cast<ModalBarrier*>(hook->barrier()) : nullptr;
}

void ModalBarrier::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), colour);
}

// The raise is queued, so it runs after the ChildAdded event is handled rather than inside it.
bool ModalBarrier::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            // A widget added to the window later must not show above it.
            QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
    }
    return false;
}
