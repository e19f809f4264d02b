/*
 * Builds one project's client around a shared core that the auth part, the storage part and each
 * table query use. initialize() checks the address and the key, restores the stored session and
 * only then starts listening for return links, handing each one to the auth part. The Supabase
 * functions keep the app's single client in a slot that lives for the whole process, and a new
 * client is stored there only after its initialize() has finished.
 */
#include "supabase/supabase_client.h"

#include "plugins/deep_links/deep_links_client.h"
#include "supabase/http_transport.h"
#include "supabase/secret_store.h"

namespace plumaris::supabase {

namespace {
std::unique_ptr<SupabaseClient>& sharedClient() {
    // Deliberately never destroyed at exit: by then the engine's messenger the
    // client listens on may be gone, and there is nothing left to save. Owners
    // that end earlier call Supabase::dispose().
    static auto* client = new std::unique_ptr<SupabaseClient>();
    return *client;
}
} // namespace

SupabaseClient::SupabaseClient(SupabaseOptions options, QObject* parent)
    : QObject(parent)
    , m_core(makeClientCore(std::move(options))) {
    std::shared_ptr<SecretStore> store = makeSecretStore(m_core);
    // The core is given the auth part so that requests made through the core can reach the
    // session's token.
    m_auth = std::shared_ptr<SupabaseAuth>(new SupabaseAuth(m_core, store), LaterDelete<SupabaseAuth>{});
    m_core->setAuth(m_auth);
    m_storage = std::make_unique<SupabaseStorage>(m_core);
}

SupabaseClient::~SupabaseClient() {
    // The link listener is dropped first and the auth part is closed before the core shuts down,
    // so no return link reaches an auth part that has already closed.
    m_deepLinks.reset();
    m_auth->close();
    m_core->shutDown();
}

const SupabaseOptions& SupabaseClient::options() const {
    return m_core->options();
}

QCoro::Task<void> SupabaseClient::initialize() {
    const auto& options = m_core->options();
    if (!options.url.isValid() || options.url.host().isEmpty())
        throw SupabaseException(QStringLiteral("Falta la dirección del servicio (SUPABASE_URL)"));
    if (options.anonKey.isEmpty())
        throw SupabaseException(QStringLiteral("Falta la clave pública del servicio (SUPABASE_ANON_KEY)"));
    auto auth = m_auth;
    co_await auth->restoreSession();
    // The null check keeps a second initialize() from creating a second listener.
    if (options.deepLinks && !m_deepLinks) {
        m_deepLinks = std::make_unique<plugins::DeepLinksClient>(options.deepLinks);
        auto core = m_core;
        connect(m_deepLinks.get(), &plugins::DeepLinksClient::linkReceived, this,
                [auth](const QUrl& link) { auth->handleDeepLink(link); });
        connect(m_deepLinks.get(), &plugins::DeepLinksClient::failed, this, [core](const QString& message) {
            core->log(ClientLogLevel::warning,
                      QStringLiteral("No llegan los enlaces de regreso: ") + message);
        });
        m_deepLinks->listen();
    }
}

PostgrestQuery SupabaseClient::from(const QString& table) const {
    return PostgrestQuery(m_core, table);
}

QCoro::Task<SupabaseClient*> Supabase::initialize(SupabaseOptions options) {
    auto client = std::make_unique<SupabaseClient>(std::move(options));
    co_await client->initialize();
    // If the client's initialize() throws, the earlier client stays in place; replacing it runs
    // the earlier client's destructor.
    sharedClient() = std::move(client);
    co_return sharedClient().get();
}

bool Supabase::isInitialized() {
    return sharedClient() != nullptr;
}

SupabaseClient& Supabase::client() {
    if (!sharedClient())
        throw SupabaseException(QStringLiteral("El cliente del servicio no se ha inicializado"));
    return *sharedClient();
}

void Supabase::dispose() {
    sharedClient().reset();
}

} // namespace plumaris::supabase
