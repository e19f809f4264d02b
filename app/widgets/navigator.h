#pragma once

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QStackedLayout;

// The page stack of a window: push a page, pop it (with an optional result
// for whoever pushed it), go back to the first page, or replace every page
// with a new first one. The navigator owns its pages; a popped page is
// deleted on the next turn of the event loop, so a page may pop itself from
// its own slots.
class Navigator : public QWidget {
    Q_OBJECT
public:
    using ResultHandler = std::function<void(const QVariant& result)>;
    enum class Transition { None, Fade };
    static constexpr int fadeDurationMs = 300;

    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator that shows `widget` (its nearest ancestor), or none.
    static Navigator* of(const QWidget* widget);

    void push(QWidget* page);
    // `onResult` runs when the page is popped, with the result given to
    // pop() (an invalid QVariant when none was, or when the page went away
    // by other means), but only while `receiver` still exists. Pass the page
    // that pushes as `receiver` when the handler touches it.
    void push(QWidget* page, QObject* receiver, ResultHandler onResult);
    // Pops the top page; the first page is never popped (returns false).
    bool pop(const QVariant& result = {});
    // Pops every page above the first, each with no result.
    void popToFirst();
    // Removes every page and shows `newRoot` alone.
    void replaceAll(QWidget* newRoot, Transition transition = Transition::None);

    int depth() const { return int(m_entries.size()); }
    bool canPop() const { return m_entries.size() > 1; }
    QWidget* currentPage() const;
    QWidget* pageAt(int index) const;
    bool contains(const QWidget* page) const;

signals:
    void currentPageChanged(QWidget* page);

private:
    struct Entry {
        QPointer<QWidget> page;
        QPointer<QObject> receiver;
        ResultHandler onResult;
    };

    void addPage(QWidget* page, QObject* receiver, ResultHandler onResult);
    Entry takeTop();
    void discard(QWidget* page);
    void pageDestroyed(QObject* page);
    void showTop();
    void fadeOutSnapshot(const QPixmap& snapshot);

    QStackedLayout* m_stack;
    QList<Entry> m_entries;
};
