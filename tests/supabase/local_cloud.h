#pragma once

// What the backend client's own tests add to the local cloud server
// (fixtures/local_cloud_server.h): a preference store the client keeps its
// session in, which a test can reopen as a new run of the app would.

#include "fixtures/local_cloud_server.h"

#include "engine/messenger.h"
#include "plugins/preference_store/preference_store_client.h"
#include "plugins/preference_store/preference_store_host.h"
#include "supabase/supabase_client.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>

// The preference store on disk as the app has it, in a temporary folder.
// reopen() starts a new host and client over the same folder.
class SessionPreferences {
public:
    SessionPreferences();
    plumaris::plugins::PreferenceStoreClient* client() { return m_client.get(); }
    void reopen();
    std::optional<QString> read(const QString& key);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<plumaris::engine::Messenger> m_messenger;
    std::unique_ptr<plumaris::plugins::PreferenceStoreHost> m_host;
    std::unique_ptr<plumaris::plugins::PreferenceStoreClient> m_client;
};
