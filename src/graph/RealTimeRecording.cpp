// SPDX-License-Identifier: GPL-3.0-or-later
#include "RealTimeRecording.h"

#include "ChartSetup.h"
#include "GraphStatistics.h"
#include "core/Formats.h"

#include <cmath>

namespace qx {

QString sampleExtremeText(const LiveSample &sample, int channel)
{
    // Over-range is tested first, so it wins when a channel carries both flags.
    if (channelOverRange(sample.channelStatus, channel))
        return QStringLiteral("OL");
    if (channelNoReading(sample.channelStatus, channel))
        return QStringLiteral("----");
    return fixedText(sample.temperature[std::size_t(channel)], 1) + '@' + dateTimeText(sample.time);
}

QString recordingPeriodText(qint64 count, int intervalSeconds, bool padded)
{
    const qint64 period = count * qint64(intervalSeconds);
    // For example, 125 samples at 30 s give 3750 s: h 1, m 2, s 30, so "1:02:30" padded or
    // "1:2:30" not; hours are never padded.
    const qint64 h = period / 3600, m = period / 60 % 60, s = period % 60;
    const auto part = [padded](qint64 v) { return padded ? QString::number(v).rightJustified(2, '0') : QString::number(v); };
    return QString::number(h) + ':' + part(m) + ':' + part(s);
}

std::optional<int> parseSampleCount(const QString &text)
{
    const QString t = text.trimmed();
    // Nine digits at most keep toInt within int, since 999999999 is below 2147483647; signs, inner
    // spaces and other characters fail the digit loop, and "0" passes.
    if (t.isEmpty() || t.size() > 9)
        return std::nullopt;
    for (QChar c : t)
        if (c < '0' || c > '9')
            return std::nullopt;
    return t.toInt();
}

void RealTimeRecording::start(ChartModel &chart, int count, double now)
{
    chart.setPointCount(count);
    resetChartPoints(chart);
    m_recorded = 0;
    // Sentinels that any reading between -9999 and 9999 beats, so the first sample reports each
    // such channel's maximum and minimum.
    m_max.fill(-9999.0f);
    m_min.fill(9999.0f);
    m_startTime = now;
    chart.setMinX(now);
    // X is in days: 100 s is 100 * kSecondDays.
    chart.setMaxX(now + kInitialSpanSeconds * kSecondDays);
    m_running = true;
}

RealTimeRecording::Appended RealTimeRecording::append(ChartModel &chart, const LiveSample &sample)
{
    Appended out;
    // The axis grows only when a sample falls past its end, and then by m_extensionStep beyond
    // that sample.
    if (chart.getMaxX() < sample.time)
        chart.setMaxX(sample.time + m_extensionStep);
    for (int s = 0; s < 4; ++s) {
        chart.setX(s, m_recorded, sample.time);
        // A flagged channel gets the chart's null Y, so its curve has a gap there instead of a
        // line.
        chart.setY(s, m_recorded,
                   channelFlagged(sample.channelStatus, s) ? chart.nullY() : sample.temperature[std::size_t(s)]);
    }
    // The reading as delivered decides, also for a flagged channel.
    for (std::size_t c = 0; c < 4; ++c) {
        const float t = sample.temperature[c];
        if (t > m_max[c]) {
            m_max[c] = t;
            out.maxText[c] = sampleExtremeText(sample, int(c));
        }
        if (t < m_min[c]) {
            m_min[c] = t;
            out.minText[c] = sampleExtremeText(sample, int(c));
        }
    }
    ++m_recorded;
    // True once the last planned point is filled; the caller stops then.
    out.planReached = m_recorded >= chart.pointCount();
    return out;
}

std::array<QString, 4> RealTimeRecording::finish(ChartModel &chart, double now)
{
    if (m_recorded < chart.pointCount()) {
        // The cut keeps the last sample of T4 where it was.
        const int last = m_recorded - 1;
        // With no samples last is -1, and no point is read or restored.
        const double x = last >= 0 ? chart.getX(3, last) : 0;
        const float y = last >= 0 ? chart.getY(3, last) : chart.nullY();
        chart.setPointCount(m_recorded);
        if (last >= 0) {
            chart.setX(3, last, x);
            chart.setY(3, last, y);
        }
    }
    chart.setMaxX(now);
    std::array<QString, 4> averages;
    const int n = std::min(m_recorded, chart.pointCount());
    for (int s = 0; s < 4; ++s) {
        double sum = 0;
        int counted = 0;
        for (int p = 0; p < n; ++p) {
            const float y = chart.getY(s, p);
            if (countsForAverage(y)) {
                sum += y;
                ++counted;
            }
        }
        // No counted point gives NaN, shown as "****", as is any non-finite average.
        const double average = counted ? sum / counted : NAN;
        averages[std::size_t(s)] = std::isfinite(average) ? fixedText(average, 3) : QStringLiteral("****");
    }
    return averages;
}

void RealTimeRecording::clear(ChartModel &chart)
{
    // The running maximum and minimum and the unsaved flag are kept as they are.
    resetChartPoints(chart);
    m_recorded = 0;
}

} // namespace qx
