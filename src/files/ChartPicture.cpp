// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartPicture.h"

#include "chart/ChartControl.h"

#include <QImage>
#include <QIODevice>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>

namespace qx {

bool writeChartPicture(ChartControl &chart, PictureKind kind, QIODevice &out, const QString &title)
{
    // The size is at least 1×1, so an empty chart still gives a picture and the PDF page below
    // never gets a zero side.
    const QSize size = chart.chartSize().expandedTo(QSize(1, 1));
    // Vectors laid out at the screen's resolution keep the chart's proportions and the
    // sizes of its texts.
    const int dpi = chart.logicalDpiX() > 0 ? chart.logicalDpiX() : 96;
    switch (kind) {
    case PictureKind::Png:
    case PictureKind::Png2x: {
        // Png2x passes a scale of 2.0 to toImage and Png passes 1.0, both for the same logical
        // size; a null image counts as a failure before anything is saved.
        const QImage image = chart.toImage(size, kind == PictureKind::Png2x ? 2.0 : 1.0);
        return !image.isNull() && image.save(&out, "PNG");
    }
    case PictureKind::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&out);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setResolution(dpi);
        svg.setTitle(title);
        return chart.paintVectors(svg, size);
    }
    case PictureKind::Pdf: {
        QPdfWriter pdf(&out);
        pdf.setResolution(dpi);
        // The page is in points, at pixels × 72 / dpi: a 960×480 chart at 96 dpi gives a 720×360
        // pt page, and ExactMatch keeps that size rather than a standard paper size near it.
        pdf.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / dpi, size.height() * 72.0 / dpi), QPageSize::Point,
                                  QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("QX736"));
        return chart.paintVectors(pdf, size, ChartControl::Look::Paper);
    }
    }
    // Reached only for a kind outside the cases above; nothing is written then.
    return false;
}

} // namespace qx
