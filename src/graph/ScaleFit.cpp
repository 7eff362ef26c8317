// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScaleFit.h"

#include "chart/ChartModel.h"

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

constexpr double kLimit = 1e12;
constexpr int kMostSteps = 10;
// The share of a band's span left free beyond its data on either side.
constexpr double kFitMargin = 0.02;
// The steps of one decade, in tenths of its power of ten.
constexpr int kMantissas[] = {10, 20, 25, 50};

// k × m × 10^e as the double nearest the decimal number (k × m is a whole number held
// exactly, and dividing it by an exact power of ten rounds once).
double decimal(double km, int e)
{
    return e >= 0 ? km * std::pow(10.0, e) : km / std::pow(10.0, -e);
}

} // namespace

std::optional<FittedScale> fitScale(double lo, double hi)
{
    if (!std::isfinite(lo) || !std::isfinite(hi) || std::abs(lo) > kLimit || std::abs(hi) > kLimit)
        return std::nullopt;
    if (hi < lo)
        std::swap(lo, hi);
    // A flat line sits in the middle of a span that still reads (±5 %, at least ±0.5).
    const double magnitude = std::max(std::abs(lo), std::abs(hi));
    if (hi - lo <= magnitude * 1e-9) {
        const double d = std::max(magnitude * 0.05, 0.5);
        lo -= d;
        hi += d;
    }
    // Start one decade below a tenth of the span: the first candidate that fits is the
    // smallest.
    int e = int(std::floor(std::log10((hi - lo) / kMostSteps))) - 2;
    for (int tries = 0; tries < 12; ++tries, ++e) {
        for (const int m : kMantissas) {
            const double step = decimal(m, e);
            double first = std::floor(lo / step);
            double last = std::ceil(hi / step);
            // Division rounds: make sure the multiples lie outside the data.
            while (decimal(first * m, e) > lo)
                first -= 1;
            while (decimal(last * m, e) < hi)
                last += 1;
            if (last - first <= kMostSteps)
                return FittedScale{decimal(first * m, e), decimal(last * m, e), step};
        }
    }
    return std::nullopt; // not reached for finite spans
}

bool fitBandScales(ChartModel &chart, int band)
{
    bool changed = false;
    const int bands = chart.bandCount();
    for (int b = 0; b < bands; ++b) {
        if (band >= 0 && b != band)
            continue;
        double lo = 0, hi = 0;
        if (!chart.dataRangeY(b, lo, hi))
            continue;
        // A little room beyond the extremes, so that none of them sits on the frame.
        const double margin = (hi - lo) * kFitMargin;
        const std::optional<FittedScale> s = fitScale(lo - margin, hi + margin);
        if (!s)
            continue;
        chart.setWorkingAxis(b);
        chart.setScaleModeY(kScaleManual);
        chart.setMinY(s->minimum);
        chart.setMaxY(s->maximum);
        changed = true;
    }
    chart.setWorkingAxis(0);
    return changed;
}

bool keepInView(ChartModel &chart, int series, double value)
{
    const int band = chart.bandOfSeries(series);
    const AxisBand &b = chart.band(band);
    if (b.scaleMode != kScaleManual || !std::isfinite(value) || (value >= b.minY && value <= b.maxY))
        return false;
    const double oldMin = b.minY, oldMax = b.maxY;
    const double lo = std::min(oldMin, value);
    const double hi = std::max(oldMax, value);
    const double margin = (hi - lo) * kFitMargin;
    const std::optional<FittedScale> s = fitScale(value < oldMin ? lo - margin : lo, value > oldMax ? hi + margin : hi);
    if (!s)
        return false;
    chart.setWorkingAxis(band);
    chart.setMinY(std::min(s->minimum, oldMin));
    chart.setMaxY(std::max(s->maximum, oldMax));
    chart.setWorkingAxis(0);
    return true;
}

} // namespace qx
