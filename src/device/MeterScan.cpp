// SPDX-License-Identifier: GPL-3.0-or-later
#include "MeterScan.h"

#include "HidDeviceAccess.h"
#include "meter/DeviceAccess.h"

namespace qx {

std::vector<ScannedMeter> scanMeters(HidTransport &transport,
                                     const std::function<QString(DeviceAccess &)> &readFirmware)
{
    std::vector<ScannedMeter> meters;
    // Each port is opened through its own HidDeviceAccess pinned to that port's node, so the scan
    // never picks a different meter.
    for (const HidPort &port : transport.enumerate(kMeterVendorId, kMeterProductId)) {
        ScannedMeter m;
        m.path = QString::fromStdString(port.path);
        m.serial = QString::fromStdWString(port.serial);
        MeterChoice choice;
        choice.path = port.path;
        HidDeviceAccess access(transport, choice);
        if (access.openDevice(kMeterVendorId, kMeterProductId) == HidDeviceAccess::Ok) {
            // When enumeration gave no serial, the one read from the opened meter is used.
            if (m.serial.isEmpty())
                m.serial = QString::fromStdWString(access.serial());
            if (readFirmware)
                m.firmware = readFirmware(access);
            access.closeDevice();
        } else {
            // A meter that fails to open keeps an empty firmware and records the reason.
            m.problem = access.openProblem();
        }
        // closeDevice leaves the node's lock held, and only release drops it.
        transport.release(); // the next program may have it at once
        meters.push_back(m);
    }
    return meters;
}

} // namespace qx
