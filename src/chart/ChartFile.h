// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A chart stored as a file (graph files, the chart template): the length of the state
// block as 4 bytes little-endian, then the block.
#include "ChartModel.h"

namespace qx {

// The largest chart the program makes, as a state block. Every graph window's chart has one
// or four series. A real-time recording holds at most 99 999 points (4.8 MB) and a data
// set at most 16 383 records, but a table turned into a graph has a point per row, and
// nothing bounds a table's rows but the chart's own limit of kMaxPoints: four series of
// 10 000 000 points, 480 000 000 bytes of X and Y, plus the header, the data fields and
// the room for the rest, 496 777 258 bytes in all. A file longer than this and its length
// field is refused from its size, before anything is read; a shorter one is refused as
// soon as its block's first bytes show it is longer than the series and points it holds
// can fill (ChartModel::stateSizeLimit).
inline constexpr qint64 kMaxChartFileBlock = ChartModel::maxStateSize(4, kMaxPoints);
static_assert(kMaxChartFileBlock == 496'777'258);

// Written through a temporary file, so a failed store leaves an existing file intact.
bool storeChartFile(const ChartModel &chart, const QString &path, QString *error);
// The chart's look alone as the chart template, written the same way: no points, no
// annotations, whichever chart it is taken from.
bool storeChartTemplate(const ChartModel &chart, const QString &path, QString *error);
// Refuses a length that the file cannot hold or a block the chart refuses; the chart is
// then unchanged. `error` is the user's message, in the interface language; `reason` the
// bare cause in English, for the command-line tool's messages.
bool loadChartFile(ChartModel &chart, const QString &path, QString *error, QString *reason = nullptr);

} // namespace qx
