/*
 * Builds a dimmed overlay that blocks input to a covered widget while work runs. The constructor
 * parents the overlay to that widget and filters its events so the overlay follows its size.
 * setActive shows the overlay on top, and while it is visible an application-wide filter swallows
 * pointer, key, shortcut, touch and context-menu events bound for the covered widget or its
 * children, except those for the overlay's own card and spinner. Deactivating removes that filter
 * and hides the overlay.
 */
#include "pages/ajustes/busy_overlay.h"

#include "widgets/card.h"
#include "widgets/circular_spinner.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

BusyOverlay::BusyOverlay(QWidget* covered)
    : QWidget(covered)
    , m_covered(covered) {
    setObjectName(QStringLiteral("busyOverlay"));
    auto* layout = new QVBoxLayout(this);
    auto* card = new Card(this);
    card->setShadow(16);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(24, 24, 24, 24);
    auto* spinner = new CircularSpinner(card);
    spinner->setObjectName(QStringLiteral("busySpinner"));
    inner->addWidget(spinner);
    layout->addWidget(card, 0, Qt::AlignCenter);
    // Watches the covered widget's resizes, whether the overlay is shown or not, so its geometry
    // is always current.
    covered->installEventFilter(this);
    hide();
}

BusyOverlay::~BusyOverlay() {
    // The application filter is still installed if the overlay is destroyed while active; qApp is
    // checked because it may already be gone at shutdown.
    if (qApp)
        qApp->removeEventFilter(this);
}

void BusyOverlay::setActive(bool active) {
    // A call with the state already shown does nothing, so the application filter is never
    // installed twice.
    if (active == isVisible())
        return;
    if (active) {
        setGeometry(m_covered->rect());
        raise();
        show();
        // The application's filter sees every event first, including keys
        // to a widget of the list that kept the focus.
        qApp->installEventFilter(this);
        // Focus is taken only from a widget under the overlay, so its keys stop there; focus held
        // elsewhere is left alone.
        if (QWidget* focused = QApplication::focusWidget(); focused && covers(focused))
            focused->clearFocus();
    } else {
        qApp->removeEventFilter(this);
        hide();
    }
}

bool BusyOverlay::covers(QObject* object) const {
    // Walks up the parent chain, so the covered widget itself also counts as covered.
    for (auto* w = qobject_cast<QWidget*>(object); w; w = w->parentWidget())
        if (w == m_covered)
            return true;
    return false;
}

bool BusyOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_covered && event->type() == QEvent::Resize) {
        setGeometry(m_covered->rect());
        return false;
    }
    if (!isVisible())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
        // Events for the overlay itself, its card and spinner, or any widget outside the covered
        // one pass through untouched.
        if (watched != this && covers(watched) && !isAncestorOf(qobject_cast<QWidget*>(watched)))
            return true;
        break;
    default:
        break;
    }
    return false;
}

void BusyOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 26));
}
