// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything the program needs to talk to the meter, in one headless object: the device,
// the clock, the three timers, the exchange gate, the main window's exchanges and the
// connection supervision run by each poll tick.
#include "core/Clock.h"
#include "DeviceAccess.h"
#include "ExchangeGate.h"
#include "LiveFrame.h"
#include "MeterLink.h"

#include <QObject>
#include <array>
#include <memory>

namespace qx {

inline constexpr int kPollIntervalDisconnectedMs = 500;
inline constexpr int kPollIntervalConnectedMs = 200;
inline constexpr int kFlashIntervalMs = 500;
inline constexpr int kFailuresToDisconnect = 3;

// One sample every interval, to the nearest poll, on a schedule that does not drift; after a
// gap longer than the interval (the meter away) it starts again from the next poll.
class SampleSchedule {
public:
    explicit SampleSchedule(qint64 intervalMs = 0) : m_intervalMs(intervalMs) {}
    void setInterval(qint64 ms) { m_intervalMs = ms; }
    void restart() { m_due = -1; }
    // Whether the poll at `nowMs` (on the session's clock) takes a sample.
    bool take(qint64 nowMs)
    {
        if (m_due >= 0 && nowMs < m_due - kPollIntervalConnectedMs / 2)
            return false;
        m_due = (m_due < 0 || nowMs - m_due > m_intervalMs) ? nowMs + m_intervalMs : m_due + m_intervalMs;
        return true;
    }

private:
    qint64 m_intervalMs;
    qint64 m_due = -1;
};

// One sample handed to the real-time recording.
struct LiveSample {
    std::uint8_t channelStatus = 0;
    double time = 0; // day count
    int utcOffset = 0; // seconds east of UTC of `time`
    std::array<float, 4> temperature{};
};

class MeterSession : public QObject {
    Q_OBJECT
public:
    MeterSession(DeviceAccess &device, Clock &clock, QObject *parent = nullptr);
    ~MeterSession() override;

    DeviceAccess &device() { return m_device; }
    Clock &clock() { return m_clock; }
    ExchangeGate &gate() { return *m_gate; }
    MeterLink &link() { return *m_link; }
    Timer &mainTimer() { return *m_mainTimer; }
    Timer &maxMinTimer() { return *m_maxMinTimer; }
    Timer &recFullTimer() { return *m_recFullTimer; }

    // One poll tick: identity while not connected, live status while connected.
    void tick();

    bool connected() const { return m_connected; }
    int failureCount() const { return m_failures; }
    void resetFailureCount() { m_failures = 0; }
    int secondsCounter() const { return m_secondsCounter; }
    const LiveState &liveState() const { return m_live; }

    int realTimeRate() const { return m_realTimeRate; }
    void setRealTimeRate(int seconds) { m_realTimeRate = seconds; }

    // While a real-time recording runs, every RealTimeRate seconds a valid frame gives a
    // liveSample.
    // Sampling on starts the samples' clock unless startSampleClock() did; off stops it.
    void setSampling(bool on)
    {
        if (on && !m_sampleClock.started())
            m_sampleClock.start(m_clock);
        if (!on)
            m_sampleClock = SampleClock();
        m_sampling = on;
    }
    // Starts the samples' clock now, for a recording whose start is read before sampling.
    void startSampleClock() { m_sampleClock.start(m_clock); }
    // The samples' time now: that of the last start of sampling plus the monotonic time
    // since (the wall clock before any start).
    double sampleTime() const;
    // Seconds east of UTC of sampleTime(): the start's while the samples' clock runs.
    int sampleUtcOffset() const { return m_sampleClock.started() ? m_sampleClock.utcOffset() : m_clock.now().offsetFromUtc(); }
    bool sampling() const { return m_sampling; }

signals:
    void connectionChanged(bool connected);
    // A poll while not connected found no meter of ours answering.
    void stillDisconnected();
    void liveStateUpdated();
    void maxMinFlashTick();
    void recFullFlashTick();
    void liveSample(const LiveSample &sample);

private:
    void countSeconds(const QDateTime &now);
    void onConnected();
    void onStatusFailure();
    void onValidFrame(const QDateTime &stamp, double sampleAt);

    DeviceAccess &m_device;
    Clock &m_clock;
    std::unique_ptr<Timer> m_mainTimer;
    std::unique_ptr<Timer> m_maxMinTimer;
    std::unique_ptr<Timer> m_recFullTimer;
    std::unique_ptr<ExchangeGate> m_gate;
    std::unique_ptr<MeterLink> m_link;

    bool m_connected = false;
    bool m_sampling = false;
    SampleClock m_sampleClock;
    int m_failures = 0;
    int m_secondsCounter = 0;
    int m_lastSecond = 0;
    int m_realTimeRate = 2;
    LiveState m_live;
};

} // namespace qx
