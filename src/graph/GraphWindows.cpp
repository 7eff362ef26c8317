#include "GraphWindows.h"

#include "core/DayCount.h"
#include "meter/MeterSession.h"
#include "ui/WindowContext.h"

#include <QMdiSubWindow>

namespace qx {

TfrmGraph *GraphWindows::create(GraphKind kind, const QString &caption)
{
    auto *graph = new TfrmGraph(m_context, m_annotations, kind, caption);
    QMdiSubWindow *sub = m_context.host.addChild(graph);
    sub->setWindowTitle(caption);
    sub->resize(900, 600);
    sub->show();
    return graph;
}

TfrmGraph *GraphWindows::create(GraphKind kind, const char *captionSource, const QString &suffix)
{
    TfrmGraph *graph = create(kind, QString());
    graph->setCaption(captionSource, suffix);
    return graph;
}

TfrmGraph *GraphWindows::createRealTime()
{
    TfrmGraph *g = create(GraphKind::RealTime, kRealTimeCaption);
    if (QMdiSubWindow *sub = childFrame(g))
        sub->move(sub->x(), 0);
    g->setClearVisible(true);
    const double now = toDayCount(m_context.session.clock().now());
    g->initChart(4, 50, -10, now + 110.0 / 86400.0, now, 100);
    g->followSplitState();
    ChartOptions &o = g->model().options();
    o.noRandomPointsToExport = true;
    o.focalRect = false;
    o.allowBar = false;
    g->model().setLineGapThreshold(1e20);
    g->samplingRatePanel()->setEnabled(true);
    g->showInterval(m_context.session.realTimeRate());
    g->chart()->redraw();
    return g;
}

} // namespace qx
