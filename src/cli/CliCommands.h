// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands of qx736-cli, each a thin front on the logic the program's windows use.
#include "CliOptions.h"
#include "device/MeterScan.h"

#include <vector>

namespace qx::cli {

enum ExitCode : int {
    kExitOk = 0,
    kExitFailed = 1, // the meter or a file failed
    kExitUsage = 2,
    kExitAlarm = 3, // live --exit-on-alarm: an alarm fired
};

// Runs a parsed command line: help, usage errors and the commands. Messages go to
// standard error, results to standard output or the files named.
int run(const Options &options);

// What `scan` prints: a header line, then one line per meter, fields separated by tabs:
// node, serial number, firmware ("-" when not known) and access.
QString scanText(const std::vector<ScannedMeter> &meters);

} // namespace qx::cli
