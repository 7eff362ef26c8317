// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Preparing a chart for a graph window: from the chart template when there is one, with
// the program's own defaults when there is not.
#include "chart/ChartModel.h"
#include "core/DayCount.h"

#include <functional>

namespace qx {

QString missingTemplateMessage(const QString &templatePath);

// The settings a chart gets when no template exists.
// The X-axis title of a new chart. Charts and templates keep it as written; a graph window
// shows it in the interface language as long as the user has not given another.
inline const char *const kDefaultXAxisLabel = QT_TRANSLATE_NOOP("ChartSetup", "Temps");

void applyChartDefaults(ChartModel &chart, int seriesCount, double maxY, double minY);

// The real-time window's chart before a Run: four channels from -10 to 50, 100 points
// over the next 110 s.
inline constexpr int kRealTimeSeries = 4;
inline constexpr double kRealTimeMaxY = 50;
inline constexpr double kRealTimeMinY = -10;
inline constexpr double kRealTimeSpanDays = 110.0 / kSecondsPerDay;
inline constexpr int kRealTimePoints = 100;

// The template shipped with the program: the chart the real-time window gets without a
// template, so a first start looks the same and asks nothing.
ChartModel defaultChartTemplate();

struct ChartPreparation {
    bool templateFound = false;  // the template existed and was loaded
    bool templateFailed = false; // it existed but could not be read: prepared with the defaults
    QString error;               // why it could not be read
};

// Prepares a chart the way every graph window does: loads the template (if any), sizes the
// chart, resets every point to X 0 and the null value, fixes the X scale when minX is not
// 0, and without a template calls `reportMissing` and applies the defaults. A template that
// cannot be read is not applied: the chart gets the defaults, and `error` says why (the
// caller reports it in place of the missing template).
ChartPreparation prepareChart(ChartModel &chart, const QString &templatePath, int seriesCount, double maxY,
                              double minY, double maxX, double minX, int pointCount,
                              const std::function<void()> &reportMissing = {});

// Every point of every series back to X 0 and the null Y.
void resetChartPoints(ChartModel &chart);

// The split state a prepared chart shows: split unless band 0 takes the whole height.
bool chartIsSplit(const ChartModel &chart);
// Four bands of one series each (split) or every series on one axis.
void setChartSplit(ChartModel &chart, bool split);

} // namespace qx
