// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartControl.h"

#include "ChartData.h"
#include "ChartInteraction.h"
#include "ChartItems.h"
#include "ChartLayout.h"
#include "ChartScales.h"

#include <QGridLayout>
#include <climits>
#include <QScrollBar>
#include <QWheelEvent>

namespace qx {

// The chart's parts, each with its own job; ChartControl puts them in order.
class ChartControl::Impl {
public:
    // Each part is handed references to the model and to parts built before it. Interaction gets
    // the widget's own mouse position member, so it can keep it current.
    Impl(ChartControl *q, ChartPlot *plot)
        : layout(*q, q->m_model, plot), items(q->m_model, layout, plot), data(q->m_model, layout, items, plot),
          scales(q->m_model, layout), mouse(*q, q->m_mouse, layout, scales, items, data)
    {
    }
    // The bands and series anew, and all that lies on them.
    void rebuild()
    {
        // Items and data drop what they hold first, because it was placed on the old bands. Curves
        // are made only once layout.build() has made the new bands, and the zoom scales are
        // dropped last.
        items.forget();
        data.forget();
        layout.build();
        data.makeCurves();
        scales.forget();
    }

    // Members are constructed in this declaration order, not in the order of the initializer list.
    // Each part may therefore only be given parts declared above it, so reordering these would
    // pass references to unconstructed objects.
    ChartLayout layout;
    ChartItems items;
    ChartData data;
    ChartScales scales;
    ChartInteraction mouse;
};

ChartControl::ChartControl(QWidget *parent) : QWidget(parent)
{
    auto *chartPlot = new ChartPlot(this);
    m_plot = chartPlot;
    m_plot->setObjectName(QStringLiteral("chartPlot"));
    m_plot->setInteractions(QCP::Interactions());
    m_plot->setAutoAddPlottableToLegend(false);
    m_plot->setPlottingHint(QCP::phFastPolylines, true);
    m_plot->setPlottingHint(QCP::phCacheLabels, true);
    // The curves between the grid and what lies over them (the grid and axes of the
    // bands, the annotations). No layer keeps a picture of its own: the plot is drawn
    // onto the screen (ChartPlot).
    m_plot->addLayer(QStringLiteral("data"), m_plot->layer(QStringLiteral("main")), QCustomPlot::limBelow);
    // This runs after the "data" layer is added, so that layer is switched to logical mode
    // together with the built-in ones.
    for (int i = 0; i < m_plot->layerCount(); ++i)
        m_plot->layer(i)->setMode(QCPLayer::lmLogical);
    m_plot->setMouseTracking(true);
    // d must exist before the event filter and the paint hook are installed, since both call into
    // it.
    d = std::make_unique<Impl>(this, chartPlot);
    m_plot->installEventFilter(this);
    chartPlot->paint = [this](QPaintEvent *event) { d->data.paint(event); };

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_plot, 0, 0);
    // The scroll bars come from the interaction part and sit to the right of the plot and below
    // it.
    grid->addWidget(d->mouse.vbar(), 0, 1);
    grid->addWidget(d->mouse.hbar(), 1, 0);

    // Shows the empty model right away and records its first minimum height.
    setCursorShape(kCursorArrow);
    redraw();
}

ChartControl::~ChartControl() = default;

void ChartControl::redraw()
{
    // A full rebuild happens only when the layout reports its bands out of date; every other step
    // runs on each redraw.
    if (!d->layout.upToDate())
        d->rebuild();
    d->data.refresh();
    d->layout.applyLook();
    d->data.applyLook();
    d->scales.apply();
    d->items.sync();
    d->mouse.updateBars();
    d->data.replot();
    // The signal is emitted only when the height actually changes. updateGeometry() makes parent
    // layouts ask minimumSizeHint() again.
    if (const int least = d->layout.minimumHeight(); least != m_minimumHeight) {
        m_minimumHeight = least;
        updateGeometry();
        emit minimumHeightChanged(least);
    }
}

QSize ChartControl::minimumSizeHint() const
{
    return QSize(QWidget::minimumSizeHint().width(), std::max(QWidget::minimumSizeHint().height(), m_minimumHeight));
}

