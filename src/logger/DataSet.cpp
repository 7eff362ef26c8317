// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataSet.h"

#include "CollectionFile.h"
#include "MemoryImage.h"
#include "core/Clock.h"
#include "core/DayCount.h"

namespace qx {

using image::kChannels;

// --- DataSet ------------------------------------------------------------------------

double DataSet::endTime() const { return startTime + recordCount * (double(intervalSeconds) / kSecondsPerDay); }

// Returns 0 for a channel outside 0 to 3. A flagged set's raw tenths of °F become °C through ×
// 1/10 × 5/9, which is × 5/90: a raw 18 gives 1.0 for a flagged set and 1.8 for a °C set.
double DataSet::offsetDegrees(int channel) const
{
    if (channel < 0 || channel >= kChannels)
        return 0.0;
    const int raw = channelOffsets[std::size_t(channel)];
    return unitFlag ? raw * 5 * (1.0 / 90) : raw * 0.1;
}

QString DataSet::intervalText() const
{
    // Pads only values under 10, so the minutes may run past two digits; 59 s gives "00:59".
    const auto twoDigits = [](int v) { return v < 10 ? QStringLiteral("0") + QString::number(v) : QString::number(v); };
    return twoDigits(intervalSeconds / 60) + QLatin1Char(':') + twoDigits(intervalSeconds % 60);
}

QString DataSet::thermocoupleLetter() const
{
    switch (thermocoupleType) {
    case 1: return QStringLiteral("J");
    case 2: return QStringLiteral("E");
    case 3: return QStringLiteral("T");
    default: return QStringLiteral("K");
    }
}

// --- DataSetStore ---------------------------------------------------------------------

int DataSetStore::parseMemoryImage(const Clock &clock) { return parse(m_memoryImage, clock.now()); }

int DataSetStore::parse(const MemoryImage &image, const QDateTime &now)
{
    ParsedDataSets parsed;
    const int code = qx::parseMemoryImage(image, now, parsed);
    // Only a successful parse touches the store; any other code leaves the sets, the samples and
    // the collection bytes as they were.
    if (code == kParseOk) {
        replace(std::move(parsed));
        // Runs after replace, because collectionBytes reads the new m_sets.
        m_collection = collectionBytes(image, m_sets);
    }
    return code;
}

// m_firstSample holds running totals of 4 entries per record. Sets of 3 and 5 records start at 0
// and 12, and the second set spans 20 entries.
void DataSetStore::replace(ParsedDataSets &&parsed)
{
    m_sets = std::move(parsed.sets);
    m_values = std::move(parsed.values);
    m_times = std::move(parsed.times);
    m_firstSample.clear();
    m_firstSample.reserve(m_sets.size());
    int first = 0;
    for (const DataSet &set : m_sets) {
        m_firstSample.push_back(first);
        first += kChannels * set.recordCount;
    }
}

void DataSetStore::clear()
{
    // Also empties the downloaded image, unlike a parse.
    m_memoryImage.clear();
    m_collection.clear();
    m_sets.clear();
    m_values.clear();
    m_times.clear();
    m_firstSample.clear();
}

const DataSet *DataSetStore::dataSet(int n) const
{
    return n >= 0 && n < count() ? &m_sets[std::size_t(n)] : nullptr;
}

SampleRange DataSetStore::sampleRange(int n) const
{
    // A missing set gives {0, 0}, so values and times return empty spans for it.
    if (n < 0 || n >= count())
        return {};
    return {m_firstSample[std::size_t(n)], kChannels * m_sets[std::size_t(n)].recordCount};
}

std::span<const float> DataSetStore::values(int n) const
{
    const SampleRange r = sampleRange(n);
    return std::span<const float>(m_values).subspan(std::size_t(r.first), std::size_t(r.count));
}

std::span<const double> DataSetStore::times(int n) const
{
    const SampleRange r = sampleRange(n);
    return std::span<const double>(m_times).subspan(std::size_t(r.first), std::size_t(r.count));
}

} // namespace qx
