// SPDX-License-Identifier: GPL-3.0-or-later
// The logger download on any replies: the opening block selection, the first pass with its
// repeats and the resumption, every block reply and every failing read from the input. The
// image never grows past what the opening announced, and only whole blocks are stored.
#include "ReplayedMeter.h"
#include "logger/Download.h"
#include "core/Clock.h"
#include "meter/MeterSession.h"

#include <cstdlib>

using namespace qx;
using qx::fuzz::ReplayedMeter;

namespace {

class Observer final : public Progress {
public:
    void begin(int targetLength) override { target = targetLength; }
    bool step(int received) override
    {
        if (target <= 0 || received > target || received % 32 != 0 || received <= last)
            std::abort();
        last = received;
        return true;
    }
    int target = 0;
    int last = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    VirtualClock clock;
    ReplayedMeter meter(data, size);
    MeterSession session(meter, clock);
    MemoryImage image;
    Observer observer;
    const int code = downloadMemory(session, image, &observer);
    if (observer.target == 0) {
        if (code == kDownloadOk)
            std::abort();
        return 0;
    }
    if (image.size() > observer.target || image.size() % 32 != 0 || image.size() < 32)
        std::abort();
    if (code == kDownloadOk && image.size() != observer.target)
        std::abort();
    return 0;
}
