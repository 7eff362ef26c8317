// SPDX-License-Identifier: GPL-3.0-or-later
// A temperature profile for the simulated meter, and a stored alarm rule: both read from
// what a user or a settings file hands over. The first byte picks which. A profile that is
// taken has its points in time order and finite readings everywhere; a rule that is taken
// is stored back to the same rule.
#include "alarms/AlarmRules.h"
#include "sim/SimProfile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace qx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] & 1) {
        const std::optional<SimProfile> p = SimProfile::parse(text);
        if (!p)
            return 0;
        double last = -1;
        for (const SimProfile::Point &pt : p->points()) {
            if (pt.seconds < last)
                std::abort();
            last = pt.seconds;
        }
        for (double s : {0.0, last / 2, last, last + 1})
            for (const SimProfile::Channel &c : p->at(s))
                if (!std::isfinite(c.celsius))
                    std::abort();
        return 0;
    }
    const QString stored = QString::fromUtf8(text);
    if (const std::optional<AlarmRule> r = loadAlarmRule(stored)) {
        if (loadAlarmRule(storeAlarmRule(*r)) != r)
            std::abort();
    }
    if (const std::optional<AlarmRule> r = parseAlarmRule(stored))
        if (r->channel < 0 || r->channel > 3)
            std::abort();
    return 0;
}
