#pragma once

#include <QObject>
#include <QString>

namespace plumaris::engine {
class BinaryMessenger;
class PluginRegistrar;
} // namespace plumaris::engine

namespace plumaris::plugins {

// Host half of the application information: the version and build number
// the build was made with, and the program's display name.
class ApplicationInfoHost : public QObject {
    Q_OBJECT
public:
    explicit ApplicationInfoHost(engine::BinaryMessenger* messenger, QObject* parent = nullptr);
    ~ApplicationInfoHost() override;

    static void registerWith(engine::PluginRegistrar* registrar);

    static QString version();
    static QString buildNumber();

private:
    engine::BinaryMessenger* m_messenger;
};

} // namespace plumaris::plugins
