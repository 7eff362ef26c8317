// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryImage.h"

#include "meter/Bcd.h"
#include "core/DayCount.h"
#include "meter/LiveFrame.h"
#include "meter/Tenths.h"

#include <algorithm>

namespace qx {

using namespace image;

namespace {

int read16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] << 8 | b[at + 1]; }

// Day count of a calendar date and time, free of daylight-saving gaps: the fields are
// taken as they stand.
double dayCountOf(const QDate &date, const QTime &time) { return toDayCount(QDateTime(date, time, Qt::UTC)); }

double startTimeOf(std::span<const std::uint8_t> header, const QDateTime &now)
{
    const QDate today = now.date();
    const QTime clockTime = now.time();
    // A byte that is not BCD takes the clock's field, the hour like the others.
    const auto field = [&](int offset, int fallback) {
        int value = 0;
        return fromBcd(header[std::size_t(offset)], value) ? value : fallback;
    };
    int year = field(kSetYear, -1);
    year = year < 0 ? today.year() : 2000 + year;
    const QDate date(year, field(kSetMonth, today.month()), field(kSetDay, today.day()));
    const QTime time(field(kSetHour, clockTime.hour()), field(kSetMinute, clockTime.minute()),
                     field(kSetSecond, clockTime.second()));
    if (!date.isValid() || !time.isValid())
        return toDayCount(now);
    return dayCountOf(date, time);
}

} // namespace

int parseMemoryImage(std::span<const std::uint8_t> b, const QDateTime &now, ParsedDataSets &out)
{
    const std::size_t size = b.size();
    if (size < std::size_t(kSetCount + 2))
        return kParseNoDataSets;
    const int announced = read16(b, kSetCount);
    if (announced == 0)
        return kParseNoDataSets;
    if (announced > kMaxDataSets)
        return kParseTooManySets;

    ParsedDataSets parsed;
    // Never more sets than whole headers fit in the image, whatever the count says.
    const std::size_t room = size > std::size_t(kFirstSet) ? (size - kFirstSet) / kSetHeaderSize + 1 : 0;
    parsed.sets.reserve(std::min<std::size_t>(std::size_t(announced), room));

    std::size_t totalRecords = 0;
    std::size_t position = kFirstSet;
    for (int i = 0; i < announced; ++i) {
        if (position + kSetHeaderSize > size)
            break; // the header is not all there: this set and the ones after it are not
        const auto header = b.subspan(position, kSetHeaderSize);
        DataSet set;
        set.headerPosition = int(position);
        set.announcedRecordCount = read16(header, kSetRecordCount);
        const std::size_t present = (size - position - kSetHeaderSize) / kRecordSize;
        set.recordCount = int(std::min<std::size_t>(std::size_t(set.announcedRecordCount), present));
        set.endPosition = set.headerPosition + kRecordSize * set.recordCount + kSetOverhead - 1;
        set.thermocoupleType = header[kSetFlags] & kTypeMask;
        set.unitFlag = (header[kSetFlags] & kUnitFlag) != 0;
        for (int ch = 0; ch < kChannels; ++ch)
            set.channelOffsets[std::size_t(ch)] = std::int8_t(header[std::size_t(kSetOffsets + ch)]);
        set.startTime = startTimeOf(header, now);
        set.intervalSeconds = header[kSetIntervalMinutes] * 60 + header[kSetIntervalSeconds];
        totalRecords += std::size_t(set.recordCount);
        parsed.sets.push_back(set);
        // The announced extent, so that a cut set is the last one.
        position += std::size_t(kRecordSize) * std::size_t(set.announcedRecordCount) + kSetOverhead;
    }
    if (parsed.sets.empty())
        return kParseNoDataSets;

    // totalRecords counts records that are in the image, so this is bounded by its size.
    parsed.values.reserve(totalRecords * kChannels);
    parsed.times.reserve(totalRecords * kChannels);
    for (const DataSet &set : parsed.sets) {
        const double step = double(set.intervalSeconds) / kSecondsPerDay;
        const std::uint8_t *p = b.data() + set.headerPosition + kSetRecords;
        for (int r = 0; r < set.recordCount; ++r) {
            const double time = set.startTime + r * step;
            for (int ch = 0; ch < kChannels; ++ch, p += kSampleSize) {
                float value = degreesFromTenthsAt(p);
                if (set.unitFlag)
                    value = fahrenheitToCelsius(value);
                parsed.values.push_back(value);
                parsed.times.push_back(time);
            }
        }
    }
    out = std::move(parsed);
    return kParseOk;
}

int parseMemoryImage(const MemoryImage &bytes, const QDateTime &now, ParsedDataSets &out)
{
    return parseMemoryImage(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())),
        now, out);
}

} // namespace qx
