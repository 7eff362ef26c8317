// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartData.h"

#include "BgrColor.h"
#include "ChartItems.h"
#include "ChartLayout.h"

#include <QBackingStore>
#include <bit>
#include <cmath>

namespace qx {

namespace {

constexpr std::size_t kMostWaitingSegments = 20000;

// Draws a layerable again, clipped to `area`, as its layer draws it.
struct LayerableAccess : QCPLayerable {
    static void drawIn(QCPLayerable *l, QCPPainter *painter, const QRect &area)
    {
        painter->save();
        painter->setClipRect((l->*(&LayerableAccess::clipRect))().translated(0, -1) & area);
        (l->*(&LayerableAccess::applyDefaultAntialiasingHint))(painter);
        (l->*(&LayerableAccess::draw))(painter);
        painter->restore();
    }
};

// Whether a layerable drawn over the curves can light a pixel in `area`: grid lines only
// where their ticks are, an axis only along its edge of the band, a layout element only
// in its own rectangle.
bool mayDrawIn(QCPLayerable *l, const QRect &area)
{
    const QRect near = area.adjusted(-2, -2, 2, 2);
    if (qobject_cast<QCPGrid *>(l)) {
        const auto *axis = qobject_cast<const QCPAxis *>(l->parentLayerable());
        if (!axis)
            return true;
        const bool vertical = axis->orientation() == Qt::Horizontal; // its grid lines
        for (double tick : axis->tickVector()) {
            const double at = axis->coordToPixel(tick);
            if (vertical ? at >= near.left() && at <= near.right() : at >= near.top() && at <= near.bottom())
                return true;
        }
        return false;
    }
    if (auto *axis = qobject_cast<QCPAxis *>(l)) {
        const QRect r = axis->axisRect()->rect();
        const int in = std::max(axis->tickLengthIn(), axis->subTickLengthIn()) + 2;
        const int out = std::max(axis->tickLengthOut(), axis->subTickLengthOut()) + axis->offset() + 2;
        QRect zone;
        switch (axis->axisType()) {
        case QCPAxis::atLeft: zone = QRect(QPoint(r.left() - out, r.top() - out), QPoint(r.left() + in, r.bottom() + out)); break;
        case QCPAxis::atRight: zone = QRect(QPoint(r.right() - in, r.top() - out), QPoint(r.right() + out, r.bottom() + out)); break;
        case QCPAxis::atTop: zone = QRect(QPoint(r.left() - out, r.top() - out), QPoint(r.right() + out, r.top() + in)); break;
        case QCPAxis::atBottom: zone = QRect(QPoint(r.left() - out, r.bottom() - in), QPoint(r.right() + out, r.bottom() + out)); break;
        }
        return zone.intersects(near);
    }
    if (auto *e = qobject_cast<QCPLayoutElement *>(l))
        return e->outerRect().intersects(near);
    return true;
}

// An axis's pixel mapping as the axis computes it.
AxisPixels pixelsOf(const QCPAxis *axis)
{
    AxisPixels p;
    p.lower = axis->range().lower;
    p.upper = axis->range().upper;
    const QRect r = axis->axisRect()->rect();
    p.vertical = axis->orientation() == Qt::Vertical;
    p.origin = p.vertical ? r.bottom() : r.left();
    p.length = p.vertical ? r.height() : r.width();
    return p;
}

} // namespace

ChartPlot::ChartPlot(QWidget *parent) : QCustomPlot(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent); // what is on screen stays until painted over
    // The component's own replot (it asks for one when made) leaves pictures nothing
    // here shows.
    connect(this, &QCustomPlot::afterReplot, this, [this] { mPaintBuffers.clear(); });
}

void ChartPlot::drawPlot(QCPPainter *painter)
{
    if (mBackgroundBrush.style() != Qt::NoBrush)
        painter->fillRect(mViewport, mBackgroundBrush);
    draw(painter);
}

void ChartPlot::paintEvent(QPaintEvent *event)
{
    if (paint)
        paint(event);
}

void ChartPlot::resizeEvent(QResizeEvent *)
{
    setViewport(rect());
    update();
}

// One series as the chart component sees it: no points of its own, it draws from the
// chart's model through its envelope.
class Curve : public QCPAbstractPlottable {
public:
    Curve(ChartData &source, int series, QCPAxis *key, QCPAxis *value)
        : QCPAbstractPlottable(key, value), m_source(source), m_series(series)
    {
    }

