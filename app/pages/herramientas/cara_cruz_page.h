#pragma once

#include "pages/herramientas/cara_cruz_logic.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppBar;
class CoinView;
class QLabel;
class QPushButton;
class QVariantAnimation;

// Where the coin's click goes: the audio plug-in, and the system's click
// sound when the plug-in cannot play it.
class CoinSoundOutput {
public:
    virtual ~CoinSoundOutput() = default;
    // Completes once the sound started; throws when it cannot.
    virtual QCoro::Task<void> play(QByteArray wav);
    // Stops a sound still playing; never throws.
    virtual QCoro::Task<void> stop();
    virtual void beep();
};

// Tosses a virtual coin for the class and counts heads and tails since the
// screen was opened or the counters were reset. Nothing is stored.
class CaraCruzPage : public QWidget {
    Q_OBJECT
public:
    explicit CaraCruzPage(QWidget* parent = nullptr);
    ~CaraCruzPage() override;

    bool isFlipping() const { return m_flipping; }
    // True for heads; none before the first toss and during a toss.
    std::optional<bool> result() const { return m_result; }
    const CaraCruzLogic::Tally& tally() const { return m_tally; }
    const QByteArray& coinSound() const { return m_coinSound; }
    CoinView* coin() const { return m_coin; }
    // The spin and the bounce, for tests to drive to their ends.
    QVariantAnimation* flipAnimation() const { return m_flip; }
    QVariantAnimation* bounceAnimation() const { return m_bounce; }

    void setSoundOutput(std::shared_ptr<CoinSoundOutput> output);

    void flip();
    void resetCounters();

private:
    static QCoro::Task<void> playSound(QPointer<CaraCruzPage> page, std::shared_ptr<CoinSoundOutput> output,
                                       QByteArray wav, int toss);
    static QCoro::Task<void> stopSound(std::shared_ptr<CoinSoundOutput> output);
    void flipDone();
    void finishToss(int toss);
    void refresh();
    QWidget* buildStats();

    bool m_flipping = false;
    std::optional<bool> m_result;
    bool m_pending = false;
    int m_toss = 0;
    bool m_soundStarted = false;
    CaraCruzLogic::Tally m_tally;
    QByteArray m_coinSound;
    std::shared_ptr<CoinSoundOutput> m_sound;

    AppBar* m_bar = nullptr;
    QPushButton* m_reiniciar = nullptr;
    QWidget* m_stats = nullptr;
    QLabel* m_headsCount = nullptr;
    QLabel* m_headsPercent = nullptr;
    QLabel* m_tailsCount = nullptr;
    QLabel* m_tailsPercent = nullptr;
    QLabel* m_total = nullptr;
    CoinView* m_coin = nullptr;
    QPushButton* m_lanzar = nullptr;
    QVariantAnimation* m_flip = nullptr;
    QVariantAnimation* m_bounce = nullptr;
};
