#include "window_manager_host.h"

#include "engine/host_view.h"
#include "engine/method_channel.h"
#include "engine/plugin_registry.h"
#include "window_manager_channel.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <memory>
#include <optional>

namespace plumaris::plugins {

namespace {
// Larger than any display; guards against nonsense sizes from the caller.
constexpr double kMaxExtent = 100000;

std::optional<QSize> readSize(const QCborValue& value) {
    const QCborMap map = value.toMap();
    const double width = map.value(QStringLiteral("width")).toDouble(-1);
    const double height = map.value(QStringLiteral("height")).toDouble(-1);
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0 || width > kMaxExtent ||
        height > kMaxExtent)
        return std::nullopt;
    return QSize(qRound(width), qRound(height));
}

struct WindowOptions {
    std::optional<bool> frameless;
    std::optional<bool> skipTaskbar;
    std::optional<QSize> minimumSize;
    std::optional<QSize> size;
    bool center = false;
    std::optional<QColor> background;
    std::optional<QString> title;
};

QString readOptions(const QCborMap& map, WindowOptions* out) {
    auto present = [&map](const char* key) {
        const QCborValue v = map.value(QLatin1String(key));
        return !v.isUndefined() && !v.isNull();
    };
    if (present("titleBarStyle")) {
        const QString style = map.value(QStringLiteral("titleBarStyle")).toString();
        if (style != window_manager::kTitleBarNormal && style != window_manager::kTitleBarHidden)
            return QStringLiteral("Unknown title-bar style ") + style;
        out->frameless = style == window_manager::kTitleBarHidden;
    }
    if (present("skipTaskbar")) {
        if (!map.value(QStringLiteral("skipTaskbar")).isBool())
            return QStringLiteral("skipTaskbar must be a bool");
        out->skipTaskbar = map.value(QStringLiteral("skipTaskbar")).toBool();
    }
    if (present("minimumSize")) {
        out->minimumSize = readSize(map.value(QStringLiteral("minimumSize")));
        if (!out->minimumSize)
            return QStringLiteral("minimumSize needs a positive width and height");
    }
    if (present("size")) {
        out->size = readSize(map.value(QStringLiteral("size")));
        if (!out->size)
            return QStringLiteral("size needs a positive width and height");
    }
    out->center = map.value(QStringLiteral("center")).toBool(false);
    if (present("backgroundColor")) {
        const QCborValue colour = map.value(QStringLiteral("backgroundColor"));
        if (!colour.isInteger() || colour.toInteger() < 0 || colour.toInteger() > 0xFFFFFFFFLL)
            return QStringLiteral("backgroundColor must be an integer 0xAARRGGBB");
        out->background = QColor::fromRgba(QRgb(colour.toInteger()));
    }
    if (present("title"))
        out->title = map.value(QStringLiteral("title")).toString();
    return {};
}

// Window flags are only touched when they change: changing them re-creates
// the native window, which hides it.
void setFlag(QWidget* window, Qt::WindowType flag, bool on) {
    if (window->windowFlags().testFlag(flag) == on)
        return;
    const bool wasVisible = window->isVisible();
    window->setWindowFlag(flag, on);
    if (wasVisible)
        window->show();
}

// Everything else of the app on the screen (its dialogs, owned by the window
// or not, menus, tooltips) goes before the window hides: left there, a
// dialog stays usable while the program ends behind it, and vanishes with
// what was typed into it. Each goes as at any quit: closed, which rejects a
// dialog, so its input is not taken; one that refuses its close (a message
// box without an escape answer) is rejected or hidden all the same.
void takeTheRestOffTheScreen(QWidget* window) {
    QList<QPointer<QWidget>> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != window && widget->isVisible())
            shown.append(widget);
    for (const QPointer<QWidget>& widget : shown) {
        if (!widget || !widget->isVisible())
            continue;
        widget->close();
        if (auto* dialog = qobject_cast<QDialog*>(widget.data()); dialog && dialog->isVisible())
            dialog->reject();
        if (widget && widget->isVisible())
            widget->hide();
    }
}

// A window type is a value of several bits, not a flag to clear.
void setWindowType(QWidget* window, Qt::WindowType type) {
    if (window->windowType() == type)
        return;
    const bool wasVisible = window->isVisible();
    window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | type);
    if (wasVisible)
        window->show();
}
} // namespace

