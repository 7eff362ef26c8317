// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartInteraction.h"

#include "ChartControl.h"
#include "ChartData.h"
#include "ChartItems.h"
#include "ChartLayout.h"
#include "ChartScales.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>
#include <QPointer>
#include <QRubberBand>
#include <QScrollBar>

namespace qx {

namespace {

// The scroll bars work in whole steps: a band's home range spans 0 to kScrollSteps, so the view's
// size and place are kept to one part in ten thousand.
constexpr int kScrollSteps = 10000;
// Pixels (Manhattan length) the mouse must move with the left button down before a press becomes a
// rubber-band drag; smaller moves still count as a click.
constexpr int kDragThreshold = 4;
// What one notch of the wheel shrinks the view to.
constexpr double kWheelZoom = 0.8;

} // namespace

// The scroll bars are children of the control and the rubber band a child of the plot, so Qt
// deletes them with their parents; all three stay hidden until updateBars or a drag shows them.
ChartInteraction::ChartInteraction(ChartControl &control, QPoint &mouse, ChartLayout &layout, ChartScales &scales,
                                   const ChartItems &items, ChartData &data)
    : m_control(control), m_mouse(mouse), m_layout(layout), m_scales(scales), m_items(items), m_data(data),
      m_hbar(new QScrollBar(Qt::Horizontal, &control)), m_vbar(new QScrollBar(Qt::Vertical, &control)),
      m_rubber(new QRubberBand(QRubberBand::Rectangle, control.plot()))
{
    m_hbar->setObjectName(QStringLiteral("chartHScroll"));
    m_vbar->setObjectName(QStringLiteral("chartVScroll"));
    m_hbar->hide();
    m_vbar->hide();
    m_rubber->hide();
    // A scroll bar move sets the scales, applies them to the axes and asks for a whole replot,
    // since the ranges change and queued segments no longer fit.
    QObject::connect(m_hbar, &QScrollBar::valueChanged, &control, [this](int v) {
        m_scales.scrollX(v, kScrollSteps);
        m_scales.apply();
        m_data.replot();
    });
    QObject::connect(m_vbar, &QScrollBar::valueChanged, &control, [this](int v) {
        // scrollY refuses when no band is zoomed in Y; nothing is applied or redrawn then.
        if (!m_scales.scrollY(v, kScrollSteps))
            return;
        m_scales.apply();
        m_data.replot();
    });
}

void ChartInteraction::updateBars()
{
    // Bars show only while zoomed and with the scrolling-zoom option on; each one also needs a
    // home range of nonzero size, which keeps the division by `span` from being by zero.
    const bool show = m_scales.zoomed() && m_control.model().options().scrollingZoom;
    const auto place = [](QScrollBar *bar, const QCPRange &home, const QCPRange &view, bool inverted) {
        const double span = home.size();
        // Example: home 0..100, view 20..45: page = lround(10000 × 25 / 100) = 2500, bar range
        // 0..7500, value lround(10000 × 20 / 100) = 2000.
        const int page = std::clamp(int(std::lround(kScrollSteps * view.size() / span)), 1, kScrollSteps);
        // For Y the offset is measured down from the home's upper end, so the bar's top matches
        // the top of the axis.
        const double offset = inverted ? home.upper - view.upper : view.lower - home.lower;
        // Without the blocker, setRange and setValue would emit valueChanged and scroll the scales
        // back through the lambdas above.
        const QSignalBlocker block(bar);
        bar->setRange(0, kScrollSteps - page);
        bar->setPageStep(page);
        bar->setSingleStep(std::max(1, page / 10));
        bar->setValue(std::clamp(int(std::lround(kScrollSteps * offset / span)), 0, kScrollSteps - page));
    };
    const int band = m_scales.zoomedBand();
    const bool showH = show && m_scales.homeX().size() > 0;
    const bool showV = show && band >= 0 && m_scales.homeY(band).size() > 0;
    if (showH)
        place(m_hbar, m_scales.homeX(), m_scales.zoomX(), false);
    if (showV)
        place(m_vbar, m_scales.homeY(band), m_scales.zoomY(), true);
    m_hbar->setVisible(showH);
    m_vbar->setVisible(showV);
}

void ChartInteraction::zoomTo(const QRect &r)
{
    // m_pressBand is -1 when the press was outside every band; the size check keeps an index from
    // a layout since rebuilt from reaching rects().
    if (m_pressBand < 0 || m_pressBand >= int(m_layout.rects().size()))
        return;
    // Zoom modes: 1 zooms X only, 2 Y only, 3 both; with 0 no drag is started (see mouseEvent).
    const int mode = m_control.model().options().zoomMode;
    if (!m_scales.zoomTo(m_pressBand, r, mode == 1 || mode == 3, mode == 2 || mode == 3))
        return;
    m_scales.apply();
    updateBars();
    m_data.replot();
    emit m_control.zoomedIn();
}

int ChartInteraction::bandAt(const QPoint &pos) const
{
    // The first band whose plot rectangle holds the point, or -1 for margins, legend and gaps
    // between bands.
    const std::vector<QCPAxisRect *> &rects = m_layout.rects();
    for (std::size_t b = 0; b < rects.size(); ++b)
        if (rects[b]->rect().contains(pos))
            return int(b);
    return -1;
}

// The band whose Y axis (the margin left of its plot, beside it) holds the position.
int ChartInteraction::yAxisAt(const QPoint &pos) const
{
    const std::vector<QCPAxisRect *> &rects = m_layout.rects();
    for (std::size_t b = 0; b < rects.size(); ++b) {
        const QRect plotArea = rects[b]->rect();
        const QRect outer = rects[b]->outerRect();
        if (pos.x() >= outer.left() && pos.x() < plotArea.left() && pos.y() >= plotArea.top()
            && pos.y() <= plotArea.bottom())
            return int(b);
    }
    return -1;
}

bool ChartInteraction::dataPointAt(const QPoint &pos, int &seriesOut, int &pointOut) const
{
    // Only the band under the mouse is searched, and each of its series' points is tested: the
    // cost grows with series × points per call.
    const int band = bandAt(pos);
    if (band < 0)
        return false;
    const ChartModel &m = m_control.model();
    const QCPAxis *x = m_layout.rects()[std::size_t(band)]->axis(QCPAxis::atBottom);
    const QCPAxis *y = m_layout.rects()[std::size_t(band)]->axis(QCPAxis::atLeft);
    // The best squared distance starts just past the squared tolerance, so only points near enough
    // can be taken; the nearest one wins.
    double best = kHitTolerance * kHitTolerance + 1;
    bool found = false;
    for (int s = 0; s < m.seriesCount(); ++s) {
        if (m.bandOfSeries(s) != band)
            continue;
        for (int p = 0; p < m.pointCount(); ++p) {
            const float v = m.getY(s, p);
            const double key = m_layout.keyOf(m.getX(s, p));
            // Null values, NaNs and keys the layout cannot place are never hit.
            if (!std::isfinite(v) || v == m.nullY() || !std::isfinite(key))
                continue;
            const double dx = x->coordToPixel(key) - pos.x();
            // Points farther than the tolerance in X are dropped before their Y pixel is computed.
            if (std::abs(dx) > kHitTolerance)
                continue;
            const double dy = y->coordToPixel(v) - pos.y();
            const double d = dx * dx + dy * dy;
            if (d < best) {
                best = d;
                seriesOut = s;
                pointOut = p;
                found = true;
            }
        }
    }
    return found;
}

void ChartInteraction::hotSpots(const QPoint &pos, bool doubleClick)
{
    // A handler of any signal emitted here may destroy the control; `alive` turns null then and
    // nothing further is touched.
    const QPointer<ChartControl> alive(&m_control);
    const ChartOptions &o = m_control.model().options();
    if (o.annotationHotSpots) {
        const int slot = m_items.annotationAt(pos);
        if (slot >= 0) {
            emit m_control.graphAnnotHotSpot(doubleClick, slot);
            if (!alive)
                return;
        }
    }
    int s = 0, p = 0;
    if (m_control.model().options().dataHotSpots && dataPointAt(pos, s, p)) {
        emit m_control.dataHotSpot(doubleClick, s, p);
        if (!alive)
            return;
    }
    if (m_control.model().options().graphHotSpots && bandAt(pos) >= 0)
        emit m_control.graphHotSpot();
}

void ChartInteraction::press(const QPoint &pos)
{
    // The press position is kept in plot coordinates; m_mouse, shared with the control, in the
    // control's.
    m_mouse = m_control.plot()->mapTo(&m_control, pos);
    m_pressed = true;
    m_dragging = false;
    m_pressPos = pos;
    m_pressBand = bandAt(pos);
}

void ChartInteraction::release(const QPoint &pos)
{
    const QPointer<ChartControl> alive(&m_control);
    m_pressed = false;
    m_mouse = m_control.plot()->mapTo(&m_control, pos);
    if (m_dragging) {
        m_dragging = false;
        m_rubber->hide();
        // The rubber band's rectangle clipped to the band where the press began; m_dragging is
        // only set when that band exists.
        zoomTo(QRect(m_pressPos, pos).normalized() & m_layout.rects()[std::size_t(m_pressBand)]->rect());
    } else if (m_afterDoubleClick) {
        m_afterDoubleClick = false; // the second release of a double click is no click
    } else {
        emit m_control.clicked();
        if (alive)
            hotSpots(pos, false);
    }
}

void ChartInteraction::mouseEvent(QEvent *event)
{
    auto *me = static_cast<QMouseEvent *>(event);
    const QPoint pos = me->position().toPoint();
    // The bands are laid out before any hit test, so the rectangles are current.
    m_layout.ensure();
    switch (event->type()) {
    case QEvent::MouseMove:
        m_mouse = m_control.plot()->mapTo(&m_control, pos);
        // While panning, moves drag the view and never start a rubber-band zoom.
        if (m_panning) {
            panBy(pos - m_panFrom);
            m_panFrom = pos;
            emit m_control.mouseMoved();
            break;
        }
        if (m_pressed && !m_dragging && m_control.model().options().zoomMode != 0 && m_pressBand >= 0
            && (pos - m_pressPos).manhattanLength() > kDragThreshold)
            m_dragging = true;
        if (m_dragging) {
            m_rubber->setGeometry(QRect(m_pressPos, pos).normalized() & m_layout.rects()[std::size_t(m_pressBand)]->rect());
            m_rubber->show();
        }
        emit m_control.mouseMoved();
        break;
    case QEvent::MouseButtonPress:
        // The middle button, or the left one with Shift, drags the view along.
        if (me->button() == Qt::MiddleButton
            || (me->button() == Qt::LeftButton && me->modifiers().testFlag(Qt::ShiftModifier))) {
            m_panBand = bandAt(pos);
            // A pan starting outside every band does nothing.
            m_panning = m_panBand >= 0;
            m_panFrom = pos;
        } else if (me->button() == Qt::LeftButton) {
            press(pos);
        }
        break;
    case QEvent::MouseButtonRelease:
        // Any button's release ends a pan, and is not taken as a click.
        if (m_panning) {
            m_panning = false;
            break;
        }
        if (me->button() == Qt::LeftButton && m_pressed)
            release(pos);
        break;
    case QEvent::MouseButtonDblClick:
        if (me->button() == Qt::LeftButton) {
            press(pos);
            // The double click's own release must not emit clicked again.
            m_afterDoubleClick = true;
            // A double click on a band's Y axis margin goes to that signal alone; hot spots are
            // not tried.
            if (const int axis = yAxisAt(pos); axis >= 0) {
                emit m_control.yAxisDoubleClicked(axis);
                break;
            }
            hotSpots(pos, true);
        }
        break;
    default:
        break;
    }
}

void ChartInteraction::resized()
{
    // The bands may have moved, so a rubber band or pan in progress would point at stale
    // rectangles.
    m_rubber->hide();
    m_dragging = false;
    m_panning = false;
}

void ChartInteraction::wheelEvent(QWheelEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int band = bandAt(pos);
    const int delta = event->angleDelta().y();
    if (band < 0 || delta == 0)
        return;
    event->accept();
    // The time axis, or with Ctrl the band's Y axis, zooms about the point under the mouse.
    const bool inY = event->modifiers().testFlag(Qt::ControlModifier);
    // Example: one notch away (delta 120) gives 0.8; with a 500-pixel plot and the mouse 100
    // pixels from its left, the new rectangle starts 80 pixels left of the mouse and is 400 wide,
    // keeping the same key under the mouse. A notch toward the user gives 1.25 and zooms out.
    const double factor = std::pow(kWheelZoom, delta / 120.0); // away from the user: closer
    const QRect plot = m_layout.rects()[std::size_t(band)]->rect();
    QRect r = plot;
    if (inY) {
        r.setTop(pos.y() - int(std::lround((pos.y() - plot.top()) * factor)));
        r.setHeight(std::max(2, int(std::lround(plot.height() * factor))));
    } else {
        r.setLeft(pos.x() - int(std::lround((pos.x() - plot.left()) * factor)));
        r.setWidth(std::max(2, int(std::lround(plot.width() * factor))));
    }
    // When zoomTo changes nothing, there is no apply, no replot and no zoomedIn.
    if (!m_scales.zoomTo(band, r, !inY, inY))
        return;
    m_scales.apply();
    updateBars();
    m_data.replot();
    emit m_control.zoomedIn();
}

void ChartInteraction::panBy(const QPoint &delta)
{
    if (m_panBand < 0 || m_panBand >= int(m_layout.rects().size()) || delta.isNull())
        return;
    // The view moves with the mouse: the band's plot seen from the other side of the drag.
    const QRect plot = m_layout.rects()[std::size_t(m_panBand)]->rect().translated(-delta);
    // Y pans only in the band already zoomed in Y; elsewhere a drag moves the time axis alone.
    const bool inY = m_scales.zoomedBand() == m_panBand && delta.y() != 0;
    // Example: a drag of 10 pixels right moves the rectangle 10 pixels left, so the view shows
    // keys 10 pixels' worth earlier.
    if (!m_scales.zoomTo(m_panBand, plot, delta.x() != 0, inY))
        return;
    m_scales.apply();
    updateBars();
    m_data.replot();
    emit m_control.zoomedIn();
}

void ChartInteraction::setCursorShape(int shape)
{
    // The custom shape falls back to the arrow until setCustomCursor has given one.
    if (shape == kCursorText)
        m_control.plot()->setCursor(Qt::IBeamCursor);
    else if (shape == kCursorCustom && m_hasCustomCursor)
        m_control.plot()->setCursor(m_customCursor);
    else
        m_control.plot()->setCursor(Qt::ArrowCursor);
}

void ChartInteraction::setCustomCursor(const QCursor &cursor)
{
    m_customCursor = cursor;
    m_hasCustomCursor = true;
}

} // namespace qx
