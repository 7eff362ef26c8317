// SPDX-License-Identifier: GPL-3.0-or-later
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
//
// Faults of the meter itself are counted by command reports (the "command" calls):
//   "lose:60-"       the replies to the 60th command report on are never sent (reads time out)
//   "short:60-"      they arrive cut to half (the read takes what came, then times out)
//   "marks:60-"      they arrive spoiled, with the marks their reader checks wrong
//   "stall:60+5000"  from the 60th command report the meter stalls for 5000 ms
//   "unplug:60+2000" it is unplugged there and plugged back in 2000 ms later
//   "unplug:60"      it is unplugged there for good
#include <QString>
#include <cstdint>
#include <vector>

namespace qx {

class SimulatedMeter;

// Installs the script as the meter's fault hook; false (and nothing installed) when the
// script cannot be read, with the reason in `error`.
bool installFaultScript(SimulatedMeter &meter, const QString &script, QString *error = nullptr);

// Spoils the marks a reader checks in the meter's reply to `command`; a data block's
// bytes with them, so a block taken for data shows.
void spoilReplyMarks(char command, std::vector<std::uint8_t> &reply);

} // namespace qx
