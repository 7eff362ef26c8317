// SPDX-License-Identifier: GPL-3.0-or-later
// Printing and pictures of the chart: the print dialog and preview, vectors on a printer,
// PDF or SVG writer, and pixels into a painter or an image, each laid out at its own size.
#include "ChartControl.h"

#include "ui/Dialogs.h"

#include <qcustomplot.h>

#include <QFontMetrics>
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
    paintVectors(printer, page.size(), Look::Paper);
}

namespace {

// The screen's black chart would print as a block of ink with hairlines on it: on paper
// the chart is drawn on white, with dark axes and texts, and wider curves in colours dark
// enough to read. The chart's own colours come back afterwards.
class PaperLook {
public:
    PaperLook(ChartControl &chart, bool on) : m_chart(chart), m_on(on), m_saved(chart.model().colors())
    {
        if (!m_on)
            return;
        constexpr int kInk = 0x303030;
        constexpr int kPaper = 0xFFFFFF;
        m_chart.model().setColors(kInk, kPaper, kPaper, kInk);
        m_chart.redraw();
        QCustomPlot *plot = m_chart.plot();
        for (int i = 0; i < plot->plottableCount(); ++i) {
            QCPAbstractPlottable *curve = plot->plottable(i);
            QPen pen = curve->pen();
            QColor color = pen.color();
            if (color.lightness() > kLightest)
                color = color.darker(kDarker);
            pen.setColor(color);
            pen.setWidthF(kCurveWidth);
            curve->setPen(pen);
        }
    }
    ~PaperLook()
    {
        if (!m_on)
            return;
        m_chart.model().setColors(m_saved.fore, m_saved.back, m_saved.desk, m_saved.text);
        m_chart.redraw();
    }
    PaperLook(const PaperLook &) = delete;
    PaperLook &operator=(const PaperLook &) = delete;

private:
    static constexpr int kLightest = 150; // cyan, yellow, light green…
    static constexpr int kDarker = 170;
    static constexpr double kCurveWidth = 1.6;
    ChartControl &m_chart;
    bool m_on;
    ChartColors m_saved;
};

} // namespace

bool ChartControl::paintVectors(QPaintDevice &device, const QSize &size, Look look)
{
    redraw();
    const bool paper = look == Look::Paper;
    PaperLook paperLook(*this, paper);
    QCPPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setMode(QCPPainter::pmVectorized);
    const int w = std::max(1, size.width()), h = std::max(1, size.height());
    // The heading takes the lines it needs above the chart.
    const QString heading = paper && m_paperHeading ? m_paperHeading() : QString();
    int top = 0;
    if (!heading.isEmpty()) {
        QFont font = this->font();
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QRect room(0, 0, w, h / 4);
        const QRect used = painter.boundingRect(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, heading);
        painter.drawText(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, heading);
        top = std::min(used.height() + QFontMetrics(font).height() / 2, h / 4);
        painter.translate(0, top);
    }
    const int chartHeight = std::max(1, h - top);
    laidOutAt(QSize(w, chartHeight), [&] { m_plot->toPainter(&painter, w, chartHeight); });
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
