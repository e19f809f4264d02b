#pragma once

#include "engine_context.h"
#include "engine_export.h"

#include <QString>

namespace plumaris::engine {

class PLUMARIS_ENGINE_EXPORT AppLoader {
public:
    // Where App lies for an executable in `executableDir`: beside it, or in
    // a macOS bundle's Frameworks folder. Empty when it is in neither.
    static QString locate(const QString& executableDir);

    // Loads the library and runs its entry point. Every failure (missing
    // file, missing symbol, an exception or a non-zero status from the
    // entry point) comes back as false with a message; nothing throws.
    static bool run(const QString& libraryPath, EngineContext* context, QString* error);
};

} // namespace plumaris::engine
