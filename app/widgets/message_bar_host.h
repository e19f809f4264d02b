#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QTimer;
class QWidget;
class QLabel;

enum class MessageKind { Default, Success, Error };

struct MessageBarOptions {
    MessageKind kind = MessageKind::Default;
    int durationMs = 4000;
    // A floating bar sits inset from the window's edges with rounded
    // corners; a fixed one spans the bottom edge.
    bool floating = false;
    // Override the colours the kind gives (the settings screen colours the
    // text, the profile screen puts its bar on the primary colour).
    std::optional<QColor> background;
    std::optional<QColor> textColor;
};

// The message bars of one window, at the foot of the window. A bar belongs
// to the window, not to the page that raised it, so it stays up when that
// page is popped or replaced. A new message replaces the one on screen.
class MessageBarHost : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultDurationMs = 4000;

    // The host of the window that shows `widget`, made on first use.
    static MessageBarHost* of(QWidget* widget);

    static QColor backgroundFor(MessageKind kind);

    void showMessage(const QString& text, MessageKind kind = MessageKind::Default,
                     int durationMs = defaultDurationMs);
    // The floating bar whose text colour tells the meaning.
    void showFloating(const QString& text, const QColor& textColor, int durationMs = defaultDurationMs);
    void showMessage(const QString& text, const MessageBarOptions& options);
    void hideCurrent();

    // The bar on screen, if any (its text is in a QLabel child).
    QWidget* currentBar() const { return m_bar; }
    QString currentText() const;

signals:
    void messageShown(const QString& text);
    void messageHidden();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MessageBarHost(QWidget* window);
    void place();

    QWidget* m_window;
    QPointer<QWidget> m_bar;
    QPointer<QLabel> m_label;
    bool m_floating = false;
    QTimer* m_timer;
};

// Shorthand for MessageBarHost::of(context)->showMessage(...).
void showMessageBar(QWidget* context, const QString& text, MessageKind kind = MessageKind::Default,
                    int durationMs = MessageBarHost::defaultDurationMs);
