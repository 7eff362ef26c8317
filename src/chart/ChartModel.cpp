// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartModel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace qx {

namespace {

constexpr std::array<int, 8> kDefaultSeriesColors = {0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF,
                                                    0x0000FF, 0x00FFFF, 0xFFFFFF, 0x0080FF};

bool validPoint(int point, int count) { return point >= 0 && point < count; }

} // namespace

ChartModel::ChartModel()
{
    // Every one of the kMaxSeries slots gets a colour, not only the series in use, so raising the
    // series count later finds colours already set; slot s takes entry s mod 8, so slot 9 repeats
    // slot 1.
    for (int s = 0; s < kMaxSeries; ++s)
        m_seriesColors[std::size_t(s)] = kDefaultSeriesColors[std::size_t(s) % kDefaultSeriesColors.size()];
}

// --- data ------------------------------------------------------------------------------

void ChartModel::touch(int point, bool onePoint)
{
    // Every change of the data moves the revision, including ones that leave the values equal.
    ++m_dataRevision;
    point = std::max(point, 0);
    // Keeps the lowest changed point across calls until takeFirstDirtyPoint collects it: touching
    // 500 and then 20 leaves 20.
    m_firstDirty = std::min(m_firstDirty, point);
    if (!onePoint)
        m_lastValue.clear();
    // Zero blocks means the extent cache has not been built yet, so there is nothing to
    // invalidate.
    const std::size_t blocks = m_yBlocks.size() / std::size_t(m_seriesCount);
    if (blocks == 0)
        return;
    const std::size_t from = std::size_t(point / kExtentBlock);
    // For one point, only its own block is invalidated; point 2500 marks block 2 (2048..3071). A
    // point past the cached blocks gives an empty range.
    const std::size_t to = onePoint ? std::min(from + 1, blocks) : blocks;
    for (std::size_t s = 0; s < std::size_t(m_seriesCount); ++s)
        for (std::size_t b = from; b < to; ++b)
            m_yBlocks[s * blocks + b].valid = false;
}

int ChartModel::lastValuePoint(int series) const
{
    if (series < 0 || series >= m_seriesCount)
        return -1;
    // The cache is sized lazily, here in a const method, which is why it is mutable.
    if (m_lastValue.size() != std::size_t(m_seriesCount))
        m_lastValue.assign(std::size_t(m_seriesCount), kUnknownLast);
    int &last = m_lastValue[std::size_t(series)];
    if (last == kUnknownLast) {
        // Scans back from the end; a series holding only null or non-finite values ends at -1, and
        // that result is cached too.
        last = m_pointCount - 1;
        while (last >= 0) {
            const float y = m_y[index(series, last)];
            if (std::isfinite(y) && y != m_nullY)
                break;
            --last;
        }
    }
    return last;
}

const ChartModel::YBlock &ChartModel::yBlock(int series, int block) const
{
    // Rounds up so a partial last block counts: 2500 points give 3 blocks.
    const std::size_t blocks = (std::size_t(m_pointCount) + kExtentBlock - 1) / kExtentBlock;
    // A size that no longer matches the layout means the series or point count changed, so the
    // whole cache is rebuilt as invalid.
    if (m_yBlocks.size() != blocks * std::size_t(m_seriesCount))
        m_yBlocks.assign(blocks * std::size_t(m_seriesCount), YBlock());
    YBlock &e = m_yBlocks[std::size_t(series) * blocks + std::size_t(block)];
    if (!e.valid) {
        // Resets the span so values from an earlier build do not linger in the new extent.
        e = YBlock();
        e.valid = true;
        // The last block can be short: block 2 of 2500 points covers 2048..2499.
        const int end = std::min(m_pointCount, (block + 1) * kExtentBlock);
        for (int p = block * kExtentBlock; p < end; ++p) {
            const float y = m_y[index(series, p)];
            // A point also needs a finite X to count, as in dataRangeX, so a Y range never
            // includes points that the X range leaves out.
            if (std::isfinite(y) && y != m_nullY && std::isfinite(m_x[index(series, p)]))
                e.values.add(y, y);
        }
    }
    return e;
}

int ChartModel::takeFirstDirtyPoint()
{
    // With no change since the last call, m_firstDirty is INT_MAX and this returns pointCount().
    // The initial 0 makes the first call report every point.
    const int first = std::min(m_firstDirty, m_pointCount);
    m_firstDirty = INT_MAX;
    return first;
}

