// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which meter on USB a program talks to, and why it could not have it: both programs take
// `--device SERIAL|PATH` and say the same things about a meter they cannot open.
#include <QString>
#include <string>

namespace qx {

struct MeterChoice {
    std::string serial; // the USB serial number wanted; empty: any
    std::string path;   // the device node wanted ("/dev/hidraw3"); empty: found by the ids

    // A value starting with '/' is a device node, anything else a serial number.
    static MeterChoice fromArgument(const QString &value);
    bool any() const { return serial.empty() && path.empty(); }
};

// Why the last open of the meter failed.
struct OpenProblem {
    enum Kind {
        None,         // it opened, or was not tried yet
        Absent,       // no meter of ours at all (or not the one chosen)
        NotPermitted, // the node is there, the system refuses this user
        Busy,         // another program holds the meter's lock
        Failed,       // the node is there but cannot be used (not a HID device, I/O error …)
    };
    Kind kind = None;
    std::string path;     // the device node tried
    int systemError = 0;  // errno
    long long holderPid = 0; // Busy: the process holding the lock; 0 when not known
    int code = 0;         // the program's result code of the open
};

// The system's own text for an errno, starting lower-case as it follows a colon.
QString systemErrorText(int error);

// What a user reads about a refused open, in the command-line tool's English: the node, the
// system's reason and what to do about it, with the program's code. Empty for None and Absent.
QString describeOpenProblem(const OpenProblem &problem);

// What the programs know about the meter they use.
class MeterAccessReport {
public:
    virtual ~MeterAccessReport() = default;
    // Why the last open failed; kind None once the meter opened.
    virtual OpenProblem openProblem() const = 0;
    // The meter in use: its node and serial number; simulated is true for the built-in one.
    struct InUse {
        bool simulated = false;
        QString path;
        QString serial;
    };
    virtual InUse meterInUse() const = 0;
};

} // namespace qx