WindowManagerHost::WindowManagerHost(engine::BinaryMessenger* messenger, QWidget* anchor, QObject* parent)
    : QObject(parent)
    , m_messenger(messenger)
    , m_anchor(anchor) {
    engine::MethodChannel(m_messenger, window_manager::kChannel)
        .setMethodCallHandler([this](const engine::MethodCall& call, const engine::MethodReply& reply) {
            const QString& method = call.method;
            static const QStringList known = {QStringLiteral("ensureInitialized"),
                                              QStringLiteral("waitUntilReadyToShow"),
                                              QStringLiteral("show"),
                                              QStringLiteral("focus"),
                                              QStringLiteral("center"),
                                              QStringLiteral("setSize"),
                                              QStringLiteral("setMinimumSize"),
                                              QStringLiteral("getBounds"),
                                              QStringLiteral("isVisible"),
                                              QStringLiteral("setPreventClose")};
            if (!known.contains(method)) {
                reply.notImplemented();
                return;
            }
            QWidget* target = window();
            if (!target) {
                reply.error(QStringLiteral("no-window"),
                            QStringLiteral("The window-manager plug-in serves no window"));
                return;
            }
            if (method == QLatin1String("ensureInitialized")) {
                reply.success();
            } else if (method == QLatin1String("waitUntilReadyToShow")) {
                const QString error = applyOptions(target, call.arguments.toMap());
                if (!error.isEmpty()) {
                    reply.error(QStringLiteral("bad-args"), error);
                    return;
                }
                // "Ready" is the next turn of the event loop: the caller's
                // start-up has returned and its first content is in place.
                QTimer::singleShot(0, this, [reply] { reply.success(); });
            } else if (method == QLatin1String("show")) {
                showWindow(target);
                reply.success();
            } else if (method == QLatin1String("focus")) {
                if (target->isVisible()) {
                    target->raise();
                    target->activateWindow();
                }
                reply.success();
            } else if (method == QLatin1String("center")) {
                centerWindow(target);
                reply.success();
            } else if (method == QLatin1String("setSize") || method == QLatin1String("setMinimumSize")) {
                const std::optional<QSize> size = readSize(call.arguments);
                if (!size) {
                    reply.error(QStringLiteral("bad-args"),
                                method + QStringLiteral(" needs a positive width and height"));
                    return;
                }
                if (method == QLatin1String("setSize"))
                    target->resize(*size);
                else
                    target->setMinimumSize(*size);
                reply.success();
            } else if (method == QLatin1String("getBounds")) {
                QCborMap bounds;
                bounds.insert(QStringLiteral("x"), double(target->x()));
                bounds.insert(QStringLiteral("y"), double(target->y()));
                bounds.insert(QStringLiteral("width"), double(target->width()));
                bounds.insert(QStringLiteral("height"), double(target->height()));
                reply.success(bounds);
            } else if (method == QLatin1String("setPreventClose")) {
                const QCborValue value = call.arguments.toMap().value(QStringLiteral("value"));
                if (!value.isBool()) {
                    reply.error(QStringLiteral("bad-args"),
                                QStringLiteral("setPreventClose needs a bool value"));
                    return;
                }
                setPreventClose(target, value.toBool());
                reply.success();
            } else {
                reply.success(target->isVisible());
            }
        });
}

WindowManagerHost::~WindowManagerHost() {
    if (m_heldWindow)
        m_heldWindow->removeEventFilter(this);
    engine::MethodChannel(m_messenger, window_manager::kChannel).setMethodCallHandler({});
}

void WindowManagerHost::setPreventClose(QWidget* window, bool prevent) {
    if (m_heldWindow && (!prevent || m_heldWindow != window))
        m_heldWindow->removeEventFilter(this);
    m_heldWindow = prevent ? window : nullptr;
    if (prevent)
        window->installEventFilter(this);
}

bool WindowManagerHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_heldWindow)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close:
        if (m_ending)
            break;
        // Held: the title bar's close and the application's quit alike.
        event->ignore();
        if (!m_closing)
            askTheLibraryToClose(m_heldWindow);
        return true;
    case QEvent::Show:
        // Shown again while the library finishes (a second start brought
        // it back): the teacher is back, and the program stays.
        m_closing = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void WindowManagerHost::askTheLibraryToClose(QWidget* window) {
    m_closing = true;
    const quint64 thisClose = ++m_closeCount;
    // Gone from the screen at once, with all it shows; what the library
    // still does runs behind it.
    takeTheRestOffTheScreen(window);
    window->hide();
    QPointer<WindowManagerHost> self(this);
    engine::MethodChannel(m_messenger, window_manager::kCloseChannel)
        .invokeMethod(window_manager::kWindowCloseMethod, QCborValue(QCborValue::Null),
                      [self, thisClose](const engine::MethodResult&) {
                          if (self && self->m_closing && self->m_closeCount == thisClose)
                              self->end();
                      });
}

void WindowManagerHost::end() {
    m_closing = false;
    m_ending = true;
    emit ending();
    // exit, not quit: a quit would close the windows first, and this one
    // has had its close.
    QCoreApplication::exit(0);
}

void WindowManagerHost::registerWith(engine::PluginRegistrar* registrar) {
    registrar->addPlugin(std::make_unique<WindowManagerHost>(registrar->messenger(), registrar->view()));
}

QWidget* WindowManagerHost::window() const {
    return m_anchor ? m_anchor->window() : nullptr;
}

QString WindowManagerHost::applyOptions(QWidget* window, const QCborMap& map) {
    WindowOptions options;
    if (QString error = readOptions(map, &options); !error.isEmpty())
        return error;
    if (options.frameless)
        setFlag(window, Qt::FramelessWindowHint, *options.frameless);
    if (options.skipTaskbar) {
        // Qt's only portable way to keep a window off the task bar is to make
        // it a tool window.
        setWindowType(window, *options.skipTaskbar ? Qt::Tool : Qt::Window);
    }
    window->setWindowState(window->windowState() &
                           ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    if (options.minimumSize)
        window->setMinimumSize(*options.minimumSize);
    if (options.size)
        window->resize(*options.size);
    if (options.center)
        centerWindow(window);
    if (options.background) {
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, *options.background);
        window->setPalette(palette);
        window->setAutoFillBackground(true);
    }
    if (options.title)
        window->setWindowTitle(*options.title);
    return {};
}

void WindowManagerHost::showWindow(QWidget* window) {
    if (!QGuiApplication::screens().isEmpty()) {
        window->show();
        return;
    }
    // Qt cannot create a window without a screen (it aborts); the window
    // shows once the first screen appears.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(qGuiApp, &QGuiApplication::screenAdded, window, [window, connection] {
        QObject::disconnect(*connection);
        window->show();
    });
}

void WindowManagerHost::centerWindow(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Before the first show the frame is not known yet; the content rect
    // stands in for it.
    QRect frame = window->frameGeometry();
    if (frame.size().isEmpty())
        frame = QRect(window->pos(), window->size());
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace plumaris::plugins
