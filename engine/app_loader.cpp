/*
 * Finds the application library beside the executable and runs its entry point, so that every
 * failure becomes a false result with a message. locate tries the platform's candidate paths in
 * order and returns the first that exists; run loads that path, looks up the entry symbol and
 * calls it with the engine's context. An empty path from locate is how run learns the library was
 * not found, so callers can pass one straight into the other.
 */
#include "app_loader.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <exception>

namespace plumaris::engine {

QString AppLoader::locate(const QString& executableDir) {
    const QDir dir(executableDir);
    // On macOS the bundle's Frameworks folder comes before the executable's own folder, so a
    // bundled copy wins when both exist.
    const QStringList candidates = {
#if defined(Q_OS_MACOS)
        dir.filePath(QStringLiteral("../Frameworks/App.framework/App")),
        dir.filePath(QStringLiteral("../Frameworks/libApp.dylib")),
        dir.filePath(QStringLiteral("libApp.dylib")),
#elif defined(Q_OS_WIN)
        dir.filePath(QStringLiteral("App.dll")),
#else
        dir.filePath(QStringLiteral("libApp.so")),
#endif
    };
    for (const QString& candidate : candidates) {
        // cleanPath folds the "..": "/A.app/Contents/MacOS/../Frameworks/libApp.dylib" is returned
        // as "/A.app/Contents/Frameworks/libApp.dylib".
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    return {};
}

bool AppLoader::run(const QString& libraryPath, EngineContext* context, QString* error) {
    // The message is written only when the caller gave somewhere to put it, and the result is
    // always false, so each failure is a single return.
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (libraryPath.isEmpty())
        return fail(QStringLiteral("The application library App was not found beside the executable"));

    // Never unloaded: the library's objects live as long as the process.
    auto* library = new QLibrary(libraryPath);
    // Resolving every symbol at load time makes a library with unresolved references fail inside
    // load(), with its errorString, rather than at first use.
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library->load())
        return fail(QStringLiteral("Could not load ") + libraryPath + QStringLiteral(": ") + library->errorString());
    auto entry = reinterpret_cast<AppEntryPoint>(library->resolve(kAppEntryPointSymbol));
    if (!entry) {
        return fail(QStringLiteral("The library ") + libraryPath + QStringLiteral(" exports no ") +
                    QLatin1String(kAppEntryPointSymbol));
    }
    // No exception crosses back into the engine: a std::exception keeps its what() text, anything
    // else gets a generic message.
    try {
        const int status = entry(context);
        if (status != 0)
            return fail(QStringLiteral("The application's entry point ended with status ") + QString::number(status));
    } catch (const std::exception& e) {
        return fail(QStringLiteral("Unhandled exception in the application's entry point: ") +
                    QString::fromUtf8(e.what()));
    } catch (...) {
        return fail(QStringLiteral("Unhandled exception in the application's entry point"));
    }
    return true;
}

} // namespace plumaris::engine
