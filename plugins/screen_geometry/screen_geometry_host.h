#pragma once

#include <QObject>

namespace plumaris::engine {
class BinaryMessenger;
class PluginRegistrar;
} // namespace plumaris::engine

namespace plumaris::plugins {

// Host half of the screen geometry: what QGuiApplication knows of the
// primary screen, asked afresh on every call.
class ScreenGeometryHost : public QObject {
    Q_OBJECT
public:
    explicit ScreenGeometryHost(engine::BinaryMessenger* messenger, QObject* parent = nullptr);
    ~ScreenGeometryHost() override;

    static void registerWith(engine::PluginRegistrar* registrar);

private:
    engine::BinaryMessenger* m_messenger;
};

} // namespace plumaris::plugins
