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

constexpr int kChannels = 4;

QString markText(ReadingMark mark)
{
    switch (mark) {
    case ReadingMark::OverRange: return QStringLiteral("OL");
    case ReadingMark::NoReading: return QStringLiteral("----");
    case ReadingMark::Value: break;
    }
    return QString();
}

// The first line of a text: the header, except for jsonl.
int headerLines(TextFormat format) { return format == TextFormat::Jsonl ? 0 : 1; }

} // namespace

QChar separator(TextFormat format) { return format == TextFormat::Tsv ? QChar('\t') : QChar(','); }

QString isoTime(double dayCount) { return fromDayCount(dayCount).toString(Qt::ISODate); }

QString isoTimeWithOffset(double dayCount, std::optional<int> utcOffset)
{
    const QDateTime local = fromDayCount(dayCount);
    if (!local.isValid())
        return QString();
    const int offset = utcOffset ? *utcOffset : local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
           + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString celsiusField(float value, ReadingMark mark)
{
    if (mark != ReadingMark::Value)
        return QString();
    QString text = QString::number(oneDecimal(value), 'f', 1);
    if (text == QLatin1String("-0.0"))
        text = QStringLiteral("0.0");
    return text;
}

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

QString machineLine(const MachineRow &row, TextFormat format)
{
    if (format == TextFormat::Jsonl) {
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

MachineRow liveRow(const LiveSample &sample)
{
    MachineRow row;
    row.time = sample.time;
    // A live sample's time keeps the offset it was taken in, so the order of the lines can
    // be told across a time change.
    row.utcOffset = sample.utcOffset;
    for (int ch = 0; ch < kChannels; ++ch) {
        const std::size_t c = std::size_t(ch);
        row.value[c] = sample.temperature[c];
        row.mark[c] = channelOverRange(sample.channelStatus, ch)   ? ReadingMark::OverRange
                      : channelNoReading(sample.channelStatus, ch) ? ReadingMark::NoReading
                                                                   : readingMark(row.value[c], std::numeric_limits<float>::quiet_NaN());
    }
    return row;
}

TextLines dataSetLines(const DataSetStore &store, int n, TextFormat format)
{
    const std::span<const float> values = store.values(n);
    const std::span<const double> times = store.times(n);
    const int records = int(values.size() / kChannels);
    const int header = headerLines(format);
    return {records + header, [=](int i) {
                if (i < header)
                    return headerLine(format);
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
    while (points < chart.pointCount() && chart.getX(0, points) != 0)
        ++points;
    const int header = headerLines(format);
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
                        row.mark[c] = ReadingMark::NoReading;
                    }
                }
                return machineLine(row, format);
            }};
}

QString jsonString(const QString &text)
{
    // A one-element array gives the string with JSON's escapes; its brackets go.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace qx::cli
