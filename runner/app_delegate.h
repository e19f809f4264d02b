#pragma once

class QApplication;

namespace plumaris::runner {

// The application-level answers the program gives the system.
class AppDelegate {
public:
    // Closing the main window ends the program.
    static constexpr bool shouldTerminateAfterLastWindowClosed() { return true; }
    // Window state is restored only through secure coding (macOS).
    static constexpr bool supportsSecureRestorableState() { return true; }

    // Gives `app` these answers; call once, right after creating it.
    static void install(QApplication& app);
};

} // namespace plumaris::runner
