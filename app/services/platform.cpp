/*
 * Holds the process-wide platform state in one function-local static: the messenger from
 * install(), a preference client built on first use, and a clock and a random source that can be
 * replaced. The Platform methods read and swap these fields. preferences() needs install() first,
 * because it builds its client from messenger(). Both install() and reset() drop the client, so
 * the next preferences() call builds a new one.
 */
#include "platform.h"

#include "plugins/preference_store/preference_store_client.h"

#include <QRandomGenerator>
#include <QUuid>

#include <stdexcept>

namespace {
struct PlatformState {
    plumaris::engine::BinaryMessenger* messenger = nullptr;
    std::unique_ptr<plumaris::plugins::PreferenceStoreClient> preferences;
    std::shared_ptr<Clock> clock = std::make_shared<Clock>();
    std::shared_ptr<RandomSource> random = std::make_shared<RandomSource>();
};

PlatformState& state() {
    static PlatformState s;
    return s;
}
} // namespace

// A bound of zero returns 0 here instead of being passed on to the generator.
quint32 RandomSource::bounded(quint32 bound) { return bound == 0 ? 0 : QRandomGenerator::global()->bounded(bound); }

double RandomSource::uniform() { return QRandomGenerator::global()->generateDouble(); }

QString RandomSource::uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

void Platform::install(plumaris::engine::BinaryMessenger* messenger) {
    state().messenger = messenger;
    state().preferences.reset();
}

void Platform::reset() { state().preferences.reset(); }

plumaris::engine::BinaryMessenger* Platform::messenger() {
    // Throws until install() has stored a non-null messenger.
    if (!state().messenger)
        throw std::logic_error("Platform::install was not called");
    return state().messenger;
}

plumaris::plugins::PreferenceStoreClient& Platform::preferences() {
    if (!state().preferences)
        state().preferences = std::make_unique<plumaris::plugins::PreferenceStoreClient>(messenger());
    return *state().preferences;
}

Clock& Platform::clock() { return *state().clock; }

// A null pointer restores a default Clock that reads the current time, which undoes a FixedClock.
void Platform::setClock(std::shared_ptr<Clock> clock) { state().clock = clock ? std::move(clock) : std::make_shared<Clock>(); }

RandomSource& Platform::random() { return *state().random; }

void Platform::setRandom(std::shared_ptr<RandomSource> random) {
    state().random = random ? std::move(random) : std::make_shared<RandomSource>();
}
