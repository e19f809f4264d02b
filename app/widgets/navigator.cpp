/*
 * Keeps a window's pages as a list of entries (page, receiver, result handler) that mirrors a
 * QStackedLayout; the last entry is the page on show. Every push goes through addPage, and every
 * pop takes entries with takeTop, shows the new top, hands the old pages to discard and only then
 * runs the handlers. Each page's destroyed signal reaches pageDestroyed while the page is on the
 * stack; takeTop and replaceAll disconnect it first, so a deletion the navigator makes itself is
 * never taken for an outside one.
 */
#include "navigator.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QTimer>

namespace {
// Runs the handler at once, but only while its receiver still exists.
void deliver(QPointer<QObject> receiver, const Navigator::ResultHandler& onResult, const QVariant& result) {
    if (onResult && receiver)
        onResult(result);
}
} // namespace

Navigator::Navigator(QWidget* parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this)) {
    m_stack->setContentsMargins(0, 0, 0, 0);
}

// The pages are deleted by the base class only after this body has run; disconnecting first keeps
// their destroyed signals from reaching pageDestroyed then.
Navigator::~Navigator() {
    // Pages die with the navigator; no result reaches anyone then.
    for (auto& e : m_entries)
        if (e.page)
            disconnect(e.page, nullptr, this, nullptr);
    m_entries.clear();
}

// The search starts at the parent, so a navigator passed in finds the one that encloses it, not
// itself.
Navigator* Navigator::of(const QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* nav = qobject_cast<Navigator*>(w))
            return nav;
    return nullptr;
}

void Navigator::push(QWidget* page) {
    addPage(page, nullptr, {});
}

void Navigator::push(QWidget* page, QObject* receiver, ResultHandler onResult) {
    addPage(page, receiver, std::move(onResult));
}

void Navigator::addPage(QWidget* page, QObject* receiver, ResultHandler onResult) {
    // A null page, or one already on the stack, is ignored, so a page is never in two entries.
    if (!page || contains(page))
        return;
    // Without a receiver the navigator itself is the context of the handler.
    m_entries.append({page, receiver ? receiver : this, std::move(onResult)});
    connect(page, &QObject::destroyed, this, &Navigator::pageDestroyed);
    m_stack->addWidget(page);
    showTop();
}

bool Navigator::pop(const QVariant& result) {
    if (!canPop())
        return false;
    // The new top is shown before the old page is discarded and before the handler runs, so the
    // handler sees the page it returns to as current.
    Entry top = takeTop();
    showTop();
    discard(top.page);
    deliver(top.receiver, top.onResult, result);
    return true;
}

void Navigator::popToFirst() {
    QList<Entry> popped;
    // Entries are collected from the top down; with four pages, pages 4, 3 and 2 are taken, and
    // their handlers then run in that order, each with an invalid QVariant.
    while (canPop())
        popped.append(takeTop());
    if (popped.isEmpty())
        return;
    showTop();
    for (auto& e : popped)
        discard(e.page);
    for (auto& e : popped)
        deliver(e.receiver, e.onResult, {});
}

void Navigator::replaceAll(QWidget* newRoot, Transition transition) {
    if (!newRoot)
        return;
    QPixmap snapshot;
    // The old page is grabbed only when one is on screen to fade from.
    if (transition == Transition::Fade && isVisible() && !m_entries.isEmpty())
        snapshot = grab();
    QList<Entry> old;
    old.swap(m_entries);
    // The old entries are disconnected and never delivered, so their handlers do not run.
    for (auto& e : old)
        if (e.page)
            disconnect(e.page, &QObject::destroyed, this, &Navigator::pageDestroyed);
    addPage(newRoot, nullptr, {});
    for (auto& e : old)
        discard(e.page);
    if (!snapshot.isNull())
        fadeOutSnapshot(snapshot);
}

QWidget* Navigator::currentPage() const {
    return m_entries.isEmpty() ? nullptr : m_entries.last().page.data();
}

QWidget* Navigator::pageAt(int index) const {
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).page.data() : nullptr;
}

bool Navigator::contains(const QWidget* page) const {
    for (const auto& e : m_entries)
        if (e.page == page)
            return true;
    return false;
}

Navigator::Entry Navigator::takeTop() {
    // Disconnected because discard() deletes the page next, which must not count as an outside
    // deletion.
    Entry e = m_entries.takeLast();
    if (e.page)
        disconnect(e.page, &QObject::destroyed, this, &Navigator::pageDestroyed);
    return e;
}

void Navigator::discard(QWidget* page) {
    if (!page)
        return;
    m_stack->removeWidget(page);
    page->hide();
    // deleteLater rather than delete, so a page that pops itself from its own slot lives until
    // that slot returns.
    page->deleteLater();
}

void Navigator::pageDestroyed(QObject* object) {
    // Someone deleted a page behind the navigator's back: drop it, and tell
    // its opener (later, not from inside the page's destruction) that no
    // result will come.
    const bool wasTop = !m_entries.isEmpty() && m_entries.last().page.isNull();
    for (int i = int(m_entries.size()) - 1; i >= 0; --i) {
        if (m_entries[i].page.isNull() || m_entries[i].page.data() == object) {
            Entry e = m_entries.takeAt(i);
            if (e.onResult && e.receiver)
                QTimer::singleShot(0, e.receiver, [handler = e.onResult] { handler(QVariant()); });
        }
    }
    // Only when the top page went does the page on show change.
    if (wasTop)
        showTop();
}

void Navigator::showTop() {
    if (QWidget* top = currentPage()) {
        m_stack->setCurrentWidget(top);
        top->show();
        emit currentPageChanged(top);
    } else {
        emit currentPageChanged(nullptr);
    }
}

void Navigator::fadeOutSnapshot(const QPixmap& snapshot) {
    // The snapshot lies over the new root and lets mouse clicks through, so the new page works
    // while it fades; the animation is the cover's child, and both go when the fade ends.
    auto* cover = new QLabel(this);
    cover->setPixmap(snapshot);
    cover->setGeometry(rect());
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* effect = new QGraphicsOpacityEffect(cover);
    effect->setOpacity(1.0);
    cover->setGraphicsEffect(effect);
    cover->show();
    cover->raise();
    auto* fade = new QPropertyAnimation(effect, "opacity", cover);
    fade->setDuration(fadeDurationMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    connect(fade, &QPropertyAnimation::finished, cover, &QObject::deleteLater);
    fade->start();
}
