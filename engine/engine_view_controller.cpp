/*
 * Owns the messenger, the host view and the plug-in registrars, and starts the application library
 * through AppLoader. runApplicationAt fills the member context first, because the entry point
 * receives a pointer to it and not a copy.
 */
#include "engine_view_controller.h"

#include "app_loader.h"
#include "host_view.h"

#include <cstdio>

namespace plumaris::engine {

EngineViewController::EngineViewController(QObject* parent) : QObject(parent), m_view(new HostView) {}

EngineViewController::~EngineViewController() {
    shutDown();
    // If the window that took the view has already deleted it, the QPointer reads null and this
    // delete does nothing.
    delete m_view.data();
}

PluginRegistrar* EngineViewController::registrarForPlugin(const QString& pluginName) {
    for (const auto& registrar : m_registrars) {
        if (registrar->name() == pluginName)
            return registrar.get();
    }
    // Registrars are keyed by name with a linear search: a repeated name returns the existing
    // registrar, and a new one is given the host end of the messenger and the view.
    m_registrars.push_back(std::make_unique<PluginRegistrar>(pluginName, m_messenger.host(), m_view));
    return m_registrars.back().get();
}

QStringList EngineViewController::registeredPlugins() const {
    QStringList names;
    for (const auto& registrar : m_registrars)
        names.append(registrar->name());
    return names;
}

bool EngineViewController::runApplication(const QString& executableDir, const QStringList& arguments) {
    return runApplicationAt(AppLoader::locate(executableDir), arguments);
}

bool EngineViewController::runApplicationAt(const QString& libraryPath, const QStringList& arguments) {
    m_context.messenger = m_messenger.app();
    m_context.view = m_view;
    m_context.arguments = arguments;
    QString error;
    if (!AppLoader::run(libraryPath, &m_context, &error)) {
        std::fprintf(stderr, "[engine] %s\n", qPrintable(error));
        std::fflush(stderr);
        return false;
    }
    return true;
}

void EngineViewController::shutDown() {
    if (m_view) {
        // The content is detached and deleted before any registrar goes.
        if (QWidget* content = m_view->content()) {
            m_view->setContent(nullptr);
            delete content;
        }
    }
    // Popping from the back destroys registrars in the reverse of their creation order.
    while (!m_registrars.empty())
        m_registrars.pop_back();
}

} // namespace plumaris::engine
