#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace plumaris::supabase {

class SecretStore;
class Latch;

// One stored value whose writes may be slow (the credential store): saves
// are applied in the order they were made, and when several are waiting
// only the latest is written, so the stored value always ends up as the
// last one saved, however the writes' answers are timed.
class PersistedValue : public std::enable_shared_from_this<PersistedValue> {
public:
    PersistedValue(std::shared_ptr<SecretStore> store, QString key);

    // Waits for pending saves first.
    QCoro::Task<std::optional<QString>> load();
    // None removes the value. Returns once this value (or a later one) is stored.
    QCoro::Task<void> save(std::optional<QString> value);

private:
    static QCoro::Task<void> drain(std::shared_ptr<PersistedValue> self);

    std::shared_ptr<SecretStore> m_store;
    QString m_key;
    std::optional<QString> m_wanted;
    bool m_dirty = false;
    std::shared_ptr<Latch> m_idle;
};

} // namespace plumaris::supabase
