// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chart's layout and look: the titles, one axis rect per Y band and the legend, their
// colours, fonts and ticks, and how X values become the axes' keys.
#include "ChartModel.h"
#include "core/DayCount.h"

#include <QFont>
#include <QRect>
#include <QSharedPointer>
#include <vector>

class QCPAxisRect;
class QCPAxisTicker;
class QCPAxisTickerDateTime;
class QCPLayoutGrid;
class QCPLegend;
class QCPMarginGroup;
class QCPTextElement;
class QCustomPlot;
class QWidget;

namespace qx {

// The date-time axis works in seconds. Day counts are local wall-clock time; they are
// plotted as if they were UTC seconds, which keeps the axis linear across daylight-saving
// changes and makes the labels show the wall clock.
extern const double kUnixEpochDay;

// The title of a band's Y axis: its label with the unit of the values, "°C".
QString yAxisTitle(const QString &label);

// What the layout was built for; any difference rebuilds it.
struct LayoutKey {
    int seriesCount = -1;
    std::vector<int> bandOfSeries;
    std::vector<double> shares;
    int separators = 0;
    bool title = false, subTitle = false, legend = false;
    bool operator==(const LayoutKey &) const = default;
};

// The least height of a band's plot, in device-independent pixels: the same at any scale.
inline constexpr int kMinBandPlotHeight = 48;

class ChartLayout {
public:
    ChartLayout(const QWidget &control, const ChartModel &model, QCustomPlot *plot);

    bool dateX() const { return m_model.dateTimeMode() == 1; }
    double keyOf(double x) const { return dateX() ? (x - kUnixEpochDay) * kSecondsPerDay : x; }
    double xOf(double key) const { return dateX() ? key / kSecondsPerDay + kUnixEpochDay : key; }
    // The model's font, kept to sizes a chart can show.
    QFont baseFont() const;

    // Whether the bands are built as the model wants them; build() makes them anew (after
    // the curves and items on the old ones were taken away).
    bool upToDate() const { return m_built && wanted() == m_key; }
    void invalidate() { m_built = false; }
    void build();
    // Colours, fonts, ticks and texts of the bands and titles.
    void applyLook();
    // Lays the plot out for its viewport when that changed (or when `force`).
    void ensure(bool force = false);
    // The bands' shares are shares of the plotting height at `outer`, each band keeping at
    // least kMinBandPlotHeight.
    void balanceBands(const QRect &outer);
    // The height the chart needs for every band to keep that least plot.
    int minimumHeight() const;

    const std::vector<QCPAxisRect *> &rects() const { return m_rects; }
    // The band a series is drawn in.
    QCPAxisRect *rectOfSeries(int series) const;
    int seriesCount() const { return m_key.seriesCount; }
    QCPLegend *legend() const { return m_legend; }

private:
    LayoutKey wanted() const;
    void layOut(const QRect &outer);
    void applyBandLook(int band, const QFont &font);

    const QWidget &m_control;
    const ChartModel &m_model;
    QCustomPlot *m_plot;
    QCPMarginGroup *m_margins = nullptr;
    QCPLayoutGrid *m_bandGrid = nullptr;
    QCPTextElement *m_title = nullptr;
    QCPTextElement *m_subTitle = nullptr;
    QCPLegend *m_legend = nullptr;
    std::vector<QCPAxisRect *> m_rects;
    QSharedPointer<QCPAxisTickerDateTime> m_dateTicker;
    QSharedPointer<QCPAxisTicker> m_numberTicker;
    LayoutKey m_key;
    bool m_built = false;
    QRect m_laidOut;
};

} // namespace qx
