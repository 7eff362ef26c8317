// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphStatistics.h"

#include "core/DayCount.h"
#include "core/Formats.h"

#include <algorithm>
#include <cmath>

namespace qx {

// Makes one pass over every point. The interval comes from series 0's first and last X. Only the
// first four series are counted.
GraphStatistics computeStatistics(const ChartModel &chart)
{
    GraphStatistics st;
    const int n = chart.pointCount();
    st.pointCount = n;
    st.first = chart.getX(0, 0);
    if (n >= 2) {
        const double last = chart.getX(0, n - 1);
        // Example: 101 points spanning 100 s gives 100/86400 days ÷ 100 × 86400 = 1 s. Adding 0.5
        // rounds it to 1; a non-finite value, 0 or 1e9 and above gives 0.
        const double seconds = (last - st.first) / (n - 1) * kSecondsPerDay + 0.5;
        st.intervalSeconds = std::isfinite(seconds) && seconds > 0 && seconds < 1e9 ? int(seconds) : 0;
    }
    const int series = std::min(chart.seriesCount(), 4);
    for (int p = 0; p < n; ++p) {
        for (int s = 0; s < series; ++s) {
            ChannelStatistics &c = st.channel[std::size_t(s)];
            const float y = chart.getY(s, p);
            // Values of 9000 or more are never extremes. The strict comparison keeps the earliest
            // time when the same extreme occurs again.
            if (y < 9000 && y > c.maximum) {
                c.maximum = y;
                c.maximumTime = chart.getX(s, p);
            }
            if (y < 9000 && y < c.minimum) {
                c.minimum = y;
                c.minimumTime = chart.getX(s, p);
            }
            if (countsForAverage(y)) {
                c.sum += y;
                ++c.count;
            }
        }
    }
    return st;
}

QString extremeText(float value, double time)
{
    // Values outside -400…3000 show as "OL" with no time.
    if (value > 3000 || value < -400)
        return QStringLiteral("OL");
    return fixedText(value, 1) + '@' + dateTimeText(time);
}

QString averageText(const ChannelStatistics &s, int decimals)
{
    if (s.count == 0)
        return QStringLiteral("****");
    const double avg = s.sum / s.count;
    // Guards the division result when the sum has become infinite or NaN.
    if (!std::isfinite(avg))
        return QStringLiteral("****");
    return fixedText(avg, decimals);
}

QString twoDigitItem(int value) { return QString::number(value).rightJustified(2, '0'); }

int takeAnnotationNumber(int &counter, const ChartModel &chart)
{
    // Example: counter 3 with a chart holding 10 annotations gives max(3, 9) + 1 = 10, which is
    // stored back into counter.
    counter = std::max(counter, chart.annotationCount() - 1) + 1;
    return counter;
}

} // namespace qx
