// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The meter as the command-line tool uses it: built as the program builds it, under the
// meter lock for the real one, and let go of at once when the user asks the tool to stop
// (Ctrl-C, SIGTERM): from then on every call to the meter fails and waits end early, so
// a running exchange or download winds down in moments instead of being killed halfway.
#include "device/MeterDevice.h"
#include "core/Clock.h"
#include "meter/DeviceAccess.h"
#include "meter/MeterSession.h"
#include "setup/MeterSetup.h"

#include <QString>
#include <memory>
#include <optional>

namespace qx::cli {

// SIGINT, SIGTERM and SIGHUP set a flag instead of ending the process.
void catchStopSignals();
bool stopRequested();
// For tests of the tool's own parts.
void requestStop();

// Fails every call but the close once a stop is requested.
class StoppableDevice final : public ForwardingDeviceAccess {
public:
    static constexpr int kStopped = 9;
    explicit StoppableDevice(DeviceAccess &inner) : ForwardingDeviceAccess(inner) {}
    int openDevice(std::uint16_t vendorId, std::uint16_t productId) override;
    int setTimeouts(int readMs, int writeMs) override;
    int writeCommand(int length, const std::uint8_t *bytes) override;
    int writeData(int length, const std::uint8_t *bytes) override;
    int completeWrite() override;
    int readReply(int length, std::uint8_t *buffer) override;
    int readSerialNumber(int index, char *buffer, int size) override;
};

// Waits in short slices and returns early once a stop is requested.
class StoppableClock final : public Clock {
public:
    explicit StoppableClock(Clock &inner) : m_inner(inner) {}
    qint64 tickMs() const override { return m_inner.tickMs(); }
    QDateTime now() const override { return m_inner.now(); }
    void pumpWait(int ms) override;
    void processEvents() override { m_inner.processEvents(); }
    void sleepBlocking(int ms) override { m_inner.sleepBlocking(ms); }
    std::unique_ptr<Timer> createTimer() override { return m_inner.createTimer(); }

private:
    Clock &m_inner;
};

// The setup window as the tool plays it: the interval comes from the command line.
class SetupAnswers final : public SetupView {
public:
    QString minutes, seconds;
    QString input(SetupInput which) const override
    {
        if (which == SetupInput::IntervalMinutes)
            return minutes;
        if (which == SetupInput::IntervalSeconds)
            return seconds;
        return QString();
    }
    void started(SetupOperation) override {}
    void finished(const SetupResult &) override {}
};

class Meter {
public:
    // The system clock, or with `virtualTime` (tests) the virtual one from 14 March 2026
    // 09:30, which runs only as far as the tool waits.
    Meter(bool simulate, bool trace, bool virtualTime, const MeterChoice &choice = {});
    ~Meter();

    // False with the reason when the simulated meter's fault script cannot be read.
    bool acquire(QString &error);
    // Asks for the identity until a QX736 answers, three times at most, half a second
    // apart; the first open takes the meter's lock. A meter that is there but cannot be
    // opened (not permitted, held by another program) fails at once with the reason, and
    // is sent nothing. With `liveState`, then reads the live status once.
    bool connect(bool liveState, QString &error);
    // The model digits of the last identity reply.
    QString modelDigits() const;

    MeterSession &session() { return *m_session; }
    // The simulated meter; null for the real one.
    SimulatedMeter *simulated() { return m_meter->simulated(); }
    Clock &clock() { return *m_clock; }
    DeviceAccess &device() { return *m_device; }
    // The meter's serial number as the USB string gives it; empty when it cannot be read.
    QString serialNumber();
    // The meter's information as `info` reads it (firmware, serial number, …); none when
    // the meter does not answer.
    std::optional<MeterInfoTexts> information();

private:
    std::unique_ptr<Clock> m_baseClock;
    std::unique_ptr<StoppableClock> m_clock;
    std::unique_ptr<MeterDevice> m_meter;
    std::unique_ptr<StoppableDevice> m_device;
    std::unique_ptr<MeterSession> m_session;
    MeterChoice m_choice;
};

} // namespace qx::cli
