// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The machine-readable text the command-line tool writes: ISO 8601 local times, °C with
// '.' as decimal point, "OL" for over range and an empty field for no reading, a header
// line first. Scripts read it the same whatever the user's locale.
#include "CliOptions.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace qx {
class ChartModel;
class DataSetStore;
struct LiveSample;
} // namespace qx

namespace qx::cli {

QChar separator(TextFormat format);

// "2026-03-12T18:42:10": a day count as local date and time, to the second.
QString isoTime(double dayCount);

// A temperature in °C with at most two decimals and no trailing zeros ("21.3", "-19",
// "107.39"); "OL" above 2500 °C (or NaN), nothing below −328 °C (the meter's marks for
// over range and for no reading, as the logger stores them).
QString celsiusField(float value);

// "time,T1,T2,T3,T4" with the format's separator.
QString headerLine(TextFormat format);

// One live sample; the channel status tells over range and no reading.
QString sampleLine(const LiveSample &sample, TextFormat format);

// The lines of a text, one after the other without line ends; `count` of them.
struct TextLines {
    int count = 0;
    std::function<QString(int)> line;
};

// Data set n (from 0) of the store: header line, then one line per record.
TextLines dataSetLines(const DataSetStore &store, int n, TextFormat format);
// A chart's points up to the first whose X is 0 (the points a recording has not reached):
// header line, then one line per point; a point without a value of a channel (the
// chart's null value) gives an empty field.
TextLines chartLines(const ChartModel &chart, TextFormat format);

} // namespace qx::cli
