/*
 * Saves of one stored key go through a single drain: save records the wanted value, and starts a
 * drain only when none is running; the drain writes the latest wanted value until no newer one
 * arrived, then opens the shared idle latch. Both load and save wait on that latch.
 */
#include "supabase/persisted_value.h"

#include "supabase/latch.h"
#include "supabase/secret_store.h"

namespace plumaris::supabase {

PersistedValue::PersistedValue(std::shared_ptr<SecretStore> store, QString key)
    : m_store(std::move(store))
    , m_key(std::move(key)) {}

QCoro::Task<std::optional<QString>> PersistedValue::load() {
    auto self = shared_from_this();
    if (auto idle = m_idle; idle && !idle->isOpen())
        co_await idle->wait();
    co_return co_await m_store->read(m_key);
}

QCoro::Task<void> PersistedValue::save(std::optional<QString> value) {
    auto self = shared_from_this();
    m_wanted = std::move(value);
    m_dirty = true;
    if (!m_idle || m_idle->isOpen()) {
        m_idle = std::make_shared<Latch>();
        // The drain receives self, so the object stays alive across its slow writes even if every
        // caller lets go of it.
        drain(self);
    }
    if (auto idle = m_idle; !idle->isOpen())
        co_await idle->wait();
}

QCoro::Task<void> PersistedValue::drain(std::shared_ptr<PersistedValue> self) {
    const auto idle = self->m_idle;
    while (self->m_dirty) {
        self->m_dirty = false;
        const auto value = self->m_wanted;
        if (value)
            co_await self->m_store->write(self->m_key, *value);
        else
            co_await self->m_store->remove(self->m_key);
    }
    idle->open();
}

} // namespace plumaris::supabase
