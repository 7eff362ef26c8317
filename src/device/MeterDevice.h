// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The meter a program talks to, as its command line chose it: the simulated one, or the
// one on USB (the first found, or the one named by serial number or device node), locked
// on its node while in use; with --trace every call goes through the trace. The program
// and the command-line tool build their meter here and nowhere else.
//
// For tests that drive a program from outside, the simulated meter takes a fault script
// from $QX_SIM_FAULTS (see sim/SimFaultScript.h), and SIGUSR1 unplugs and replugs it.
#include "MeterChoice.h"

#include <QString>
#include <cstdio>
#include <memory>

namespace qx {

class Clock;
class DeviceAccess;
class HidDeviceAccess;
class HidapiTransport;
class SimUnplugSwitch;
class SimulatedMeter;
class TracingDeviceAccess;

class MeterDevice final : public MeterAccessReport {
public:
    // `traceOut` null means stderr. The clock is not owned. `choice` picks the meter on USB.
    MeterDevice(Clock &clock, bool simulate, bool trace, std::FILE *traceOut = nullptr, MeterChoice choice = {});
    ~MeterDevice() override;
    MeterDevice(const MeterDevice &) = delete;
    MeterDevice &operator=(const MeterDevice &) = delete;

    // What the program talks to.
    DeviceAccess &device() { return *m_device; }
    // The simulated meter; null for the real one.
    SimulatedMeter *simulated() { return m_simulated.get(); }
    // Why $QX_SIM_FAULTS was not taken; empty when it was, or was not set.
    const QString &faultScriptError() const { return m_faultScriptError; }

    // MeterAccessReport
    OpenProblem openProblem() const override;
    InUse meterInUse() const override;

private:
    std::unique_ptr<SimulatedMeter> m_simulated;
    std::unique_ptr<SimUnplugSwitch> m_unplugSwitch;
    std::unique_ptr<HidapiTransport> m_transport;
    std::unique_ptr<HidDeviceAccess> m_hid;
    std::unique_ptr<TracingDeviceAccess> m_traced;
    DeviceAccess *m_device = nullptr;
    QString m_faultScriptError;
};

} // namespace qx
