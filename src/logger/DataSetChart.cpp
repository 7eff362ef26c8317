// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataSetChart.h"

#include "MemoryImage.h"
#include "chart/ChartModel.h"

namespace qx {

void fillChartWithDataSet(const DataSetStore &store, int n, ChartModel &chart)
{
    const SampleRange range = store.sampleRange(n);
    chart.setSeriesCount(image::kChannels);
    chart.setPointCount(range.count / image::kChannels);
    // Point-major in the store as in the chart: one contiguous run per set.
    chart.setXArray(store.sampleTimes().data() + range.first, std::size_t(range.count));
    chart.setYArray(store.sampleValues().data() + range.first, std::size_t(range.count));
}

} // namespace qx
