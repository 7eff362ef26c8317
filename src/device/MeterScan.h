// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The meters present on USB, each tried as a program would open it: whether it can be
// opened, whether another program holds it, and, when it opens, what it tells of itself.
#include "MeterChoice.h"

#include <QString>
#include <functional>
#include <vector>

namespace qx {

class DeviceAccess;
class HidTransport;

struct ScannedMeter {
    QString path;     // the device node
    QString serial;   // the USB serial number; empty when the system does not tell
    QString firmware; // as the meter gives it; empty when it could not be read
    OpenProblem problem; // kind None: it opened
};

// Every meter with the meter's ids, in the system's order. Each is opened in turn under
// its lock, handed to `readFirmware` (which talks to it and returns its firmware version,
// or nothing) and let go of again. One that cannot be opened is listed with the reason and
// is sent nothing.
std::vector<ScannedMeter> scanMeters(HidTransport &transport,
                                     const std::function<QString(DeviceAccess &)> &readFirmware);

} // namespace qx
