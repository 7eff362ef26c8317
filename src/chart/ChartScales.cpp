// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartScales.h"

#include "ChartLayout.h"

#include <cmath>

namespace qx {

namespace {

// Keys beyond these are not given to the axes (about ±6000 years of seconds; values).
constexpr double kMaxDateKey = 2e11;
constexpr double kMaxValue = 1e200;

// Returns the range with its bounds in rising order whichever comes first: ordered(5, 2) gives (2,
// 5).
QCPRange ordered(double a, double b) { return a <= b ? QCPRange(a, b) : QCPRange(b, a); }

// A range the axes accept: finite, inside the limit, not empty.
QCPRange usable(QCPRange r, double limit, double minimumSpan)
{
    // Both ends are clamped first, so an end at infinity becomes the limit and the span stays
    // finite.
    r.lower = std::clamp(r.lower, -limit, limit);
    r.upper = std::clamp(r.upper, -limit, limit);
    // A range narrower than the minimum becomes one of that span around its middle: (5, 5) with
    // minimum 1 gives (4.5, 5.5).
    if (r.upper - r.lower < minimumSpan) {
        const double mid = (r.lower + r.upper) / 2;
        r = QCPRange(mid - minimumSpan / 2, mid + minimumSpan / 2);
    }
    return r;
}

} // namespace

ChartScales::ChartScales(const ChartModel &model, const ChartLayout &layout) : m_model(model), m_layout(layout) {}

// Drops the Y zoom when its band index is no longer among the rebuilt bands, keeping any X zoom,
// and makes the next computeHome rescan the extents.
void ChartScales::forget()
{
    if (m_zoomBand >= int(m_layout.rects().size()))
        m_zoomYSet = false;
    m_extentsValid = false;
}

const ChartScales::Extent &ChartScales::dataExtentX()
{
    // Asks the model only once until computeHome clears the flag; found stays false when the model
    // reports no range.
    if (!m_extentXKnown) {
        m_extentX = {};
        m_extentX.found = m_model.dataRangeX(m_extentX.lo, m_extentX.hi);
        m_extentXKnown = true;
    }
    return m_extentX;
}

const ChartScales::Extent &ChartScales::dataExtentY(std::size_t band)
{
    if (!m_extentYKnown[band]) {
        m_extentY[band] = {};
        m_extentY[band].found = m_model.dataRangeY(int(band), m_extentY[band].lo, m_extentY[band].hi);
        m_extentYKnown[band] = true;
    }
    return m_extentY[band];
}

void ChartScales::computeHome()
{
    const ChartModel &m = m_model;
    const std::size_t bands = m_layout.rects().size();
    const auto keyOf = [this](double x) { return m_layout.keyOf(x); };
    // All extents are marked unknown, without scanning, after forget, a new data revision or a
    // change in band count; the scans happen later only if a scale needs them.
    if (!m_extentsValid || m_extentsRevision != m.dataRevision() || m_extentY.size() != bands) {
        m_extentXKnown = false;
        m_extentY.assign(bands, Extent());
        m_extentYKnown.assign(bands, false);
        m_extentsValid = true;
        m_extentsRevision = m.dataRevision();
    }
    // X prefers the manual bounds, then the data's extent, then the stored bounds even on an
    // automatic scale, then (0, 1); each step needs both ends to map to finite keys.
    const bool manualX = m.scaleModeX() == kScaleManual && std::isfinite(keyOf(m.getMinX())) && std::isfinite(keyOf(m.getMaxX()));
    if (manualX) {
        m_homeX = ordered(keyOf(m.getMinX()), keyOf(m.getMaxX()));
    } else if (const Extent &e = dataExtentX(); e.found && std::isfinite(keyOf(e.lo)) && std::isfinite(keyOf(e.hi))) {
        m_homeX = QCPRange(keyOf(e.lo), keyOf(e.hi));
    } else if (std::isfinite(keyOf(m.getMinX())) && std::isfinite(keyOf(m.getMaxX()))) {
        m_homeX = ordered(keyOf(m.getMinX()), keyOf(m.getMaxX()));
    } else {
        m_homeX = QCPRange(0, 1);
    }
    // A date axis is limited to ±2e11 with spans of at least 1; a value axis to ±1e200 with spans
    // of at least 1e-9.
    m_homeX = usable(m_homeX, m_layout.dateX() ? kMaxDateKey : kMaxValue, m_layout.dateX() ? 1.0 : 1e-9);

    m_homeY.assign(bands, QCPRange(0, 100));
    for (std::size_t b = 0; b < bands; ++b) {
        const AxisBand &band = m.band(int(b));
        const bool manualY = band.scaleMode == kScaleManual && std::isfinite(band.minY) && std::isfinite(band.maxY);
        QCPRange r(0, 100);
        if (manualY) {
            r = ordered(band.minY, band.maxY);
        } else if (const Extent &e = dataExtentY(b); e.found) {
            // Automatic Y adds 5% of the extent on each side, at least 0.5: data 10..30 gives (9,
            // 31), flat data at 7 gives (6.5, 7.5).
            const double pad = std::max((e.hi - e.lo) * 0.05, 0.5);
            r = QCPRange(e.lo - pad, e.hi + pad);
        } else if (std::isfinite(band.minY) && std::isfinite(band.maxY)) {
            r = ordered(band.minY, band.maxY);
        }
        m_homeY[b] = usable(r, kMaxValue, 1e-6);
    }
}

void ChartScales::apply()
{
    computeHome();
    const std::vector<QCPAxisRect *> &rects = m_layout.rects();
    for (std::size_t b = 0; b < rects.size(); ++b) {
        rects[b]->axis(QCPAxis::atBottom)->setRange(m_zoomed ? m_zoomX : m_homeX);
        rects[b]->axis(QCPAxis::atLeft)->setRange(m_zoomed && m_zoomYSet && int(b) == m_zoomBand ? m_zoomY : m_homeY[b]);
    }
}

bool ChartScales::zoomTo(int band, const QRect &r, bool inX, bool inY)
{
    QCPAxisRect *rect = m_layout.rects()[std::size_t(band)];
    QCPAxis *x = rect->axis(QCPAxis::atBottom);
    QCPAxis *y = rect->axis(QCPAxis::atLeft);
    bool changed = false;
    if (inX && r.width() >= 2) {
        const QCPRange next = ordered(x->pixelToCoord(r.left()), x->pixelToCoord(r.right()));
        if (QCPRange::validRange(next)) {
            m_zoomX = next;
            changed = true;
        }
    }
    if (inY && r.height() >= 2) {
        const QCPRange next = ordered(y->pixelToCoord(r.bottom()), y->pixelToCoord(r.top()));
        if (QCPRange::validRange(next)) {
            m_zoomY = next;
            m_zoomBand = band;
            m_zoomYSet = true;
            changed = true;
        }
    }
    if (!changed)
        return false;
    // A Y-only zoom from the home view takes X's current range as its X zoom, so apply leaves X
    // where it is.
    if (!m_zoomed && !(inX && r.width() >= 2))
        m_zoomX = x->range();
    m_zoomed = true;
    return true;
}

void ChartScales::undoZoom()
{
    m_zoomed = false;
    m_zoomYSet = false;
}

// Returns -1 when there is no Y zoom or its band is beyond the current homes.
int ChartScales::zoomedBand() const { return m_zoomYSet && m_zoomBand < int(m_homeY.size()) ? m_zoomBand : -1; }

// Keeps the zoom's span and puts its lower end at position/steps of the home range: home (0, 100),
// zoom span 20, position 3 of 10 gives (30, 50).
void ChartScales::scrollX(int position, int steps)
{
    const double span = m_zoomX.size();
    const double lower = m_homeX.lower + m_homeX.size() * position / steps;
    m_zoomX = QCPRange(lower, lower + span);
}

bool ChartScales::scrollY(int position, int steps)
{
    if (m_zoomBand >= int(m_homeY.size()))
        return false;
    const QCPRange &home = m_homeY[std::size_t(m_zoomBand)];
    const double span = m_zoomY.size();
    // Counts from the top, as a vertical scroll bar does: home (0, 100), span 20, position 2 of 10
    // gives (60, 80).
    const double upper = home.upper - home.size() * position / steps;
    m_zoomY = QCPRange(upper - span, upper);
    return true;
}

} // namespace qx