void ChartModel::relayout(int seriesCount, int pointCount)
{
    const std::size_t total = std::size_t(seriesCount) * std::size_t(pointCount);
    // Storage is point-major, so with the same series count every element keeps its index and
    // resizing only adds or drops whole points at the end.
    if (seriesCount == m_seriesCount) {
        // Same layout: resizing keeps the first points where they are.
        m_x.resize(total, 0.0);
        m_y.resize(total, m_nullY);
    } else {
        // A new series count moves every element: with 2 series, point 1 series 0 sits at element
        // 2, and with 3 it sits at element 3. The values are therefore copied one by one.
        std::vector<double> x(total, 0.0);
        std::vector<float> y(total, m_nullY);
        const int keepSeries = std::min(seriesCount, m_seriesCount);
        const int keepPoints = std::min(pointCount, m_pointCount);
        for (int p = 0; p < keepPoints; ++p)
            for (int s = 0; s < keepSeries; ++s) {
                const std::size_t to = std::size_t(p) * std::size_t(seriesCount) + std::size_t(s);
                // index() still uses the old series count here, which is why the counts are only
                // updated after the copy.
                x[to] = m_x[index(s, p)];
                y[to] = m_y[index(s, p)];
            }
        m_x.swap(x);
        m_y.swap(y);
    }
    m_seriesCount = seriesCount;
    m_pointCount = pointCount;
}

void ChartModel::setSeriesCount(int count)
{
    count = std::clamp(count, 1, kMaxSeries);
    if (count == m_seriesCount)
        return;
    relayout(count, m_pointCount);
    // Every element moved, so all points count as changed.
    touch(0);
}

void ChartModel::setPointCount(int count)
{
    count = std::clamp(count, 0, kMaxPoints);
    if (count == m_pointCount)
        return;
    // Points below the smaller of the old and new counts are unchanged: growing from 100 to 150
    // marks points from 100 on, shrinking to 40 marks from 40.
    const int first = std::min(count, m_pointCount);
    relayout(m_seriesCount, count);
    touch(first);
}

void ChartModel::clearPoints()
{
    // The counts stay; only the values go back to X 0 and the null Y.
    std::fill(m_x.begin(), m_x.end(), 0.0);
    std::fill(m_y.begin(), m_y.end(), m_nullY);
    touch(0);
}

void ChartModel::setX(int series, int point, double x)
{
    if (series < 0 || series >= m_seriesCount)
        return;
    // Only -1 means every point; other out-of-range indices, negative or not, do nothing.
    if (point == -1) {
        for (int p = 0; p < m_pointCount; ++p)
            m_x[index(series, p)] = x;
        touch(0);
    } else if (validPoint(point, m_pointCount)) {
        m_x[index(series, point)] = x;
        // X finiteness decides whether a point counts in a block's Y extent, so its block is
        // invalidated as well.
        touch(point, true);
    }
}


void ChartModel::setY(int series, int point, float y)
{
    if (series < 0 || series >= m_seriesCount)
        return;
    if (point == -1) {
        for (int p = 0; p < m_pointCount; ++p)
            m_y[index(series, p)] = y;
        touch(0);
    } else if (validPoint(point, m_pointCount)) {
        m_y[index(series, point)] = y;
        // The cached last point is only adjusted when it is known. Example: with last 10, a value
        // at 12 moves it to 12; null at 10 makes it unknown, so it is looked for again; null at 5
        // changes nothing.
        if (std::size_t(series) < m_lastValue.size() && m_lastValue[std::size_t(series)] != kUnknownLast) {
            int &last = m_lastValue[std::size_t(series)];
            const bool value = std::isfinite(y) && y != m_nullY;
            if (value && point > last)
                last = point;
            else if (!value && point == last)
                last = kUnknownLast;
        }
        touch(point, true);
    }
}


void ChartModel::setXArray(const double *values, std::size_t count)
{
    if (!values || count == 0 || m_x.empty())
        return;
    // Values fill the point-major storage from element 0: input past the storage is ignored, and a
    // shorter input leaves the remaining points as they were.
    std::copy_n(values, std::min(count, m_x.size()), m_x.begin());
    touch(0);
}

