#pragma once

#include <qcoro/qcorotask.h>

namespace plumaris::engine {
struct EngineContext;
}

// The library's start-up, in order. It completes once the interface has
// been started; the window shows and takes focus later, on its own. Errors
// propagate to the caller (the exported entry point).
QCoro::Task<void> appMain(plumaris::engine::EngineContext* context);
