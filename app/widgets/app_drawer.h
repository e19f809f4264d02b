#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QPushButton;

// The side menu of the dashboard, the schools screen and the video
// library: a greeting, the way to the dashboard, the video library, the
// schools, the settings, signing out, and the app's version. Made anew each
// time it opens; it keeps nothing between openings.
class AppDrawer : public QWidget {
    Q_OBJECT
public:
    enum class Entry { inicio, videoteca, escuelas, ajustes, cerrarSesion };

    // The wait between closing and navigating, so the slide-out runs first.
    static constexpr int navigationDelayMs = 250;
    static inline const QString defaultShortName = QStringLiteral("Maestro(a)");

    // Carries out an entry from the screen that held the drawer; the drawer
    // itself knows no screen.
    using Navigate = std::function<void(QWidget* page, Entry entry)>;

    // `page` is the screen that holds the drawer; the entries navigate from
    // it through `navigate`, which runs only while `page` still exists.
    AppDrawer(QWidget* page, Navigate navigate, QWidget* parent = nullptr);

    QString shortName() const { return m_shortName; }
    QString versionLine() const { return m_versionLine; }
    QLabel* greeting() const { return m_greeting; }
    QLabel* footer() const { return m_footer; }
    QPushButton* entryButton(Entry entry) const;

    // What the entry does, as a click on it.
    void choose(Entry entry);

private:
    QPushButton* addEntry(Entry entry, const QString& icon, const QString& text, const QColor& iconColor,
                          const QColor& textColor);
    void close();
    QCoro::Task<void> loadName();
    void setShortName(const QString& name);

    QPointer<QWidget> m_page;
    Navigate m_navigate;
    QString m_shortName = defaultShortName;
    QString m_versionLine;
    QLabel* m_greeting = nullptr;
    QLabel* m_footer = nullptr;
    QList<QPair<Entry, QPushButton*>> m_entries;
};

// Opens a new drawer over `page` (the screen that places it) and returns it.
AppDrawer* openAppDrawer(QWidget* page, AppDrawer::Navigate navigate);
