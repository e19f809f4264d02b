#include "plugin_registry.h"

#include "host_view.h"

namespace plumaris::engine {

PluginRegistrar::PluginRegistrar(QString name, BinaryMessenger* messenger, HostView* view)
    : m_name(std::move(name)), m_messenger(messenger), m_view(view) {}

PluginRegistrar::~PluginRegistrar() {
    // Plug-ins go in reverse order of registration, like a stack unwinding.
    while (!m_plugins.empty())
        m_plugins.pop_back();
}

QWidget* PluginRegistrar::window() const { return m_view ? m_view->window() : nullptr; }

void PluginRegistrar::addPlugin(std::unique_ptr<QObject> plugin) { m_plugins.push_back(std::move(plugin)); }

} // namespace plumaris::engine
