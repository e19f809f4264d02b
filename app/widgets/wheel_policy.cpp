#include "widgets/wheel_policy.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace {

// Ignored and stopped here: QApplication then offers the same wheel event
// to the parent widgets, as it does for any widget that ignores it.
class PassWheelToParent : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace WheelPolicy {

void passToPage(QWidget* control) {
    static const char* const marked = "wheelPassesToPage";
    if (!control || control->property(marked).toBool())
        return;
    control->setProperty(marked, true);
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new PassWheelToParent(control));
}

} // namespace WheelPolicy
