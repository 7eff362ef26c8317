// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chart behind every graph window: draws a ChartModel with QCustomPlot (one axis rect
// per Y band), zooms with the mouse, reports clicks, moves and hot spots, and prints.
#include "ChartModel.h"

#include <QCursor>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

class QCustomPlot;
class QPainter;
class QPrinter;

namespace qx {

class Dialogs;

class ChartControl : public QWidget {
    Q_OBJECT
public:
    explicit ChartControl(QWidget *parent = nullptr);
    ~ChartControl() override;

    ChartModel &model() { return m_model; }
    const ChartModel &model() const { return m_model; }

    // Draws the model's current state (after any change).
    void redraw();
    // After new or changed points only (nothing else of the chart changed): while the
    // scales stay where they were and only points were appended, paints just their new
    // segments over the chart on screen; else the whole chart.
    void redrawData();
    // Rebuilds the bands and series after their number or layout changed.
    void reinitialize();

    // Mouse.
    void setZoomMode(int mode);           // 3: both directions
    void setScrollingZoom(bool on);       // scroll bars while zoomed
    void setCursorShape(int shape);       // kCursorArrow, kCursorText
    void setCursor(const QCursor &cursor); // a cursor of our own (kCursorCustom)
    // The mouse in client pixels, as last seen over the chart.
    QPoint mousePosition() const { return m_mouse; }
    // The plotting area of band 0 (left, top, right, bottom) in client pixels; with
    // several bands, the rectangle spanning all of them.
    QRect plotRect() const;
    // The band drawn at a client pixel row (the nearest one outside them all).
    int bandAt(int y) const;
    // X and Y under a client pixel, on the given band's axes.
    QPointF pixelToValue(int band, int x, int y) const;
    void undoZoom();
    bool zoomed() const;

    // The print dialog (through the program's dialogs), then the chart on the printer.
    void printDialog(Dialogs &dialogs);
    // The same on a printer the program keeps, as its printer setup left it.
    void printDialog(Dialogs &dialogs, QPrinter &printer);
    // The print preview of what printDialog() prints on that printer.
    void printPreview(Dialogs &dialogs, QPrinter &printer);
    // What both put on the page: the chart laid out on the printer's printable area, as
    // vectors. The printer is one printDialog() and printPreview() make.
    void printOn(QPrinter &printer);
    // How the chart looks where it is drawn: as on screen, or on paper (printing and PDF):
    // a white background, dark axes, curves in dark enough colours and wider lines, and the
    // heading above the chart.
    enum class Look { Screen, Paper };
    // The heading on paper (the chart's name, start, interval, count), asked for at each
    // drawing; none by default.
    void setPaperHeading(std::function<QString()> heading) { m_paperHeading = std::move(heading); }
    // Draws the chart as vectors (lines and texts) on a device that a painter can begin on
    // (a printer, a PDF or SVG writer), laid out at `size` in its units; false when the
    // painter would not begin.
    bool paintVectors(QPaintDevice &device, const QSize &size, Look look = Look::Screen);
    // Draws the chart into a painter (printing, PDF, images), `target` in its units.
    void render(QPainter &painter, const QRect &target);
    // The chart laid out at the given size as a picture `scale` times as many pixels wide
    // and high (texts and lines grow with it), e.g. for tests and exports.
    QImage toImage(const QSize &size, double scale = 1.0);
    // The size the chart is shown at.
    QSize chartSize() const;

    QCustomPlot *plot() const { return m_plot; }

    // High enough for every band to keep a plot that reads; a smaller window scrolls.
    QSize minimumSizeHint() const override;

signals:
    void clicked();
    void mouseMoved();
    void zoomedIn();
    void dataHotSpot(bool doubleClick, int series, int point);
    void graphHotSpot();
    void graphAnnotHotSpot(bool doubleClick, int slot);
    // A double click on the Y axis (scale and labels) of a band.
    void yAxisDoubleClicked(int band);
    // The height every band needs to keep a plot that reads changed (bands added, fonts).
    void minimumHeightChanged(int height);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Runs `draw` with the chart laid out at `size`, then lays it out for the screen again.
    void laidOutAt(const QSize &size, const std::function<void()> &draw);

    class Impl;
    std::unique_ptr<Impl> d;
    ChartModel m_model;
    QCustomPlot *m_plot = nullptr;
    QPoint m_mouse;
    std::function<QString()> m_paperHeading;
    int m_minimumHeight = 0;
};

} // namespace qx