void ChartModel::setYArray(const float *values, std::size_t count)
{
    if (!values || count == 0 || m_y.empty())
        return;
    std::copy_n(values, std::min(count, m_y.size()), m_y.begin());
    touch(0);
}

// --- look ------------------------------------------------------------------------------

void ChartModel::setSeriesLabel(int series, const QString &label)
{
    // Bounded by kMaxSeries rather than the current series count, so a label can be set before its
    // series exists and outlives a lower count.
    if (series >= 0 && series < kMaxSeries)
        m_seriesLabels[std::size_t(series)] = label;
}

QString ChartModel::seriesLabel(int series) const
{
    return series >= 0 && series < kMaxSeries ? m_seriesLabels[std::size_t(series)] : QString();
}

void ChartModel::setSeriesColor(int series, int bgr)
{
    if (series >= 0 && series < kMaxSeries)
        m_seriesColors[std::size_t(series)] = bgr;
}

int ChartModel::seriesColor(int series) const
{
    return series >= 0 && series < kMaxSeries ? m_seriesColors[std::size_t(series)] : 0;
}

void ChartModel::setYAxisLabel(const QString &t) { working().label = t; }
QString ChartModel::yAxisLabel() const { return working().label; }

// --- scales and bands ------------------------------------------------------------------

void ChartModel::setWorkingAxis(int band)
{
    // Out of range is ignored: clamping would let Y operations land on another band.
    if (band >= 0 && band < kMaxBands)
        m_workingAxis = band;
}

void ChartModel::setScaleModeY(int mode) { working().scaleMode = mode; }
void ChartModel::setMinY(double v) { working().minY = v; }
void ChartModel::setMaxY(double v) { working().maxY = v; }
double ChartModel::getMinY() const { return working().minY; }
double ChartModel::getMaxY() const { return working().maxY; }

void ChartModel::setAxisSeries(int band, int series)
{
    if (band == -1) {
        // The band counts stay stored, so switching back to split bands restores them.
        m_singleAxis = true;
        return;
    }
    if (band < 0 || band >= kMaxBands)
        return;
    m_singleAxis = false;
    // A band of 0 series ends the band list in bandCount.
    m_bands[std::size_t(band)].series = std::clamp(series, 0, kMaxSeries);
}

int ChartModel::getAxisSeries(int band) const
{
    if (band < 0 || band >= kMaxBands)
        return 0;
    if (m_singleAxis)
        return band == 0 ? m_seriesCount : 0;
    return m_bands[std::size_t(band)].series;
}

void ChartModel::setAxisProportion(int band, double share)
{
    if (band < 0 || band >= kMaxBands || !std::isfinite(share))
        return;
    m_bands[std::size_t(band)].proportion = std::clamp(share, 0.0, 1.0);
}

double ChartModel::getAxisProportion(int band) const
{
    return band >= 0 && band < kMaxBands ? m_bands[std::size_t(band)].proportion : 0.0;
}

int ChartModel::bandCount() const
{
    if (m_singleAxis)
        return 1;
    // Bands take the series in order; the first band holding none, or the first one not
    // needed any more, ends the list.
    int bands = 0;
    int covered = 0;
    for (const AxisBand &b : m_bands) {
        if (covered >= m_seriesCount || b.series <= 0)
            break;
        // Example with 5 series and bands of 2, 2, 3: totals 2, 4, 7 give 3 bands, and the fourth
        // is not looked at because 7 already covers 5.
        covered += b.series;
        ++bands;
    }
    return std::max(bands, 1);
}

int ChartModel::bandOfSeries(int series) const
{
    if (m_singleAxis || series < 0)
        return 0;
    const int bands = bandCount();
    int end = 0;
    for (int b = 0; b < bands; ++b) {
        // Running totals of the bands' counts: with bands of 2, 2, 3, series 4 is below 7 and
        // falls in band 2.
        end += m_bands[std::size_t(b)].series;
        if (series < end)
            return b;
    }
    return bands - 1; // series the bands do not cover go with the last one
}

