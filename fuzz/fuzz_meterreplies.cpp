// SPDX-License-Identifier: GPL-3.0-or-later
// The poll tick on any replies: identity and live status frames of any content, with reads
// that fail or succeed as the input says. The first reply is the identity; after three failed
// reads the tick asks for the identity again, so both readers see every kind of input. The tick must never read past a reply, and what
// it decodes must stay within the glyph table.
#include "ReplayedMeter.h"
#include "core/Clock.h"
#include "meter/MeterSession.h"

#include <cstdlib>

using namespace qx;
using qx::fuzz::ReplayedMeter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    VirtualClock clock;
    ReplayedMeter meter(data, size);
    MeterSession session(meter, clock);
    session.setSampling(true);
    for (int tick = 0; tick < 256 && !meter.exhausted(); ++tick) {
        session.tick();
        const LiveState &live = session.liveState();
        for (int g : live.largeDigit)
            if (g < 0 || g > 24)
                std::abort();
        for (int g : live.smallDigit)
            if (g < 0 || g > 24)
                std::abort();
        if (session.failureCount() >= kFailuresToDisconnect)
            std::abort();
    }
    return 0;
}
