#pragma once

#include "engine_export.h"
#include "host_view.h"
#include "messenger.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QWidget;

namespace plumaris::engine {

// What a plug-in gets when it registers: the host end of the messenger and
// the view (and through it the window) it serves. The registrar owns the
// plug-in objects added to it.
class PLUMARIS_ENGINE_EXPORT PluginRegistrar {
public:
    PluginRegistrar(QString name, BinaryMessenger* messenger, HostView* view);
    ~PluginRegistrar();

    const QString& name() const { return m_name; }
    BinaryMessenger* messenger() const { return m_messenger; }
    HostView* view() const { return m_view; }
    QWidget* window() const;

    void addPlugin(std::unique_ptr<QObject> plugin);
    const std::vector<std::unique_ptr<QObject>>& plugins() const { return m_plugins; }

private:
    QString m_name;
    BinaryMessenger* m_messenger;
    QPointer<HostView> m_view;
    std::vector<std::unique_ptr<QObject>> m_plugins;
};

class PLUMARIS_ENGINE_EXPORT PluginRegistry {
public:
    virtual ~PluginRegistry() = default;
    // One registrar per plug-in name; asking twice returns the same one.
    virtual PluginRegistrar* registrarForPlugin(const QString& pluginName) = 0;
    // Names in the order they were first asked for.
    virtual QStringList registeredPlugins() const = 0;
};

} // namespace plumaris::engine
