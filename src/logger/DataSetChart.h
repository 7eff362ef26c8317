// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A data set as a chart: what the data logger window draws and the command line writes
// as graph text.
namespace qx {

class ChartModel;
class DataSetStore;

// Data set n's four channels as the chart's four series, one point per record; the chart
// takes as many points as the set has records.
void fillChartWithDataSet(const DataSetStore &store, int n, ChartModel &chart);

} // namespace qx