    double selectTest(const QPointF &, bool, QVariant *) const override { return -1; }
    QCPRange getKeyRange(bool &found, QCP::SignDomain) const override { return range(true, found); }
    QCPRange getValueRange(bool &found, QCP::SignDomain, const QCPRange &) const override { return range(false, found); }

    // The clip its layer draws it with, and its antialiasing.
    QRect pictureClip() const { return clipRect().translated(0, -1); }
    void applyAntialiasing(QCPPainter *painter) const { applyDefaultAntialiasingHint(painter); }

protected:
    void draw(QCPPainter *painter) override { m_source.drawCurve(painter, m_series, *this); }
    void drawLegendIcon(QCPPainter *painter, const QRectF &rect) const override
    {
        applyDefaultAntialiasingHint(painter);
        painter->setPen(mPen);
        // A little past the right edge, as graphs draw theirs.
        const double y = rect.top() + rect.height() / 2.0;
        painter->drawLine(QLineF(rect.left(), y, rect.right() + 5, y));
    }

private:
    QCPRange range(bool keys, bool &found) const
    {
        QCPRange r;
        found = m_source.curveRange(m_series, keys, r);
        return r;
    }

    ChartData &m_source;
    int m_series;
};

bool ChartData::PictureKey::operator==(const PictureKey &o) const
{
    if (viewport != o.viewport || rects != o.rects || ranges.size() != o.ranges.size())
        return false;
    for (std::size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i].lower != o.ranges[i].lower || ranges[i].upper != o.ranges[i].upper)
            return false;
    return true;
}

ChartData::ChartData(ChartModel &model, ChartLayout &layout, const ChartItems &items, ChartPlot *plot)
    : m_model(model), m_layout(layout), m_items(items), m_plot(plot)
{
}

void ChartData::forget()
{
    m_plot->clearPlottables();
    m_series.clear();
}

void ChartData::makeCurves()
{
    m_series.resize(std::size_t(m_layout.seriesCount()));
    for (int s = 0; s < m_layout.seriesCount(); ++s) {
        QCPAxisRect *r = m_layout.rectOfSeries(s);
        Curve *c = new Curve(*this, s, r->axis(QCPAxis::atBottom), r->axis(QCPAxis::atLeft));
        c->setAntialiased(false);
        c->setLayer(QStringLiteral("data"));
        m_series[std::size_t(s)].curve = c;
    }
    m_valid = false;
    m_pictureValid = false;
}

void ChartData::applyLook()
{
    QCPLegend *legend = m_layout.legend();
    for (int s = 0; s < int(m_series.size()); ++s) {
        Curve *g = m_series[std::size_t(s)].curve;
        g->setPen(QPen(colorFromBgr(m_model.seriesColor(s)), 0));
        const QString label = m_model.seriesLabel(s);
        g->setName(label);
        if (legend) {
            if (label.isEmpty())
                g->removeFromLegend(legend);
            else if (!legend->hasItemWithPlottable(g))
                g->addToLegend(legend);
        }
    }
}

void ChartData::refresh()
{
    ChartModel &m = m_model;
    const quint32 nullBits = std::bit_cast<quint32>(m.nullY());
    const bool full = !m_valid || nullBits != m_shownNull
                      || std::bit_cast<quint64>(m.lineGapThreshold()) != std::bit_cast<quint64>(m_shownGap)
                      || m_layout.dateX() != m_shownDateX;
    if (!full && m.dataRevision() == m_shownRevision)
        return;
    const int count = m.pointCount();
    const int first = full ? 0 : std::min({m.takeFirstDirtyPoint(), m_shownPoints, count});
    if (full)
        m.takeFirstDirtyPoint();
    for (int s = 0; s < int(m_series.size()); ++s) {
        SeriesView &v = m_series[std::size_t(s)];
        // Points after the series' last value draw nothing: a recording's planned samples
        // to come are left out of its envelope.
        const int points = s < m.seriesCount() ? std::clamp(m.lastValuePoint(s) + 1, 0, count) : 0;
        v.envelope.update(pointsOf(s), points, first);
        v.changedFrom = std::min(v.changedFrom, v.envelope.pointOrder() ? first : 0);
    }
    m_valid = true;
    m_shownRevision = m.dataRevision();
    m_shownPoints = count;
    m_shownNull = nullBits;
    m_shownGap = m.lineGapThreshold();
    m_shownDateX = m_layout.dateX();
}

