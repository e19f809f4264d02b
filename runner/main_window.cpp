#include "main_window.h"

#include "generated_plugin_registrant.h"

#include "engine/host_view.h"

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
    m_engine = std::make_unique<engine::EngineViewController>();
    setCentralWidget(m_engine->view());
    setMinimumSize(kMinimumSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRectF frame = initialFrame(screen->availableGeometry());
        // move() places the frame (title bar included); resize() sizes the
        // content, since Qt learns the decoration only once the window shows.
        move(frame.topLeft().toPoint());
        resize(frame.size().toSize());
    } else {
        // Nothing to centre on yet: the content gets its size and the
        // platform places the window when a screen appears.
        resize(kInitialSize);
    }
    RegisterGeneratedPlugins(m_engine.get());
}

bool MainWindow::runApplication() {
    return m_engine->runApplication(QCoreApplication::applicationDirPath(), QCoreApplication::arguments());
}

QRectF MainWindow::initialFrame(const QRectF& visibleFrame) {
    const QPointF middle = visibleFrame.center();
    return QRectF(middle.x() - kInitialSize.width() / 2.0, middle.y() - kInitialSize.height() / 2.0,
                  kInitialSize.width(), kInitialSize.height());
}

} // namespace plumaris::runner
