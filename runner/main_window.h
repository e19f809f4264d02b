#pragma once

#include "engine/engine_view_controller.h"
#include "engine/host_view.h" // completes the controller's QPointer<HostView>

#include <QMainWindow>
#include <QRectF>
#include <QSize>

class QScreen;

#include <memory>

namespace plumaris::runner {

// The program's one window. setUp() makes it the engine's home: the
// engine's view as content, the initial frame and minimum size, and the
// plug-ins. The library replaces frame and minimum size once it starts, so
// these only hold until then (or for good when the library fails).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{1100, 750};
    static constexpr QSize kInitialSize{1280, 900};

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void setUp();
    // The same on `mainScreen`, the screen the system reports as the main
    // one. Without one the content gets kInitialSize and the window is
    // centred on the screen it first shows on.
    void setUp(const QScreen* mainScreen);
    // Loads App from beside the executable and runs its entry point; a
    // failure is reported on the console and leaves the window empty.
    bool runApplication();

    engine::EngineViewController* engine() const { return m_engine.get(); }

    // The initial frame on a screen whose usable area is `visibleFrame`:
    // kInitialSize with its origin at (mid-x - 640, mid-y - 450). The rule
    // centres the frame on the area, and centring reads the same whether y
    // grows downwards (Qt) or upwards (AppKit), so the numbers carry over
    // unchanged: 0,0 1920x1055 gives 320,77.5 1280x900 in both.
    static QRectF initialFrame(const QRectF& visibleFrame);

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_centreWhenShown = false;
    // Centred before the frame was known: once more when it shows.
    bool m_centreAgainOnShow = false;

    // Declared last of the members, destroyed first: the engine tears the
    // library's interface down and unregisters the plug-ins while the
    // window and its view still exist.
    std::unique_ptr<engine::EngineViewController> m_engine;
};

} // namespace plumaris::runner