void ChartControl::redrawData()
{
    // Any change beyond the points themselves needs the full path: stale bands, a plot viewport no
    // longer filling the plot, or an annotation revision not yet shown.
    if (!d->layout.upToDate() || m_plot->viewport() != m_plot->rect() || !d->items.shows(m_model.annotationRevision())) {
        redraw();
        return;
    }
    // Gathers the bottom and left range of every band, in band order, so that two snapshots can be
    // compared element by element.
    const auto ranges = [this] {
        std::vector<QCPRange> r;
        for (QCPAxisRect *rect : d->layout.rects()) {
            r.push_back(rect->axis(QCPAxis::atBottom)->range());
            r.push_back(rect->axis(QCPAxis::atLeft)->range());
        }
        return r;
    };
    const std::vector<QCPRange> before = ranges();
    d->data.refresh();
    d->scales.apply();
    // If refreshing moved any axis, for example when autoscale widened Y, the whole chart must be
    // drawn again.
    if (ranges() != before) {
        redraw();
        return;
    }
    if (!d->data.queueAppended())
        d->data.replot();
}

void ChartControl::reinitialize()
{
    d->layout.invalidate();
    setCursorShape(m_model.cursorShape()); // a template or a loaded chart brings its own
    redraw();
}

void ChartControl::setZoomMode(int mode) { m_model.options().zoomMode = mode; }

void ChartControl::setScrollingZoom(bool on)
{
    m_model.options().scrollingZoom = on;
    // Whether the scroll bars show while zoomed depends on this option.
    d->mouse.updateBars();
}

void ChartControl::setCursorShape(int shape)
{
    m_model.setCursorShape(shape);
    d->mouse.setCursorShape(shape);
}

void ChartControl::setCursor(const QCursor &cursor)
{
    d->mouse.setCustomCursor(cursor);
    // The custom cursor is stored before the shape switches, so it is there when the shape takes
    // effect.
    setCursorShape(kCursorCustom);
}

QRect ChartControl::plotRect() const
{
    d->layout.ensure();
    QRect r;
    for (QCPAxisRect *a : d->layout.rects())
        r = r.isNull() ? a->rect() : r.united(a->rect());
    return r.translated(m_plot->pos());
}

int ChartControl::bandAt(int y) const
{
    d->layout.ensure();
    const std::vector<QCPAxisRect *> &rects = d->layout.rects();
    const int plotY = y - m_plot->pos().y();
    int nearest = 0;
    int distance = INT_MAX;
    for (std::size_t b = 0; b < rects.size(); ++b) {
        const QRect r = rects[b]->rect();
        // The distance is 0 inside a band. Example: bands on rows 0–99 and 110–200 with plotY 105
        // give 6 and 5, so band 1 wins; on ties, the lower band wins.
        const int away = plotY < r.top() ? r.top() - plotY : plotY > r.bottom() ? plotY - r.bottom() : 0;
        if (away < distance) {
            distance = away;
            nearest = int(b);
        }
    }
    return nearest;
}

QPointF ChartControl::pixelToValue(int band, int x, int y) const
{
    const std::vector<QCPAxisRect *> &rects = d->layout.rects();
    if (rects.empty())
        return {};
    d->layout.ensure();
    // An out-of-range band is clamped, so band 5 of three bands reads band 2's axes.
    QCPAxisRect *r = rects[std::size_t(std::clamp(band, 0, int(rects.size()) - 1))];
    const QPoint p = QPoint(x, y) - m_plot->pos();
    return {d->layout.xOf(r->axis(QCPAxis::atBottom)->pixelToCoord(p.x())), r->axis(QCPAxis::atLeft)->pixelToCoord(p.y())};
}

void ChartControl::undoZoom()
{
    d->scales.undoZoom();
    d->scales.apply();
    d->mouse.updateBars();
    d->data.replot();
}

bool ChartControl::zoomed() const { return d->scales.zoomed(); }

void ChartControl::laidOutAt(const QSize &size, const std::function<void()> &draw)
{
    // Bands are balanced for the target size while drawing, then rebalanced for the plot and
    // forcibly laid out again for the screen.
    d->layout.balanceBands(QRect(QPoint(0, 0), size));
    draw();
    d->layout.balanceBands(m_plot->rect());
    d->layout.ensure(true);
}

bool ChartControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_plot) {
        switch (event->type()) {
        case QEvent::Resize:
            d->layout.balanceBands(m_plot->rect());
            break;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            d->mouse.mouseEvent(event);
            break;
        case QEvent::Wheel:
            // The wheel is consumed, so the plot does not also handle it.
            d->mouse.wheelEvent(static_cast<QWheelEvent *>(event));
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChartControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The interaction part reacts after the base class has applied the new size.
    d->mouse.resized();
}

} // namespace qx
