// SPDX-License-Identifier: GPL-3.0-or-later
#include "MeterSession.h"

#include "core/DayCount.h"

namespace qx {

MeterSession::MeterSession(DeviceAccess &device, Clock &clock, QObject *parent)
    : QObject(parent), m_device(device), m_clock(clock), m_mainTimer(clock.createTimer()),
      m_maxMinTimer(clock.createTimer()), m_recFullTimer(clock.createTimer())
{
    // Made here because both hold the timer created above, and the link also holds the gate.
    m_gate = std::make_unique<ExchangeGate>(clock, *m_mainTimer);
    m_link = std::make_unique<MeterLink>(device, clock, *m_gate);
    // Polling starts at the disconnected 500 ms; onConnected switches it to 200 ms.
    m_mainTimer->setInterval(kPollIntervalDisconnectedMs);
    m_maxMinTimer->setInterval(kFlashIntervalMs);
    m_recFullTimer->setInterval(kFlashIntervalMs);
    m_mainTimer->onTimeout([this] { tick(); });
    m_maxMinTimer->onTimeout([this] { emit maxMinFlashTick(); });
    m_recFullTimer->onTimeout([this] { emit recFullFlashTick(); });
}

MeterSession::~MeterSession() = default;

void MeterSession::tick()
{
    // Set for the whole tick, emitted signals included, so quiesce waits until their handlers
    // return.
    m_gate->setPollInProgress(true);
    const QDateTime stamp = m_clock.now();
    // Both times are taken before the exchange, so a sample carries the moment its poll began.
    const double sampleAt = sampleTime(); // the same moment on the samples' clock
    countSeconds(stamp);
    if (!m_connected) {
        if (m_link->queryIdentity() && m_link->identityIsOurModel())
            onConnected();
        else
            emit stillDisconnected();
    } else if (m_link->readLiveStatus()) {
        m_failures = 0;
        // A frame with wrong marks is dropped; the read still counted as a success.
        if (liveFrameMarksValid(m_link->reply().data()))
            onValidFrame(stamp, sampleAt);
    } else {
        onStatusFailure();
    }
    m_gate->setPollInProgress(false);
}

void MeterSession::countSeconds(const QDateTime &now)
{
    const int second = now.time().second();
    // Counts changes of the wall clock's second, not elapsed seconds: two ticks several seconds
    // apart add one.
    if (second != m_lastSecond) {
        ++m_secondsCounter;
        m_lastSecond = second;
    }
}

void MeterSession::onConnected()
{
    m_connected = true;
    m_mainTimer->setInterval(kPollIntervalConnectedMs);
    emit connectionChanged(true);
}

void MeterSession::onStatusFailure()
{
    // A successful read resets the count, so only consecutive failures disconnect: fail, fail,
    // succeed, fail leaves 1.
    if (++m_failures < kFailuresToDisconnect)
        return;
    m_recFullTimer->stop();
    m_connected = false;
    m_mainTimer->setInterval(kPollIntervalDisconnectedMs);
    m_failures = 0;
    emit connectionChanged(false);
}

void MeterSession::onValidFrame(const QDateTime &stamp, double sampleAt)
{
    m_live = decodeLiveFrame(m_link->reply().data());
    m_maxMinTimer->setActive(m_live.maxMinAvgFlash);
    m_recFullTimer->setActive(m_live.recordFull);
    emit liveStateUpdated();
    // With the default rate 2, the first valid frame after two second changes since the last
    // sample gives one.
    if (m_sampling && m_secondsCounter >= m_realTimeRate) {
        m_secondsCounter = 0;
        // While the samples' clock runs, its start's offset is used instead of this tick's.
        const int offset = m_sampleClock.started() ? m_sampleClock.utcOffset() : stamp.offsetFromUtc();
        emit liveSample(LiveSample{m_live.channelStatus, sampleAt, offset, m_live.temperature});
    }
}

double MeterSession::sampleTime() const
{
    // The wall clock is used when sampling never started or was switched off.
    return m_sampleClock.started() ? m_sampleClock.dayCount(m_clock) : toDayCount(m_clock.now());
}

} // namespace qx
