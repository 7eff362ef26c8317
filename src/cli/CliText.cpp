#include "CliText.h"

#include "chart/ChartModel.h"
#include "graph/RealTimeRecording.h"
#include "logger/MemoryImage.h"
#include "core/DayCount.h"
#include "meter/MeterSession.h"

#include <cmath>

namespace qx::cli {

namespace {

constexpr float kOverRange = 2500.0f;
constexpr float kNoReading = -328.0f;
constexpr int kChannels = 4;

QString joined(const QString &first, const std::array<QString, kChannels> &fields, QChar sep)
{
    QString line = first;
    for (const QString &f : fields) {
        line += sep;
        line += f;
    }
    return line;
}

} // namespace

QChar separator(TextFormat format) { return format == TextFormat::Tsv ? QChar('\t') : QChar(','); }

QString isoTime(double dayCount) { return fromDayCount(dayCount).toString(Qt::ISODate); }

QString celsiusField(float value)
{
    if (!(value <= kOverRange))
        return QStringLiteral("OL");
    if (value < kNoReading)
        return QString();
    QString text = QString::number(double(value), 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString headerLine(TextFormat format)
{
    return joined(QStringLiteral("time"), {"T1", "T2", "T3", "T4"}, separator(format));
}

QString sampleLine(const LiveSample &sample, TextFormat format)
{
    std::array<QString, kChannels> fields;
    for (int ch = 0; ch < kChannels; ++ch) {
        if (channelOverRange(sample.channelStatus, ch))
            fields[std::size_t(ch)] = QStringLiteral("OL");
        else if (!channelNoReading(sample.channelStatus, ch))
            fields[std::size_t(ch)] = celsiusField(sample.temperature[std::size_t(ch)]);
    }
    // With its offset from UTC, so the order of the lines can be told across a time change.
    const DayCountParts at = splitDayCount(sample.time);
    const QString time = QDateTime(at.date, at.time, Qt::OffsetFromUTC, sample.utcOffset).toString(Qt::ISODate);
    return joined(time, fields, separator(format));
}

TextLines dataSetLines(const DataSetStore &store, int n, TextFormat format)
{
    const std::span<const float> values = store.values(n);
    const std::span<const double> times = store.times(n);
    const int records = int(values.size() / kChannels);
    return {records + 1, [=](int i) {
                if (i == 0)
                    return headerLine(format);
                const std::size_t at = std::size_t(i - 1) * kChannels;
                std::array<QString, kChannels> fields;
                for (std::size_t ch = 0; ch < kChannels; ++ch)
                    fields[ch] = celsiusField(values[at + ch]);
                return joined(isoTime(times[at]), fields, separator(format));
            }};
}

TextLines chartLines(const ChartModel &chart, TextFormat format)
{
    int points = 0;
    while (points < chart.pointCount() && chart.getX(0, points) != 0)
        ++points;
    return {points + 1, [&chart, format](int i) {
                if (i == 0)
                    return headerLine(format);
                const int p = i - 1;
                std::array<QString, kChannels> fields;
                for (int s = 0; s < kChannels && s < chart.seriesCount(); ++s) {
                    const float y = chart.getY(s, p);
                    if (y != chart.nullY())
                        fields[std::size_t(s)] = celsiusField(y);
                }
                return joined(isoTime(chart.getX(0, p)), fields, separator(format));
            }};
}

} // namespace qx::cli
