/*
 * Shows one short-lived message bar per top-level window. MessageBarHost::of finds or creates the
 * single host, a direct child of the window. Each showMessage replaces any bar on screen with a
 * new Bar, starts a single-shot timer that ends in hideCurrent, and sets the bar's geometry
 * through place. An event filter on the window places the bar again on resize and keeps it raised
 * above children added later. A bar is a child widget of the window, so it moves with the window.
 */
#include "message_bar_host.h"

#include "app_look.h"
#include "material_colors.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

// A floating bar keeps 16 px from the sides and the bottom and is at most 720 px wide.
constexpr int kFloatingMargin = 16;
constexpr int kMaxFloatingWidth = 720;

class Bar : public QWidget {
public:
    // A radius of 0 draws a square strip across the window; floating bars pass 4.
    Bar(QWidget* parent, QColor background, int radius)
        : QWidget(parent)
        , m_background(std::move(background))
        , m_radius(radius) {
        // Translucent so that the window shows through beyond the rounded corners.
        setAttribute(Qt::WA_TranslucentBackground);
        setObjectName(QStringLiteral("messageBar"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_background);
        p.drawRoundedRect(rect(), m_radius, m_radius);
    }

private:
    QColor m_background;
    int m_radius;
};

} // namespace

MessageBarHost* MessageBarHost::of(QWidget* widget) {
    if (!widget)
        return nullptr;
    // The host belongs to the top-level window, so all widgets in one window share one bar.
    QWidget* window = widget->window();
    // Only direct children are searched, which is where the constructor puts a host.
    if (auto* host = window->findChild<MessageBarHost*>(QString(), Qt::FindDirectChildrenOnly))
        return host;
    // The new host is parented to the window and is destroyed along with it.
    return new MessageBarHost(window);
}

MessageBarHost::MessageBarHost(QWidget* window)
    : QObject(window)
    , m_window(window)
    , m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &MessageBarHost::hideCurrent);
    // The filter is installed before any bar exists; it ignores the window's events while m_bar is
    // null.
    window->installEventFilter(this);
}

QColor MessageBarHost::backgroundFor(MessageKind kind) {
    switch (kind) {
    case MessageKind::Success:
        return QColor(MaterialColors::green);
    case MessageKind::Error:
        return QColor(MaterialColors::red);
    case MessageKind::Default:
        break;
    }
    // Default, and any value that is not listed, falls through to this dark grey.
    return QColor(0xFF323232); // the usual dark snack-bar grey
}

void MessageBarHost::showMessage(const QString& text, MessageKind kind, int durationMs) {
    MessageBarOptions o;
    o.kind = kind;
    o.durationMs = durationMs;
    showMessage(text, o);
}

void MessageBarHost::showFloating(const QString& text, const QColor& textColor, int durationMs) {
    MessageBarOptions o;
    o.floating = true;
    o.textColor = textColor;
    o.durationMs = durationMs;
    showMessage(text, o);
}

void MessageBarHost::showMessage(const QString& text, const MessageBarOptions& options) {
    // The old bar is hidden at once, but deleteLater leaves its destruction to the event loop.
    if (m_bar) {
        m_bar->hide();
        m_bar->deleteLater();
    }
    m_floating = options.floating;
    // An explicit background wins over the kind's colour; the text is white unless a colour is
    // given.
    const QColor background = options.background.value_or(backgroundFor(options.kind));
    const QColor textColor = options.textColor.value_or(QColor(Qt::white));

    // Parented to the window so the bar paints over the window's own content.
    auto* bar = new Bar(m_window, background, m_floating ? 4 : 0);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 14, 16, 14);
    auto* label = new QLabel(text, bar);
    // Messages carry outside text (service errors, names): never rich text.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("messageBarText"));
    label->setWordWrap(true);
    label->setFont(AppFonts::font(14));
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(textColor.name(QColor::HexArgb)));
    layout->addWidget(label);
    if (m_floating) {
        auto* shadow = new QGraphicsDropShadowEffect(bar);
        shadow->setBlurRadius(12);
        shadow->setOffset(0, 3);
        shadow->setColor(QColor(0, 0, 0, 70));
        bar->setGraphicsEffect(shadow);
    }
    m_bar = bar;
    m_label = label;
    place();
    bar->show();
    bar->raise();
    // Starting the single-shot timer again cancels the previous message's pending hide; a negative
    // duration is clamped to 0, which hides the bar on the next pass of the event loop.
    m_timer->start(qMax(0, options.durationMs));
    emit messageShown(text);
}

void MessageBarHost::hideCurrent() {
    // The timer is stopped first, so a bar hidden by hand is not hidden again later. A second call
    // finds m_bar null and returns, so messageHidden is emitted once per bar.
    m_timer->stop();
    if (!m_bar)
        return;
    m_bar->hide();
    m_bar->deleteLater();
    m_bar = nullptr;
    m_label = nullptr;
    emit messageHidden();
}

QString MessageBarHost::currentText() const {
    // An empty string when no bar is showing.
    return m_label ? m_label->text() : QString();
}

bool MessageBarHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && m_bar) {
        if (event->type() == QEvent::Resize)
            place();
        else if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
            QTimer::singleShot(0, m_bar, [bar = m_bar] { bar->raise(); });
    }
    // Events are only watched and never consumed, so the window handles all of them as usual.
    return QObject::eventFilter(watched, event);
}

void MessageBarHost::place() {
    if (!m_bar)
        return;
    const int windowWidth = m_window->width();
    int width = windowWidth;
    if (m_floating)
        width = qMin(windowWidth - 2 * kFloatingMargin, kMaxFloatingWidth);
    // At least 100 px wide: a 150 px window gives a floating width of 150 − 32 = 118, and a 100 px
    // window gives 68, which is raised to 100.
    width = qMax(width, 100);
    // The label wraps words, so the bar's height follows the width chosen above rather than its
    // one-line hint.
    const int height = m_bar->layout()->hasHeightForWidth() ? m_bar->layout()->totalHeightForWidth(width)
                                                            : m_bar->sizeHint().height();
    // Centred across the window; a full-width bar gets x = 0.
    const int x = (windowWidth - width) / 2;
    // A floating bar sits 16 px above the bottom edge; a full-width bar touches it.
    const int y = m_window->height() - height - (m_floating ? kFloatingMargin : 0);
    m_bar->setGeometry(x, y, width, height);
}

void showMessageBar(QWidget* context, const QString& text, MessageKind kind, int durationMs) {
    // A null context gives no host, and nothing is shown.
    if (auto* host = MessageBarHost::of(context))
        host->showMessage(text, kind, durationMs);
}
