#include "app_delegate.h"

#include <QApplication>

#if defined(Q_OS_MACOS)
// macos/app_delegate_mac.mm: the answer AppKit asks Qt's delegate for.
void plumarisInstallSecureRestorableStateAnswer(bool supports);
#endif

namespace plumaris::runner {

void AppDelegate::install(QApplication& app) {
    app.setQuitOnLastWindowClosed(shouldTerminateAfterLastWindowClosed());
#if defined(Q_OS_MACOS)
    plumarisInstallSecureRestorableStateAnswer(supportsSecureRestorableState());
#endif
}

} // namespace plumaris::runner
