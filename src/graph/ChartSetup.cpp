// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartSetup.h"

#include "chart/ChartFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qx {

// Builds the notice shown when no template exists, with the path in native separators (backslashes
// on Windows).
QString missingTemplateMessage(const QString &templatePath)
{
    return QCoreApplication::translate("ChartSetup", "Can not fine the file %1 to initialize the graph ,it will use "
                                                     "default setting. You can click Graph Option button , then make "
                                                     "some change and save.")
        .arg(QDir::toNativeSeparators(templatePath));
}

// Sets the look, labels and colours, a date/time X axis, and four bands of one series each. It
// then gives each of the first seriesCount bands (capped at kMaxBands) an empty label and a manual
// scale from minY to maxY.
void applyChartDefaults(ChartModel &chart, int seriesCount, double maxY, double minY)
{
    chart.setShowVertLines(true);
    chart.setVertLineHotSpots(true);
    chart.setLineAnnotationTextSize(80);
    chart.setVertLineColor(0, 0xFF0000);
    chart.setVertLineColor(1, 0x0000FF);
    chart.setLineAnnotationTextSize(100);
    chart.setShowAnnotations(true);
    chart.setAnnotationTextSize(100);
    chart.setGridStyle(2);
    chart.setMainTitle(QString());
    chart.setSubTitle(QStringLiteral(" "));
    static const char *const labels[] = {"T1", "T2", "T3", "T4"};
    static const int colors[] = {0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF};
    // Always sets four series labels and colours, whatever seriesCount is.
    for (int s = 0; s < 4; ++s) {
        chart.setSeriesLabel(s, labels[s]);
        chart.setSeriesColor(s, colors[s]);
    }
    chart.setDateTimeMode(1);
    chart.setDoubleX(true);
    chart.setXAxisLabel(QString::fromUtf8(kDefaultXAxisLabel));
    chart.options().zoomMode = 3;
    chart.options().scrollingZoom = true;
    chart.setColors(0x008000, 0x000000, 0xC0C0C0, 0x000000);
    chart.options().allowAxisPage = false;
    chart.setCursorShape(kCursorArrow);
    chart.setAxisSeparators(1);
    // Splits before the per-band loop, so the scales below land on bands that already exist. With
    // seriesCount 0, no band gets a scale.
    setChartSplit(chart, true);
    for (int i = 0; i < seriesCount && i < kMaxBands; ++i) {
        chart.setWorkingAxis(i);
        chart.setYAxisLabel(QString());
        chart.setScaleModeY(kScaleManual);
        chart.setMinY(minY);
        chart.setMaxY(maxY);
    }
}

// Same defaults as a real-time chart without a template: four series from -10 to 50, with help and
// popup off.
ChartModel defaultChartTemplate()
{
    ChartModel chart;
    ChartOptions &o = chart.options();
    o.prepareImages = true;
    o.noHelp = true;
    o.allowPopup = false;
    chart.setSeriesCount(kRealTimeSeries);
    applyChartDefaults(chart, kRealTimeSeries, kRealTimeMaxY, kRealTimeMinY);
    // applyChartDefaults leaves the last band selected, so axis 0 is selected again before the
    // chart is returned.
    chart.setWorkingAxis(0);
    chart.setAnnotationHotSpots(true);
    return chart;
}

void resetChartPoints(ChartModel &chart) { chart.clearPoints(); }

ChartPreparation prepareChart(ChartModel &chart, const QString &templatePath, int seriesCount, double maxY,
                              double minY, double maxX, double minX, int pointCount,
                              const std::function<void()> &reportMissing)
{
    ChartPreparation result;
    // A template that cannot be read is reported by the caller; the chart then gets the
    // defaults as without one, so a real-time recording still has all its channels.
    if (QFileInfo::exists(templatePath)) {
        if (loadChartFile(chart, templatePath, &result.error))
            result.templateFound = true;
        else
            result.templateFailed = true;
    }
    // These settings override whatever the template held: point images, null Y, series count,
    // point count, help and popup.
    ChartOptions &o = chart.options();
    o.prepareImages = true;
    chart.setNullY(kDefaultNullY);
    chart.setSeriesByPoint(false);
    chart.setSeriesCount(seriesCount);
    chart.setPointCount(pointCount);
    o.noHelp = true;
    o.allowPopup = false;
    // Runs after the point count is set, so every point of the new size is reset.
    resetChartPoints(chart);
    // A minX of 0 leaves the X scale as the template or defaults give it. The real-time window
    // passes the current day count as minX, so its X range is fixed.
    if (minX != 0) {
        chart.setScaleModeX(kScaleManual);
        chart.setMinX(minX);
        chart.setMaxX(maxX);
    }
    chart.setDataLabels(0);
    if (!result.templateFound) {
        // After a failed load the caller reports result.error instead, so reportMissing is
        // skipped. Either way the defaults are applied.
        if (reportMissing && !result.templateFailed)
            reportMissing();
        applyChartDefaults(chart, seriesCount, maxY, minY);
    }
    chart.setWorkingAxis(0);
    chart.setAnnotationHotSpots(true);
    return result;
}

// Compares band 0's proportion exactly: 0.25 after setChartSplit(true) reads as split, 1.0 as
// unsplit.
bool chartIsSplit(const ChartModel &chart) { return chart.getAxisProportion(0) != 1.0; }

// Split gives bands 0 to 3 one series each at 0.25 of the height. Unsplit calls setAxisSeries(-1,
// 0) and gives band 0 the full height.
void setChartSplit(ChartModel &chart, bool split)
{
    if (split) {
        for (int i = 0; i < 4; ++i) {
            chart.setAxisSeries(i, 1);
            chart.setAxisProportion(i, 0.25);
        }
    } else {
        chart.setAxisSeries(-1, 0);
        chart.setAxisProportion(0, 1.0);
    }
}

} // namespace qx
