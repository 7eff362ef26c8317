// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recordings found in the logger memory (data sets) and the program-wide store of the
// last successful parse, with every sample in °C.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qx {

class Clock;

// The logger memory: offset 0 is the first byte of the meter's memory. Multi-byte numbers
// have the high byte first. Its layout and parser: MemoryImage.h.
using MemoryImage = QByteArray;

// One recording.
struct DataSet {
    double startTime = 0;     // day count
    int intervalSeconds = 0;  // minutes × 60 + seconds
    int recordCount = 0;      // records in the image (the header's count, cut at the image's end)
    int announcedRecordCount = 0; // the header's count
    bool unitFlag = false;    // recorded in °F; the samples in the store are converted
    int thermocoupleType = 0; // 0 K, 1 J, 2 E, 3 T; any value 0 to 15 as stored
    std::array<std::int8_t, 4> channelOffsets{}; // raw tenths
    int headerPosition = 0;   // image offset of the set's first byte
    int endPosition = 0;      // headerPosition + 8·recordCount + 19: the last byte of its end mark

    // The image ended before the last of the announced records.
    bool truncated() const { return recordCount < announcedRecordCount; }
    // Start plus recordCount intervals.
    double endTime() const;
    // Channel offset in degrees: tenths for a °C set, tenths of a °F difference shown as °C
    // for a flagged one.
    double offsetDegrees(int channel) const;
    // "mm:ss" with at least two digits each: 90 s gives "01:30", 6000 s "100:00".
    QString intervalText() const;
    // "K", "J", "E" or "T"; an unknown type shows as "K".
    QString thermocoupleLetter() const;
};

// Where the samples of one set lie in sampleValues / sampleTimes.
struct SampleRange {
    int first = 0;
    int count = 0;
};

// What one parse produces.
struct ParsedDataSets {
    std::vector<DataSet> sets;
    std::vector<float> values;  // °C, set after set, record after record, T1..T4
    std::vector<double> times;  // one day count per value: its record's time
};

// Every recording of the last successful load. One per program; replaced only by a
// successful parse.
class DataSetStore {
public:
    // The image being downloaded; empty between loads.
    MemoryImage &memoryImage() { return m_memoryImage; }
    const MemoryImage &memoryImage() const { return m_memoryImage; }

    // Parses memoryImage(); on success replaces the sets and samples, on failure (2 or 6)
    // keeps them. Does not empty memoryImage().
    int parseMemoryImage(const Clock &clock);
    // The same for an image held elsewhere.
    int parse(const MemoryImage &image, const QDateTime &now);
    // The bytes of the image the sets came from, as a collection of them holds them: what
    // saving the shown sets writes, whatever any working copy on disk holds meanwhile.
    const QByteArray &collection() const { return m_collection; }

    int count() const { return int(m_sets.size()); }
    bool isEmpty() const { return m_sets.empty(); }
    // Set n, or null when there is none.
    const DataSet *dataSet(int n) const;
    const std::vector<DataSet> &dataSets() const { return m_sets; }
    const std::vector<float> &sampleValues() const { return m_values; }
    const std::vector<double> &sampleTimes() const { return m_times; }
    // Set n's entries: first = 4 × the records of the sets before it, count = 4 × its own.
    // Empty for a set that does not exist.
    SampleRange sampleRange(int n) const;
    std::span<const float> values(int n) const;
    std::span<const double> times(int n) const;

    void clear();

private:
    void replace(ParsedDataSets &&parsed);

    MemoryImage m_memoryImage;
    QByteArray m_collection;
    std::vector<DataSet> m_sets;
    std::vector<float> m_values;
    std::vector<double> m_times;
    std::vector<int> m_firstSample; // per set
};

} // namespace qx
