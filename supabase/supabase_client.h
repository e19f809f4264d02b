#pragma once

#include "supabase/auth_types.h"
#include "supabase/postgrest_query.h"
#include "supabase/supabase_auth.h"
#include "supabase/supabase_errors.h"
#include "supabase/supabase_options.h"
#include "supabase/supabase_storage.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>

namespace plumaris::plugins {
class DeepLinksClient;
}

namespace plumaris::supabase {

class ClientCore;
class SecretStore;

// The backend client: accounts (auth()), tables (from()) and file storage
// (storage()) of one project.
//
//   SupabaseOptions options;
//   options.url = QUrl(env.value(u"SUPABASE_URL"_s));
//   options.anonKey = env.value(u"SUPABASE_ANON_KEY"_s);
//   options.preferences = &Platform::preferences();
//   options.urlOpener = [](const QUrl& url) { ... };
//   options.log = [](ClientLogLevel level, const QString& message) { ... };
//   co_await Supabase::initialize(std::move(options));
//   Supabase::client().auth().onAuthStateChange(this, ...);
class SupabaseClient : public QObject {
    Q_OBJECT
public:
    explicit SupabaseClient(SupabaseOptions options, QObject* parent = nullptr);
    // Ends the requests in flight; their callers get a NetworkException.
    ~SupabaseClient() override;

    // Restores the stored session: when this returns, a stored session is
    // the current one (and initialSession has been raised); its renewal,
    // when due, runs afterwards without being waited for. Throws
    // SupabaseException when the options lack the address or the key.
    QCoro::Task<void> initialize();

    SupabaseAuth& auth() const { return *m_auth; }
    PostgrestQuery from(const QString& table) const;
    SupabaseStorage& storage() const { return *m_storage; }
    const SupabaseOptions& options() const;

private:
    std::shared_ptr<ClientCore> m_core;
    std::shared_ptr<SupabaseAuth> m_auth;
    std::unique_ptr<SupabaseStorage> m_storage;
    std::unique_ptr<plugins::DeepLinksClient> m_deepLinks;
};

// The app's one client, made at start-up.
class Supabase {
public:
    // Makes the client, restores the session (see SupabaseClient::initialize)
    // and keeps it as the app's client, replacing an earlier one.
    static QCoro::Task<SupabaseClient*> initialize(SupabaseOptions options);
    static bool isInitialized();
    // Throws SupabaseException before initialize().
    static SupabaseClient& client();
    // Drops the app's client (tests).
    static void dispose();
};

} // namespace plumaris::supabase
