// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drawing the chart's data: one curve per series, fed from the model through its envelope,
// painted straight onto the screen; points appended while the scales stay are painted as
// new segments over what the screen shows.
#include "ChartModel.h"
#include "SeriesEnvelope.h"

#include <qcustomplot.h>

#include <QRegion>
#include <climits>
#include <functional>
#include <vector>

namespace qx {

class ChartItems;
class ChartLayout;
class Curve;

// The chart component drawing straight onto the screen. Its own way keeps a picture of
// the plot (a screenful of memory) that every replot clears, draws and copies; here a
// replot asks for a paint, which draws the plot onto the window's picture, and new
// segments of the curves are painted over what is there (ChartControl::redrawData).
class ChartPlot : public QCustomPlot {
public:
    explicit ChartPlot(QWidget *parent);
    std::function<void(QPaintEvent *)> paint;
    // The whole plot, as the component draws it into pictures of its own.
    void drawPlot(QCPPainter *painter);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *) override;
};

class ChartData {
public:
    ChartData(ChartModel &model, ChartLayout &layout, const ChartItems &items, ChartPlot *plot);

    // Takes the curves away (before the bands they lie on go); makeCurves() puts one per
    // series on its band once the bands are built again.
    void forget();
    void makeCurves();
    // Pens, names and legend entries of the curves.
    void applyLook();
    // Brings the envelopes up to the model's points.
    void refresh();
    // Appended points only, the scales where they were: their segments are queued to be
    // painted over the plot on screen, and only their part of it is painted. False when
    // the plot must be drawn again whole.
    bool queueAppended();
    // The whole plot at the next paint.
    void replot();
    void paint(QPaintEvent *event);

    // What a curve asks when it is drawn.
    void drawCurve(QCPPainter *painter, int series, Curve &curve);
    bool curveRange(int series, bool keys, QCPRange &range) const;

private:
    struct SeriesView {
        Curve *curve = nullptr;
        SeriesEnvelope envelope;
        int drawn = 0;               // points the plot on screen shows
        int queued = 0;              // points whose segments are waiting to be painted
        int changedFrom = INT_MAX;   // the first point changed since
        std::vector<QLine> appended; // those segments
    };
    // What the picture on screen was drawn for: the plot's size and each band's place and
    // ranges.
    struct PictureKey {
        QRect viewport;
        std::vector<QRect> rects;
        std::vector<QCPRange> ranges;
        bool operator==(const PictureKey &o) const;
    };
    SeriesPoints pointsOf(int series) const;
    PictureKey pictureKey() const;
    void paintAppended(QCPPainter &painter);

    ChartModel &m_model;
    ChartLayout &m_layout;
    const ChartItems &m_items;
    ChartPlot *m_plot;
    std::vector<SeriesView> m_series;
    bool m_valid = false;
    bool m_inReplot = false;     // painting the whole plot on screen
    bool m_pictureValid = false; // the screen shows the plot as drawn for `m_picture`
    PictureKey m_picture;
    QRegion m_appendedArea;      // where queued segments are to be painted
    quint64 m_shownRevision = 0;
    int m_shownPoints = 0;
    quint32 m_shownNull = 0;
    double m_shownGap = 0;
    bool m_shownDateX = false;
};

} // namespace qx
