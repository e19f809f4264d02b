#pragma once

#include <qcoro/qcorotask.h>

// Starts a screen's coroutine from a slot without waiting for it. The
// screens catch what their requests throw; anything that still gets out is
// reported as a critical message (the app's message handler logs it) and
// goes no further, so no exception reaches the event loop.
void startDetached(QCoro::Task<void> task, const char* what);
