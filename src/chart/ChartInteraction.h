// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the mouse does on the chart: zoom with a rubber band, scroll bars while zoomed,
// clicks and hot spots reported to the chart's signals, the cursor.
#include <QCursor>
#include <QPoint>

class QEvent;
class QRubberBand;
class QScrollBar;
class QWheelEvent;

namespace qx {

class ChartControl;
class ChartData;
class ChartItems;
class ChartLayout;
class ChartScales;

class ChartInteraction {
public:
    // `mouse` is where the control tells the mouse was last seen.
    ChartInteraction(ChartControl &control, QPoint &mouse, ChartLayout &layout, ChartScales &scales,
                     const ChartItems &items, ChartData &data);

    QScrollBar *hbar() const { return m_hbar; }
    QScrollBar *vbar() const { return m_vbar; }
    // Shows the scroll bars that place the zoom, while zoomed with scrolling zoom on.
    void updateBars();
    void mouseEvent(QEvent *event);
    // The wheel zooms the time axis (with Ctrl the Y axis) about the mouse.
    void wheelEvent(QWheelEvent *event);
    // A resize ends a drag.
    void resized();
    void setCursorShape(int shape);
    void setCustomCursor(const QCursor &cursor);

private:
    int bandAt(const QPoint &plotPos) const;
    int yAxisAt(const QPoint &plotPos) const;
    bool dataPointAt(const QPoint &plotPos, int &series, int &point) const;
    void hotSpots(const QPoint &plotPos, bool doubleClick);
    void zoomTo(const QRect &plotRect);
    void press(const QPoint &pos);
    void release(const QPoint &pos);
    void panBy(const QPoint &delta);

    ChartControl &m_control;
    QPoint &m_mouse;
    ChartLayout &m_layout;
    ChartScales &m_scales;
    const ChartItems &m_items;
    ChartData &m_data;
    QScrollBar *m_hbar;
    QScrollBar *m_vbar;
    QRubberBand *m_rubber;
    QCursor m_customCursor;
    bool m_hasCustomCursor = false;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_afterDoubleClick = false;
    QPoint m_pressPos;
    int m_pressBand = -1;
    bool m_panning = false;
    QPoint m_panFrom;
    int m_panBand = -1;
};

} // namespace qx
