// SPDX-License-Identifier: GPL-3.0-or-later
#include "MachineText.h"

#include "core/DayCount.h"
#include "MeterSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace qx {

namespace {

// Past these a chart value is no reading at all: the null value or the meter's limits.
constexpr float kOverRange = 2500.0f;
constexpr float kNoReading = -328.0f;

} // namespace

ReadingMark readingMark(float value, float nullValue)
{
    // The chart keeps one null value for both marks; the program's files write it "OL".
    if (!(value <= kOverRange) || value == nullValue)
        return ReadingMark::OverRange;
    if (value < kNoReading)
        return ReadingMark::NoReading;
    return ReadingMark::Value;
}

double oneDecimal(double value) { return std::round(value * 10.0) / 10.0; }

QString markText(ReadingMark mark)
{
    switch (mark) {
    case ReadingMark::OverRange: return QStringLiteral("OL");
    case ReadingMark::NoReading: return QStringLiteral("----");
    case ReadingMark::Value: break;
    }
    return QString();
}

QString isoTimeWithOffset(double dayCount, std::optional<int> utcOffset, bool milliseconds)
{
    const QDateTime local = fromDayCount(dayCount);
    if (!local.isValid())
        return QString();
    const int offset = utcOffset ? *utcOffset : local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return local.toString(milliseconds ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz") : QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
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

MachineRow liveRow(const LiveSample &sample)
{
    MachineRow row;
    row.time = sample.time;
    // A live sample's time keeps the offset it was taken in, so the order of the lines can
    // be told across a time change.
    row.utcOffset = sample.utcOffset;
    for (int ch = 0; ch < 4; ++ch) {
        const std::size_t c = std::size_t(ch);
        row.value[c] = sample.temperature[c];
        row.mark[c] = channelOverRange(sample.channelStatus, ch)   ? ReadingMark::OverRange
                      : channelNoReading(sample.channelStatus, ch) ? ReadingMark::NoReading
                                                                   : readingMark(row.value[c], std::numeric_limits<float>::quiet_NaN());
    }
    return row;
}

QString jsonString(const QString &text)
{
    // A one-element array gives the string with JSON's escapes; its brackets go.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString serialAsName(const QString &serial)
{
    QString out = serial;
    for (QChar &c : out)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return out.isEmpty() ? QStringLiteral("meter") : out;
}

} // namespace qx
