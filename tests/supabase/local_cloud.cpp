/*
 * Builds the preference store behind SessionPreferences: reopen() drops the old client and host,
 * then starts a new messenger, a host over the same folder, and a client; read() reloads before
 * reading.
 */
#include "local_cloud.h"

SessionPreferences::SessionPreferences() {
    reopen();
}

void SessionPreferences::reopen() {
    m_client.reset();
    m_host.reset();
    m_messenger = std::make_unique<plumaris::engine::Messenger>();
    m_host = std::make_unique<plumaris::plugins::PreferenceStoreHost>(m_messenger->host(), m_dir.path());
    m_client = std::make_unique<plumaris::plugins::PreferenceStoreClient>(m_messenger->app());
}

std::optional<QString> SessionPreferences::read(const QString& key) {
    m_client->reload();
    return m_client->getString(key);
}
