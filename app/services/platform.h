#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <memory>

namespace plumaris::engine {
class BinaryMessenger;
}
namespace plumaris::plugins {
class PreferenceStoreClient;
}

// "Now" as the app sees it; tests pin it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
    QDate today() const { return now().date(); }
};

class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime now) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }
    void set(QDateTime now) { m_now = std::move(now); }

private:
    QDateTime m_now;
};

// Draws and identifiers; tests make them repeatable.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform in [0, bound).
    virtual quint32 bounded(quint32 bound);
    virtual double uniform(); // [0, 1)
    // A random UUID version 4, lower case, without braces.
    virtual QString uuid();
};

// The library's way to the platform: its end of the plug-in channels and
// the services made over it. Installed once by the entry point (or by a
// test fixture) before any store or service is used.
class Platform {
public:
    static void install(plumaris::engine::BinaryMessenger* messenger);
    // Drops the clients (and with them their cached copies); tests call
    // this between cases.
    static void reset();

    static plumaris::engine::BinaryMessenger* messenger();
    static plumaris::plugins::PreferenceStoreClient& preferences();

    static Clock& clock();
    static void setClock(std::shared_ptr<Clock> clock);
    static RandomSource& random();
    static void setRandom(std::shared_ptr<RandomSource> random);
};
