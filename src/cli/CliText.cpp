// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliText.h"

#include "chart/ChartModel.h"
#include "graph/RealTimeRecording.h"
#include "logger/MemoryImage.h"
#include "core/DayCount.h"
#include "meter/MeterSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>
#include <limits>

namespace qx::cli {

namespace {

// Every record is four consecutive floats of a data set, and every text has one value column and
// one status column for each of these four channels.
constexpr int kChannels = 4;

// The first line of a text: the header, except for jsonl.
int headerLines(TextFormat format) { return format == TextFormat::Jsonl ? 0 : 1; }

} // namespace

// Only tsv gets a tab; csv and also jsonl get a comma, though jsonl lines never use it.
QChar separator(TextFormat format) { return format == TextFormat::Tsv ? QChar('\t') : QChar(','); }

// Qt::ISODate drops milliseconds and adds no offset, so the text names a local time to the second.
QString isoTime(double dayCount) { return fromDayCount(dayCount).toString(Qt::ISODate); }



// Value columns come first and status columns after, the same order machineLine writes them in.
QString headerLine(TextFormat format)
{
    if (format == TextFormat::Jsonl)
        return QString();
    const QChar sep = separator(format);
    QString line = QStringLiteral("time");
    for (int ch = 1; ch <= kChannels; ++ch)
        line += sep + QStringLiteral("T%1").arg(ch);
    for (int ch = 1; ch <= kChannels; ++ch)
        line += sep + QStringLiteral("T%1_status").arg(ch);
    return line;
}

// In jsonl an empty Celsius field or empty status becomes JSON null, while csv and tsv leave the
// field empty; the time always carries the row's own UTC offset.
QString machineLine(const MachineRow &row, TextFormat format)
{
    if (format == TextFormat::Jsonl) {
        // Each status text goes through jsonString, so it is quoted and escaped as a JSON string,
        // while values are written bare as numbers.
        QString line = QStringLiteral("{\"time\":") + jsonString(isoTimeWithOffset(row.time, row.utcOffset));
        for (std::size_t ch = 0; ch < kChannels; ++ch) {
            const QString v = celsiusField(row.value[ch], row.mark[ch]);
            line += QStringLiteral(",\"T%1\":%2").arg(ch + 1).arg(v.isEmpty() ? QStringLiteral("null") : v);
        }
        for (std::size_t ch = 0; ch < kChannels; ++ch) {
            const QString m = markText(row.mark[ch]);
            line += QStringLiteral(",\"T%1_status\":%2").arg(ch + 1).arg(m.isEmpty() ? QStringLiteral("null") : jsonString(m));
        }
        return line + QLatin1Char('}');
    }
    const QChar sep = separator(format);
    QString line = isoTimeWithOffset(row.time, row.utcOffset);
    for (std::size_t ch = 0; ch < kChannels; ++ch)
        line += sep + celsiusField(row.value[ch], row.mark[ch]);
    for (std::size_t ch = 0; ch < kChannels; ++ch)
        line += sep + markText(row.mark[ch]);
    return line;
}


// Lines are built only when asked for; the spans are views into the store, so the store must
// outlive the returned TextLines.
TextLines dataSetLines(const DataSetStore &store, int n, TextFormat format)
{
    const std::span<const float> values = store.values(n);
    const std::span<const double> times = store.times(n);
    // Integer division drops a trailing partial record. For example, 10 values give 2 records,
    // which is 3 lines in csv and 2 in jsonl.
    const int records = int(values.size() / kChannels);
    const int header = headerLines(format);
    return {records + header, [=](int i) {
                if (i < header)
                    return headerLine(format);
                // times is indexed by value position, so each record takes the time stored at its
                // first channel's index.
                const std::size_t at = std::size_t(i - header) * kChannels;
                MachineRow row;
                row.time = times[at];
                for (std::size_t ch = 0; ch < kChannels; ++ch) {
                    row.value[ch] = values[at + ch];
                    // A data set has no null value of its own: only the meter's marks.
                    row.mark[ch] = readingMark(row.value[ch], std::numeric_limits<float>::quiet_NaN());
                }
                return machineLine(row, format);
            }};
}

TextLines chartLines(const ChartModel &chart, TextFormat format)
{
    int points = 0;
    // Counting stops at the first zero X of series 0. For example, X = [d1, d2, 0, d4] gives 2
    // points even though d4 is nonzero.
    while (points < chart.pointCount() && chart.getX(0, points) != 0)
        ++points;
    const int header = headerLines(format);
    // The chart is captured by reference and read on each call, so it must outlive the lines and
    // should not change between calls.
    return {points + header, [&chart, format, header](int i) {
                if (i < header)
                    return headerLine(format);
                const int p = i - header;
                MachineRow row;
                row.time = chart.getX(0, p);
                for (int s = 0; s < kChannels; ++s) {
                    const std::size_t c = std::size_t(s);
                    if (s < chart.seriesCount()) {
                        row.value[c] = chart.getY(s, p);
                        row.mark[c] = readingMark(row.value[c], chart.nullY());
                    } else {
                        // A channel beyond the chart's series count keeps its default value and is
                        // always marked as having no reading.
                        row.mark[c] = ReadingMark::NoReading;
                    }
                }
                return machineLine(row, format);
            }};
}


} // namespace qx::cli
