// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphWindows.h"

#include "ChartSetup.h"
#include "core/DayCount.h"
#include "meter/MeterSession.h"
#include "ui/WindowContext.h"

#include <QMdiSubWindow>

namespace qx {

// Adds the window to the host's MDI area, sizes it to 900×600 and shows it. It then keeps the
// bands readable and fits the frame inside the client area.
TfrmGraph *GraphWindows::create(GraphKind kind, const QString &caption)
{
    auto *graph = new TfrmGraph(m_context, m_annotations, kind, caption);
    QMdiSubWindow *sub = m_context.host.addChild(graph);
    sub->setWindowTitle(caption);
    sub->resize(900, 600);
    sub->show();
    graph->keepBandsReadable();
    placeInside(sub, m_context.host.clientSize());
    return graph;
}

TfrmGraph *GraphWindows::create(GraphKind kind, const char *captionSource, const QString &suffix)
{
    // Creates the window with an empty caption, then lets setCaption set the translated caption
    // with the suffix.
    TfrmGraph *graph = create(kind, QString());
    graph->setCaption(captionSource, suffix);
    return graph;
}

TfrmGraph *GraphWindows::createRealTime()
{
    // Moves the real-time frame to the top edge, keeping its x position.
    TfrmGraph *g = create(GraphKind::RealTime, kRealTimeCaption);
    if (QMdiSubWindow *sub = childFrame(g))
        sub->move(sub->x(), 0);
    g->setClearVisible(true);
    // X runs from now to now + 110 s, that is 110/86400 days, over 100 points. initChart must run
    // before the split state and options are set.
    const double now = toDayCount(m_context.session.clock().now());
    g->initChart(kRealTimeSeries, kRealTimeMaxY, kRealTimeMinY, now + kRealTimeSpanDays, now, kRealTimePoints);
    g->followSplitState();
    ChartOptions &o = g->model().options();
    o.noRandomPointsToExport = true;
    o.focalRect = false;
    o.allowBar = false;
    g->model().setLineGapThreshold(1e20);
    g->setSamplingRateEnabled(true);
    g->showInterval(m_context.session.realTimeRate());
    // Redraws once, after every option and the interval are set.
    g->redrawChart();
    return g;
}

} // namespace qx
