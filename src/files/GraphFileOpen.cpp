#include "GraphFileOpen.h"

#include "chart/ChartFile.h"

namespace qx {

bool openGraphFile(const QString &path, ChartModel &chart, QString *error)
{
    // The chart file's reader refuses what is not a regular file before it opens it.
    return loadChartFile(chart, path, error);
}

} // namespace qx
