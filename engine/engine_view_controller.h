#pragma once

#include "engine_context.h"
#include "engine_export.h"
#include "host_view.h"
#include "messenger.h"
#include "plugin_registry.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <vector>

namespace plumaris::engine {

class HostView;

// The engine as the runner sees it: the view to put in the window, the
// plug-in registry, and the start of the application library.
class PLUMARIS_ENGINE_EXPORT EngineViewController : public QObject, public PluginRegistry {
    Q_OBJECT
public:
    explicit EngineViewController(QObject* parent = nullptr);
    ~EngineViewController() override;

    // Created unparented; whoever shows it (the window) takes ownership.
    HostView* view() const { return m_view; }
    Messenger& messenger() { return m_messenger; }

    PluginRegistrar* registrarForPlugin(const QString& pluginName) override;
    QStringList registeredPlugins() const override;

    // Finds App beside `executableDir` and runs its entry point. A failure is
    // printed to the console and leaves the view empty; it never throws.
    bool runApplication(const QString& executableDir, const QStringList& arguments);
    bool runApplicationAt(const QString& libraryPath, const QStringList& arguments);

    // Tears the library's interface down while the channels still work, then
    // the plug-ins. Called on destruction; safe to call twice.
    void shutDown();

private:
    Messenger m_messenger;
    QPointer<HostView> m_view;
    EngineContext m_context;
    std::vector<std::unique_ptr<PluginRegistrar>> m_registrars;
};

} // namespace plumaris::engine
