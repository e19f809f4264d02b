#pragma once

#include "supabase/supabase_options.h"

#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace plumaris::supabase {

class ClientCore;

// Where the client keeps what must survive a restart (the session, the
// pending sign-in verifiers). Operations never throw: a failure is logged
// (without the value) and reads as "nothing stored".
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

class MemorySecretStore : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QMap<QString, QString> m_values;
};

// The preference store, in the clear: the path for tests and the fall-back
// when no credential store answers.
class PreferenceSecretStore : public SecretStore {
public:
    PreferenceSecretStore(std::shared_ptr<ClientCore> core, plugins::PreferenceStoreClient* preferences);
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    std::shared_ptr<ClientCore> m_core;
    plugins::PreferenceStoreClient* m_preferences;
};

// The system credential store through QtKeychain, each operation bounded by
// the keychain timeout. The first operation that fails or times out logs
// one warning, and from then on the run uses the fall-back store only.
// Entries carry the time they were written, so that when a later run finds
// both stores holding an entry (one written while the credential store did
// not answer), the newer one wins; a sign-out made during such a run
// leaves a marker without any secret in the fall-back store, so an older
// session in the credential store does not come back. An entry found only
// in the fall-back store moves into the credential store once it answers.
class KeychainSecretStore : public SecretStore {
public:
    KeychainSecretStore(std::shared_ptr<ClientCore> core, std::unique_ptr<SecretStore> fallback);
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    bool credentialStoreAnswered() const { return m_answered; }
    bool usingFallback() const { return m_unavailable; }

private:
    void giveUp(const QString& reason);
    qint64 nextStamp();

    std::shared_ptr<ClientCore> m_core;
    std::unique_ptr<SecretStore> m_fallback;
    bool m_unavailable = false;
    bool m_answered = false;
    qint64 m_lastStamp = 0;
};

// The store SupabaseOptions (and PLUMARIS_SESSION_STORE) ask for.
std::unique_ptr<SecretStore> makeSecretStore(const std::shared_ptr<ClientCore>& core);
// The storage in effect after the environment override.
SessionStorage effectiveSessionStorage(const SupabaseOptions& options);

} // namespace plumaris::supabase
