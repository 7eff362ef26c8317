// SPDX-License-Identifier: GPL-3.0-or-later
#include "TablePrintLayout.h"

#include "logger/TableModel.h"

#include <algorithm>

namespace qx {

QString printedLine(const QStringList &cells)
{
    // A cell that fills its column still keeps one blank before the next: a date and a
    // time never run together.
    QString line;
    for (qsizetype c = 0; c < cells.size(); ++c) {
        const int width = c == 2 ? kPrintTimeColumnWidth : kPrintColumnWidth;
        line += cells[c].leftJustified(width);
        if (cells[c].size() >= width)
            line += QLatin1Char(' ');
    }
    return line;
}

QString printedTableLine(const TableModel &table, int gridRow)
{
    if (gridRow == 0)
        return printedLine(TableModel::headings());
    QStringList cells;
    for (int c = 0; c < TableModel::kColumns; ++c)
        cells << table.cell(gridRow - 1, c);
    return printedLine(cells);
}

PrintPage printPage(int pageHeight, int lineHeight)
{
    PrintPage page;
    page.lineHeight = std::max(lineHeight, 1);
    // A page lower than one line still takes one: every row is printed, none divides by 0.
    page.linesPerPage = std::max(pageHeight / page.lineHeight, 1);
    return page;
}

PrintPlace printPlace(int line, const PrintPage &page)
{
    PrintPlace place;
    place.page = line / page.linesPerPage + 1;
    place.y = (line % page.linesPerPage) * page.lineHeight + page.lineHeight;
    place.newPage = line > 0 && line % page.linesPerPage == 0;
    return place;
}

} // namespace qx
