#include "MeterDevice.h"

#include "HidDeviceAccess.h"
#include "MeterLock.h"
#include "TracingDeviceAccess.h"
#include "sim/SimFaultScript.h"
#include "sim/SimUnplugSwitch.h"
#include "sim/SimulatedMeter.h"

namespace qx {

MeterDevice::MeterDevice(Clock &clock, bool simulate, bool trace, std::FILE *traceOut)
{
    if (simulate) {
        m_simulated = std::make_unique<SimulatedMeter>(clock);
        m_unplugSwitch = std::make_unique<SimUnplugSwitch>(*m_simulated);
        const QString faults = qEnvironmentVariable("QX_SIM_FAULTS");
        if (!faults.isEmpty())
            installFaultScript(*m_simulated, faults, &m_faultScriptError);
        m_device = m_simulated.get();
    } else {
        m_transport = std::make_unique<HidapiTransport>();
        m_hid = std::make_unique<HidDeviceAccess>(*m_transport);
        m_lock = std::make_unique<MeterLock>();
        m_locked = std::make_unique<LockedDeviceAccess>(*m_hid, *m_lock);
        m_device = m_locked.get();
    }
    if (trace) {
        m_traced = std::make_unique<TracingDeviceAccess>(*m_device, traceOut ? traceOut : stderr, &clock);
        m_device = m_traced.get();
    }
}

// The meter goes before the lock that keeps it.
MeterDevice::~MeterDevice()
{
    m_traced.reset();
    m_locked.reset();
    m_hid.reset();
    m_transport.reset();
}

} // namespace qx
