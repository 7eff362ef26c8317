// SPDX-License-Identifier: GPL-3.0-or-later
#include "MeterDevice.h"

#include "HidDeviceAccess.h"
#include "TracingDeviceAccess.h"
#include "sim/SimFaultScript.h"
#include "sim/SimUnplugSwitch.h"
#include "sim/SimulatedMeter.h"

namespace qx {

MeterDevice::MeterDevice(Clock &clock, bool simulate, bool trace, std::FILE *traceOut, MeterChoice choice)
{
    // Exactly one of the simulated or USB layers is built. m_device points at whichever is
    // outermost, the tracer when there is one.
    if (simulate) {
        m_simulated = std::make_unique<SimulatedMeter>(clock);
        m_unplugSwitch = std::make_unique<SimUnplugSwitch>(*m_simulated);
        const QString faults = qEnvironmentVariable("QX_SIM_FAULTS");
        // When the variable is set, installFaultScript may leave a reason in m_faultScriptError,
        // which faultScriptError() returns.
        if (!faults.isEmpty())
            installFaultScript(*m_simulated, faults, &m_faultScriptError);
        m_device = m_simulated.get();
    } else {
        m_transport = std::make_unique<HidapiTransport>();
        m_hid = std::make_unique<HidDeviceAccess>(*m_transport, std::move(choice));
        m_device = m_hid.get();
    }
    if (trace) {
        // The tracer wraps the chosen meter by reference, so it must not outlive it.
        m_traced = std::make_unique<TracingDeviceAccess>(*m_device, traceOut ? traceOut : stderr, &clock);
        m_device = m_traced.get();
    }
}

// The meter goes before the transport that holds its node and lock.
MeterDevice::~MeterDevice()
{
    // The tracer goes first because it refers to the USB access. The explicit order keeps this
    // independent of how the members are declared.
    m_traced.reset();
    m_hid.reset();
    m_transport.reset();
}

// The simulated meter has no open to fail, so it reports kind None.
OpenProblem MeterDevice::openProblem() const { return m_hid ? m_hid->openProblem() : OpenProblem{}; }

MeterAccessReport::InUse MeterDevice::meterInUse() const
{
    InUse in;
    // For the simulated meter, path and serial stay empty.
    in.simulated = m_simulated != nullptr;
    if (m_hid) {
        in.path = QString::fromStdString(m_hid->path());
        in.serial = QString::fromStdWString(m_hid->serial());
    }
    return in;
}

} // namespace qx