int ChartModel::bandOfAnnotation(const Annotation &a) const
{
    const int bands = bandCount();
    if (bands <= 1 || m_pointCount == 0 || !std::isfinite(a.y))
        return 0;
    // The first point at or after its time (times rise along a chart's points).
    int lo = 0, hi = m_pointCount - 1;
    // Lower bound on series 0's X; when every X is below the annotation's, lo stops at the last
    // point.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (getX(0, mid) < a.x)
            lo = mid + 1;
        else
            hi = mid;
    }
    // A channel without a reading there is looked for a few points around.
    constexpr int kLookAround = 16;
    int best = 0;
    float nearest = std::numeric_limits<float>::infinity();
    for (int s = 0; s < m_seriesCount; ++s)
        for (int d = 0; d <= kLookAround; ++d) {
            bool found = false;
            for (const int p : {lo - d, lo + d}) {
                if (p < 0 || p >= m_pointCount)
                    continue;
                const float y = getY(s, p);
                if (y == m_nullY || !std::isfinite(y))
                    continue;
                found = true;
                if (const float distance = std::fabs(y - float(a.y)); distance < nearest) {
                    nearest = distance;
                    best = bandOfSeries(s);
                }
            }
            if (found)
                break;
        }
    return std::clamp(best, 0, bands - 1);
}

bool ChartModel::dataRangeX(double &minX, double &maxX) const
{
    ValueSpan<double> span;
    // X and Y of the same element belong to the same point, so points whose Y is null or
    // non-finite are left out of the X range.
    for (std::size_t i = 0; i < m_x.size(); ++i) {
        const double x = m_x[i];
        const float y = m_y[i];
        if (std::isfinite(x) && std::isfinite(y) && y != m_nullY)
            span.add(x, x);
    }
    // When nothing is found, minX and maxX are left as they were.
    if (span.found) {
        minX = span.lo;
        maxX = span.hi;
    }
    return span.found;
}

bool ChartModel::dataRangeY(int band, double &minY, double &maxY) const
{
    ValueSpan<float> span;
    for (int s = 0; s < m_seriesCount; ++s) {
        if (bandOfSeries(s) != band)
            continue;
        const int blocks = (m_pointCount + kExtentBlock - 1) / kExtentBlock;
        for (int b = 0; b < blocks; ++b)
            if (const ValueSpan<float> &e = yBlock(s, b).values; e.found)
                span.add(e.lo, e.hi);
    }
    if (span.found) {
        minY = span.lo;
        maxY = span.hi;
    }
    return span.found;
}

// --- annotations -----------------------------------------------------------------------

template <typename Item>
Item &ChartModel::slot(std::vector<Item> &items, int index)
{
    // Grows the vector up to the index with default items; callers keep the index within their own
    // bound.
    if (std::size_t(index) >= items.size())
        items.resize(std::size_t(index) + 1);
    // The revision moves on every write, even one that stores the same value.
    ++m_annotationRevision;
    return items[std::size_t(index)];
}

// An unused slot reads as an empty item.
template <typename Item>
static Item itemAt(const std::vector<Item> &items, int index)
{
    // Returns a copy, so a caller never holds a reference into the vector, which a later write may
    // grow.
    return index >= 0 && std::size_t(index) < items.size() ? items[std::size_t(index)] : Item();
}

// Writes beyond the slot bound are ignored.
static bool writableSlot(int i) { return i >= 0 && i < kMaxAnnotations; }

void ChartModel::setAnnotationType(int i, int type) { if (writableSlot(i)) slot(m_annotations, i).type = type; }
void ChartModel::setAnnotationX(int i, double x) { if (writableSlot(i)) slot(m_annotations, i).x = x; }
void ChartModel::setAnnotationY(int i, double y) { if (writableSlot(i)) slot(m_annotations, i).y = y; }
void ChartModel::setAnnotationText(int i, const QString &text) { if (writableSlot(i)) slot(m_annotations, i).text = text; }
void ChartModel::setAnnotationColor(int i, int bgr) { if (writableSlot(i)) slot(m_annotations, i).color = bgr; }

Annotation ChartModel::annotation(int index) const { return itemAt(m_annotations, index); }

void ChartModel::setVertLineColor(int line, int bgr)
{
    // Setting only a colour still creates the line's slot, and any slots before it, at X 0.
    if (line >= 0 && line < kMaxVertLines)
        slot(m_vertLines, line).color = bgr;
}

void ChartModel::setVertLine(int line, double x, const QString &text)
{
    if (line < 0 || line >= kMaxVertLines)
        return;
    VertLine &v = slot(m_vertLines, line);
    v.x = x;
    v.text = text;
}

VertLine ChartModel::vertLine(int line) const { return itemAt(m_vertLines, line); }

} // namespace qx
