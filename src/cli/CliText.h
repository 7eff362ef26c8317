// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The machine-readable text the command-line tool writes, for pipes, scripts and pandas:
// ISO 8601 local times with their UTC offset, °C with '.' as decimal point and always one
// decimal, an empty field where a channel has no value and a status column per channel
// saying why ("OL" over range, "----" no reading). The same whatever the user's locale.
#include "CliOptions.h"
#include "files/Workbook.h"
#include "meter/MachineText.h"

#include <QString>
#include <array>
#include <optional>
#include <cstdint>
#include <functional>

namespace qx {
class ChartModel;
class DataSetStore;
struct LiveSample;
} // namespace qx

namespace qx::cli {

QChar separator(TextFormat format);

// "2026-03-12T18:42:10": a day count as local date and time, to the second (for people).
QString isoTime(double dayCount);

// csv and tsv: "time,T1,T2,T3,T4,T1_status,T2_status,T3_status,T4_status" with the
// format's separator; jsonl has none (empty).
QString headerLine(TextFormat format);
// One line of the format: csv/tsv fields, or a JSON object for jsonl.
QString machineLine(const MachineRow &row, TextFormat format);

// The lines of a text, one after the other without line ends; `count` of them.
struct TextLines {
    int count = 0;
    std::function<QString(int)> line;
};

// Data set n (from 0) of the store: header line (csv, tsv), then one line per record.
TextLines dataSetLines(const DataSetStore &store, int n, TextFormat format);
// A chart's points up to the first whose X is 0 (the points a recording has not reached):
// header line, then one line per point; the chart's null value is marked over range.
TextLines chartLines(const ChartModel &chart, TextFormat format);

} // namespace qx::cli