SeriesPoints ChartData::pointsOf(int s) const
{
    const ChartModel &m = m_model;
    SeriesPoints p;
    if (s < 0 || s >= m.seriesCount() || m.pointCount() == 0)
        return p;
    p.x = m.xData() + s;
    p.y = m.yData() + s;
    p.stride = std::size_t(m.seriesCount());
    p.nullY = m.nullY();
    if (m_layout.dateX()) {
        p.keyOffset = kUnixEpochDay;
        p.keyScale = kSecondsPerDay;
        p.gap = m.lineGapThreshold() * kSecondsPerDay;
    } else {
        p.gap = m.lineGapThreshold();
    }
    return p;
}

bool ChartData::curveRange(int s, bool keys, QCPRange &range) const
{
    if (s < 0 || s >= int(m_series.size()))
        return false;
    const SeriesEnvelope &e = m_series[std::size_t(s)].envelope;
    if (keys)
        return e.keyRange(pointsOf(s), range.lower, range.upper);
    float lo = 0, hi = 0;
    if (!e.valueRange(lo, hi))
        return false;
    range = QCPRange(lo, hi);
    return true;
}

void ChartData::drawCurve(QCPPainter *painter, int s, Curve &curve)
{
    refresh(); // the component may draw on its own, after a resize
    if (s < 0 || s >= int(m_series.size()))
        return;
    SeriesView &v = m_series[std::size_t(s)];
    if (m_inReplot) {
        // On screen: what it shows from now on.
        v.drawn = v.queued = v.envelope.count();
        v.changedFrom = INT_MAX;
        v.appended.clear();
    }
    const QPen pen = curve.pen();
    if (pen.style() == Qt::NoPen || pen.color().alpha() == 0 || v.envelope.count() == 0)
        return;
    const AxisPixels key = pixelsOf(curve.keyAxis());
    const AxisPixels value = pixelsOf(curve.valueAxis());
    const SeriesPoints points = pointsOf(s);
    const bool vector = painter->modes().testFlag(QCPPainter::pmVectorized);
    // On screen the component draws each segment as a line between whole pixels; in
    // exports (no caching) and vectors, as a polyline through the exact positions.
    if (!vector && !painter->modes().testFlag(QCPPainter::pmNoCaching) && !painter->antialiasing()
        && painter->transform().isIdentity() && pen.style() == Qt::SolidLine && (pen.isCosmetic() || pen.widthF() <= 1)) {
        // The pixels every segment drawn as an aliased line would light.
        CurvePicture picture;
        v.envelope.drawExact(points, key, value, curve.pictureClip(), picture);
        painter->setPen(Qt::NoPen);
        painter->setBrush(pen.color());
        painter->drawRects(picture.spans.data(), int(picture.spans.size()));
        painter->setBrush(Qt::NoBrush);
        painter->setPen(pen);
        painter->QPainter::drawLines(picture.lines.data(), int(picture.lines.size()));
        return;
    }
    // Scaled or written as vectors: a polyline reduced to the device's resolution.
    const QTransform t = painter->transform();
    const double detail = vector ? 4.0 : std::max(1.0, std::sqrt(std::abs(t.determinant())));
    std::vector<QPointF> line;
    v.envelope.drawPolyline(points, key, value, detail, line);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    std::size_t from = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || std::isnan(line[i].x())) {
            if (i - from > 1)
                painter->drawPolyline(line.data() + from, int(i - from));
            from = i + 1;
        }
    }
}

ChartData::PictureKey ChartData::pictureKey() const
{
    PictureKey k;
    k.viewport = m_plot->viewport();
    for (QCPAxisRect *r : m_layout.rects()) {
        k.rects.push_back(r->rect());
        k.ranges.push_back(r->axis(QCPAxis::atBottom)->range());
        k.ranges.push_back(r->axis(QCPAxis::atLeft)->range());
    }
    return k;
}

