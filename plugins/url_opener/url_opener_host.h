#pragma once

#include <QObject>
#include <QUrl>

namespace plumaris::engine {
class BinaryMessenger;
class PluginRegistrar;
} // namespace plumaris::engine

namespace plumaris::plugins {

// Host half of the URL opener, over QDesktopServices.
class UrlOpenerHost : public QObject {
    Q_OBJECT
public:
    explicit UrlOpenerHost(engine::BinaryMessenger* messenger, QObject* parent = nullptr);
    ~UrlOpenerHost() override;

    static void registerWith(engine::PluginRegistrar* registrar);

    // The text read strictly as an absolute URL with a valid scheme; an
    // invalid QUrl otherwise.
    static QUrl openableUrl(const QString& text);

private:
    engine::BinaryMessenger* m_messenger;
};

} // namespace plumaris::plugins
