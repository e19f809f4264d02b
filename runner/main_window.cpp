#include "main_window.h"

#include "generated_plugin_registrant.h"

#include "engine/host_view.h"
#include "plugins/window_manager/window_manager_host.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace plumaris::runner {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent) {
    setWindowTitle(QGuiApplication::applicationDisplayName());
}

MainWindow::~MainWindow() {
    m_engine.reset();
}

void MainWindow::setUp() {
    setUp(QGuiApplication::primaryScreen());
}

void MainWindow::setUp(const QScreen* mainScreen) {
    m_engine = std::make_unique<engine::EngineViewController>();
    setCentralWidget(m_engine->view());
    setMinimumSize(kMinimumSize);
    m_centreWhenShown = false;
    if (mainScreen) {
        const QRectF frame = initialFrame(mainScreen->availableGeometry());
        // move() places the frame (title bar included); resize() sizes the
        // content, since Qt learns the decoration only once the window shows.
        move(frame.topLeft().toPoint());
        resize(frame.size().toSize());
    } else {
        // Nothing to centre on yet: the content gets its size, and the
        // window is centred on the screen it shows on (once there is one).
        resize(kInitialSize);
        m_centreWhenShown = true;
    }
    RegisterGeneratedPlugins(m_engine.get());
}

bool MainWindow::runApplication() {
    return m_engine->runApplication(QCoreApplication::applicationDirPath(), QCoreApplication::arguments());
}

void MainWindow::setVisible(bool visible) {
    // Placed before it shows, so the window never appears elsewhere first.
    if (visible && m_centreWhenShown && (screen() || QGuiApplication::primaryScreen())) {
        m_centreWhenShown = false;
        m_centreAgainOnShow = true;
        plugins::WindowManagerHost::centerWindow(this);
    }
    QMainWindow::setVisible(visible);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_centreAgainOnShow) {
        // The platform's frame is known now; the centring above took the
        // content for it.
        m_centreAgainOnShow = false;
        plugins::WindowManagerHost::centerWindow(this);
    }
}

QRectF MainWindow::initialFrame(const QRectF& visibleFrame) {
    const QPointF middle = visibleFrame.center();
    return QRectF(middle.x() - kInitialSize.width() / 2.0, middle.y() - kInitialSize.height() / 2.0,
                  kInitialSize.width(), kInitialSize.height());
}

} // namespace plumaris::runner