bool ChartData::queueAppended()
{
    // Segments are painted in whole pixels of the screen; a chart off screen (or not
    // painted for a long while) is drawn again whole when it shows.
    if (!m_pictureValid || pictureKey() != m_picture || m_plot->devicePixelRatioF() != 1.0 || !m_plot->isVisible())
        return false;
    std::size_t waiting = 0;
    for (const SeriesView &v : m_series)
        waiting += v.appended.size();
    if (waiting > kMostWaitingSegments)
        return false;
    for (const SeriesView &v : m_series)
        if (!v.envelope.pointOrder() || v.changedFrom < v.queued || v.envelope.count() < v.queued)
            return false;
    // Each series' new segments in a rectangle of their own: with several bands the
    // rectangle around them all would cross what lies between them.
    QRegion dirty;
    std::vector<std::vector<QLine>> lines(m_series.size());
    for (std::size_t s = 0; s < m_series.size(); ++s) {
        SeriesView &v = m_series[s];
        if (v.envelope.count() == v.queued)
            continue;
        v.envelope.appendedLines(pointsOf(int(s)), v.queued, pixelsOf(v.curve->keyAxis()),
                                 pixelsOf(v.curve->valueAxis()), v.curve->pictureClip(), lines[s]);
        QRect around;
        for (const QLine &l : lines[s])
            around |= QRect(QPoint(std::min(l.x1(), l.x2()), std::min(l.y1(), l.y2())),
                            QPoint(std::max(l.x1(), l.x2()), std::max(l.y1(), l.y2())));
        around &= v.curve->pictureClip();
        if (!around.isEmpty()) {
            if (m_items.coversAbove(around))
                return false;
            dirty |= around;
        }
    }
    for (std::size_t s = 0; s < m_series.size(); ++s) {
        SeriesView &v = m_series[s];
        v.appended.insert(v.appended.end(), lines[s].begin(), lines[s].end());
        v.queued = v.envelope.count();
        v.changedFrom = INT_MAX;
    }
    if (!dirty.isEmpty()) {
        m_appendedArea |= dirty;
        m_plot->update(dirty);
    }
    return true;
}

void ChartData::paintAppended(QCPPainter &painter)
{
    for (SeriesView &v : m_series) {
        if (!v.appended.empty() && v.curve->realVisibility()) {
            painter.save();
            painter.setClipRect(v.curve->pictureClip());
            v.curve->applyAntialiasing(&painter);
            painter.setPen(v.curve->pen());
            painter.QPainter::drawLines(v.appended.data(), int(v.appended.size()));
            painter.restore();
        }
        v.appended.clear();
        v.drawn = v.queued;
    }
    // What lies over the curves (grid, axes: aliased lines, the same when drawn twice) is
    // drawn again over the new segments; the annotations were seen not to be there.
    const int dataLayer = m_plot->layer(QStringLiteral("data"))->index();
    for (int i = dataLayer + 1; i < m_plot->layerCount(); ++i) {
        QCPLayer *layer = m_plot->layer(i);
        if (!layer->visible())
            continue;
        for (QCPLayerable *l : layer->children())
            if (l->realVisibility() && !qobject_cast<QCPAbstractItem *>(l))
                for (const QRect &area : m_appendedArea)
                    if (mayDrawIn(l, area))
                        LayerableAccess::drawIn(l, &painter, area);
    }
    m_appendedArea = QRegion();
}

void ChartData::paint(QPaintEvent *event)
{
    QCPPainter painter(m_plot);
    if (!painter.isActive())
        return;
    // Only what is painted onto the window stays there; a picture rendered elsewhere
    // (grab, render) is drawn whole and changes nothing of what the screen shows.
    QBackingStore *store = m_plot->window()->backingStore();
    const bool screen = store && painter.paintEngine() && painter.paintEngine()->paintDevice() == store->paintDevice();
    if (screen && !m_appendedArea.isEmpty() && event->region().subtracted(m_appendedArea).isEmpty() && m_pictureValid
        && pictureKey() == m_picture) {
        paintAppended(painter);
        return;
    }
    if (m_plot->viewport() != m_plot->rect())
        m_plot->setViewport(m_plot->rect());
    const bool whole = screen && event->region().contains(m_plot->viewport());
    m_inReplot = whole;
    m_plot->drawPlot(&painter);
    m_inReplot = false;
    if (whole) {
        m_picture = pictureKey();
        m_pictureValid = true;
        m_appendedArea = QRegion();
    } else if (screen && (!m_appendedArea.isEmpty() || !m_pictureValid)) {
        // Part of the plot drawn afresh beside parts that may not show the latest points:
        // the whole of it next time.
        m_pictureValid = false;
        m_appendedArea = QRegion();
        m_plot->update();
    }
}

void ChartData::replot()
{
    if (m_plot->viewport() != m_plot->rect())
        m_plot->setViewport(m_plot->rect());
    m_layout.balanceBands(m_plot->viewport());
    m_layout.ensure(true);
    // The whole plot at the next paint; segments waiting for it are part of it.
    m_pictureValid = false;
    m_appendedArea = QRegion();
    for (SeriesView &v : m_series)
        v.appended = {};
    m_plot->update();
}

} // namespace qx
