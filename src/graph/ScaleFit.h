// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Ajuster Y": a band's scale around its data, on a step a reader takes in at a glance,
// with a little room beyond its extremes.
#include <optional>

namespace qx {

class ChartModel;

struct FittedScale {
    double minimum = 0;
    double maximum = 0;
    double step = 0; // 1, 2, 2.5 or 5 × 10^k; minimum and maximum are multiples of it
};

// The smallest such step that covers lo … hi (in either order) in at most ten steps, and
// the multiples of it just outside them. Flat data (a single value, or a range too small
// to tell from rounding) gets a span around it. Empty for values that are not finite or
// beyond ±1e12.
std::optional<FittedScale> fitScale(double lo, double hi);

// Sets each band in use (or only `band`, when one is given) to a manual scale fitted to
// the values of its series, null values left out; a band without values keeps its scale.
// The working axis is left at 0. True when any scale changed.
bool fitBandScales(ChartModel &chart, int band = -1);

// Grows the manual scale of the band of `series` so that `value` is in view, with a little
// room beyond it; the band never shrinks. True when it changed.
bool keepInView(ChartModel &chart, int series, double value);

} // namespace qx
