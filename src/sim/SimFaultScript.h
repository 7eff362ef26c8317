#pragma once
// Faults for a simulated meter that runs in another process, for tests that drive a
// program from outside (the command-line tool, say). A script names calls by kind and
// their numbers among the calls of that kind, from 1:
//   "read:50"        the 50th readReply fails
//   "read:50-51"     the 50th and the 51st fail
//   "read:50-"       every readReply from the 50th on fails
//   "open:1,read:3"  several, separated by commas
// Kinds: open, timeouts, command, data, complete, read, close, serial. A failing call
// returns SimulatedMeter::kFailed.
#include <QString>

namespace qx {

class SimulatedMeter;

// Installs the script as the meter's fault hook; false (and nothing installed) when the
// script cannot be read, with the reason in `error`.
bool installFaultScript(SimulatedMeter &meter, const QString &script, QString *error = nullptr);

} // namespace qx
