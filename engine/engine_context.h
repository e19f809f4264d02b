#pragma once

#include <QStringList>

namespace plumaris::engine {

class BinaryMessenger;
class HostView;

// What the engine hands the application library's entry point. The
// library reaches the platform only through `messenger` (its end of the
// plug-in channels) and draws only into `view`.
struct EngineContext {
    BinaryMessenger* messenger = nullptr;
    HostView* view = nullptr;
    QStringList arguments;
};

// The library's exported entry point, looked up by this name. It returns
// once the interface has been started; 0 means it did.
using AppEntryPoint = int (*)(EngineContext* context);
inline constexpr const char* kAppEntryPointSymbol = "plumaris_app_main";

} // namespace plumaris::engine
