// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ranges the chart's axes show: each axis's home, from the user's scales or the data,
// and the zoom over it.
#include "ChartModel.h"

#include <qcustomplot.h>

#include <vector>

namespace qx {

class ChartLayout;

class ChartScales {
public:
    ChartScales(const ChartModel &model, const ChartLayout &layout);

    // After the bands were built again.
    void forget();
    // Sets every band's axes to their home, or to the zoom.
    void apply();

    // Zooms the band to the axes' values at a rectangle in the plot (X with `inX`, Y with
    // `inY`, each at least 2 pixels); false when nothing changed.
    bool zoomTo(int band, const QRect &r, bool inX, bool inY);
    void undoZoom();
    bool zoomed() const { return m_zoomed; }
    // The zoomed band (or -1) and the ranges a scroll bar places the zoom in.
    int zoomedBand() const;
    const QCPRange &homeX() const { return m_homeX; }
    const QCPRange &homeY(int band) const { return m_homeY[std::size_t(band)]; }
    const QCPRange &zoomX() const { return m_zoomX; }
    const QCPRange &zoomY() const { return m_zoomY; }
    // Moves the zoom to a scroll bar's position, of `steps` over the home range (false when
    // the zoomed band is gone).
    void scrollX(int position, int steps);
    bool scrollY(int position, int steps);

private:
    // The data's extents, recomputed only when the data changed.
    using Extent = ValueSpan<double>;
    const Extent &dataExtentX();
    const Extent &dataExtentY(std::size_t band);
    void computeHome();

    const ChartModel &m_model;
    const ChartLayout &m_layout;
    // Each is scanned for only when an automatic scale asks for it: a recording on manual
    // scales never walks its points.
    bool m_extentsValid = false;
    quint64 m_extentsRevision = 0;
    Extent m_extentX;
    bool m_extentXKnown = false;
    std::vector<Extent> m_extentY;
    std::vector<bool> m_extentYKnown;
    QCPRange m_homeX;
    std::vector<QCPRange> m_homeY;

    bool m_zoomed = false;
    QCPRange m_zoomX;
    bool m_zoomYSet = false;
    int m_zoomBand = 0;
    QCPRange m_zoomY;
};

} // namespace qx
