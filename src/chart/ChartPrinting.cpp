// SPDX-License-Identifier: GPL-3.0-or-later
// Printing and pictures of the chart: the print dialog and preview, vectors on a printer,
// PDF or SVG writer, and pixels into a painter or an image, each laid out at its own size.
#include "ChartControl.h"

#include "ui/Dialogs.h"

#include <qcustomplot.h>

#include <QPointer>
#include <QPrinter>

namespace qx {

namespace {

// A printer like `printer` (its destination, page and options), laid out at screen
// resolution whatever the chosen printer's: the chart keeps its proportions and font
// sizes; the output stays vector graphics.
std::unique_ptr<QPrinter> screenPrinter(const QPrinter &printer)
{
    auto out = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    out->setPrinterName(printer.printerName());
    out->setOutputFormat(printer.outputFormat());
    out->setOutputFileName(printer.outputFileName());
    out->setPageLayout(printer.pageLayout());
    out->setCopyCount(printer.copyCount());
    out->setColorMode(printer.colorMode());
    out->setDuplex(printer.duplex());
    return out;
}

} // namespace

void ChartControl::printDialog(Dialogs &dialogs)
{
    // Screen resolution keeps the chart's proportions and font sizes; the output stays
    // vector graphics.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printDialog(dialogs, printer);
}

void ChartControl::printDialog(Dialogs &dialogs, QPrinter &printer)
{
    if (!dialogs.print(this, printer))
        return;
    printOn(*screenPrinter(printer));
}

void ChartControl::printPreview(Dialogs &dialogs, QPrinter &printer)
{
    const std::unique_ptr<QPrinter> out = screenPrinter(printer);
    const QPointer<ChartControl> alive(this);
    dialogs.printPreview(this, *out, [this, alive](QPrinter &p) {
        if (alive)
            printOn(p);
    });
}

void ChartControl::printOn(QPrinter &printer)
{
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The printing service reports its own failures.
    paintVectors(printer, page.size());
}

bool ChartControl::paintVectors(QPaintDevice &device, const QSize &size)
{
    redraw();
    QCPPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setMode(QCPPainter::pmVectorized);
    const int w = std::max(1, size.width()), h = std::max(1, size.height());
    laidOutAt(QSize(w, h), [&] { m_plot->toPainter(&painter, w, h); });
    return painter.end();
}

void ChartControl::render(QPainter &painter, const QRect &target)
{
    if (target.width() <= 0 || target.height() <= 0)
        return;
    redraw();
    // Laid out at screen proportions, drawn at up to four times that for the target.
    const double dpi = painter.device() ? painter.device()->logicalDpiX() : 96;
    const double scale = std::clamp(dpi / 96.0, 1.0, 16.0);
    const int w = std::max(1, int(target.width() / scale));
    const int h = std::max(1, int(target.height() / scale));
    const double detail = std::clamp(std::min(target.width() / double(w), target.height() / double(h)), 1.0, 4.0);
    QPixmap picture;
    laidOutAt(QSize(w, h), [&] { picture = m_plot->toPixmap(w, h, detail); });
    painter.drawPixmap(target, picture);
}

QSize ChartControl::chartSize() const { return m_plot->size(); }

QImage ChartControl::toImage(const QSize &size, double scale)
{
    if (size.width() <= 0 || size.height() <= 0 || !(scale > 0))
        return {};
    redraw();
    QImage image;
    laidOutAt(size, [&] { image = m_plot->toPixmap(size.width(), size.height(), scale).toImage(); });
    return image;
}

} // namespace qx
