#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>

namespace plumaris::engine {
class BinaryMessenger;
}

// What happens when the teacher closes the window. The runner hides the
// window at once and asks here before the program ends (the window owns the
// engine and the channels, so hidden it still serves them). Closing counts
// as the app going away: the dashboard's automatic upload asks for the
// upload of what changed, as when the window is hidden. When nothing runs
// and nothing is owed, the answer goes back at once and the program ends
// without a pause; when a transfer runs, the program ends once it has
// finished, or when the bound below runs out. A transfer that began before
// the close may have read a list before the teacher's last change to it:
// when it ends and the automatic upload still owes that change, it goes up
// too before the end, within the same bound.
//
// The bound: a normal upload of a school year takes a few seconds; one
// request that stalls runs into the backend client's own timeout (20 s)
// and the upload goes on with the next table, so 30 s lets a slow line
// finish and a single stalled request end by itself. Longer would keep a
// program the teacher believes closed, invisible, holding the record (a
// new start only brings it back), and past the time a desktop gives its
// programs at logout. What does not get up in that time is not lost: it is
// on the machine, and the first check after the next start uploads it.
class WindowCloseGuard {
public:
    WindowCloseGuard() = delete;

    static constexpr std::chrono::milliseconds kWaitBound{30000};

    // Takes the window's closes over. `root` holds the interface (the
    // engine's view): the automatic uploads under it are told the window
    // closes. Throws when the window-management channel fails.
    static void install(plumaris::engine::BinaryMessenger* messenger, QWidget* root);

    static std::chrono::milliseconds waitBound();
    // A shorter bound, for the test that lets it run out.
    static void setWaitBoundForTesting(std::chrono::milliseconds bound);
};
