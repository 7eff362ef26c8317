// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Readings as machines read them, the same for the command line's files, the workbook and
// the states published to a broker: °C with '.' and one decimal, a mark instead of a value
// where a channel has none, ISO 8601 times with the offset they were taken in.
#include <QString>
#include <array>
#include <optional>

namespace qx {

struct LiveSample;

// A channel reading as the machine formats mark it.
enum class ReadingMark { Value, OverRange, NoReading };
ReadingMark readingMark(float value, float nullValue);
// "OL" over range, "----" no reading, empty for a value.
QString markText(ReadingMark mark);

// The value with one decimal, as a number: 22.4f gives 22.4 exactly as a double.
double oneDecimal(double value);
// A temperature in °C with one decimal ("21.3", "-19.0", "4.0"); empty when the reading
// is marked.
QString celsiusField(float value, ReadingMark mark);

// "2026-03-12T18:42:10+01:00": a day count as local date and time with the offset given,
// or the one the local zone had then; with milliseconds "2026-03-12T18:42:10.200+01:00".
QString isoTimeWithOffset(double dayCount, std::optional<int> utcOffset = std::nullopt, bool milliseconds = false);

// A JSON string literal of `text`, quotes included.
QString jsonString(const QString &text);

// One sample of the four channels.
struct MachineRow {
    double time = 0;
    std::array<float, 4> value{};
    std::array<ReadingMark, 4> mark{};
    std::optional<int> utcOffset; // seconds east of UTC the time was taken in; none: the local zone's then
};

// One live sample; the channel status tells over range and no reading.
MachineRow liveRow(const LiveSample &sample);

// A serial number as it may stand in a file name, a topic level or an id: letters, digits,
// '-' and '_' kept, anything else '_'; "meter" when there is none.
QString serialAsName(const QString &serial);

} // namespace qx
