#pragma once
// The commands of qx736-cli, each a thin front on the logic the program's windows use.
#include "CliOptions.h"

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

} // namespace qx::cli
