// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turning a table window's rows into the four series of a new graph: the first and last
// row give the X range, each row one point, "OL" the value the chart never draws.
#include "TableModel.h"
#include "core/Formats.h"

#include <QCoreApplication>
#include <QString>

namespace qx {

inline constexpr float kTableNullValue = 9999.0f;
inline constexpr int kTableSeries = 4;
inline constexpr int kTableDateColumn = 1;
inline constexpr int kTableTimeColumn = 2;
inline constexpr int kTableFirstChannelColumn = 3;

namespace tableText {
inline QString noGraphData() { return QCoreApplication::translate("TableToGraph", "Pas de données graphiques !"); }
inline QString progressCaption() { return QCoreApplication::translate("TableToGraph", "Graphique en cours"); }
inline QString progressText() { return QCoreApplication::translate("TableToGraph", "Graphique....."); }
// The conversion's own message for a date and time it cannot read.
inline QString notADateTime(const QString &text)
{
    return QCoreApplication::translate("TableToGraph", "'%1' is not a valid date and time").arg(text);
}
} // namespace tableText

// The date and time of data row `row` (0-based) as a day count.
bool readTableTime(const TableModel &table, int row, double &dayCount, QString *error = nullptr);
// A channel cell: "OL" gives kTableNullValue, anything else a number in the user's
// notation.
bool readTableValue(const QString &cell, float &value);

struct TableGraphPlan {
    enum Status {
        Ready,
        NoData,  // the first data row has no date
        BadTime, // the first or last date and time cannot be read: `error` says why
    };
    Status status = Ready;
    int points = 0;     // data rows
    double first = 0;   // X range
    double last = 0;
    QString error;
};
TableGraphPlan planTableGraph(const TableModel &table);

// The rows of one table read for a graph: each distinct date and time text read once, the
// channels straight from the cells' bytes; what each gives is what readTableTime and
// readTableValue give.
class TableRowReader {
public:
    explicit TableRowReader(const TableModel &table) : m_table(table) {}
    bool time(int row, double &dayCount)
    {
        return m_dates.read(m_table.cellUtf8(row, kTableDateColumn), m_table.cellUtf8(row, kTableTimeColumn),
                            dayCount);
    }
    bool value(int row, int channel, float &value) const;

private:
    const TableModel &m_table;
    DateTimeReader m_dates;
    NumberReader m_numbers;
};

// Point `row` of the graph from data row `row`: the time goes to X of all four series,
// then channel after channel to Y. Whatever cannot be read ends the row there; the
// points keep what they had. `sink` offers setX(series, point, double) and
// setY(series, point, float).
template <class Sink>
void convertTableRow(TableRowReader &rows, int row, Sink &sink)
{
    double time = 0;
    if (!rows.time(row, time))
        return;
    for (int s = 0; s < kTableSeries; ++s)
        sink.setX(s, row, time);
    for (int c = 0; c < kTableSeries; ++c) {
        float value = 0;
        if (!rows.value(row, c, value))
            return;
        sink.setY(c, row, value);
    }
}

template <class Sink>
void convertTableRow(const TableModel &table, int row, Sink &sink)
{
    TableRowReader rows(table);
    convertTableRow(rows, row, sink);
}

// Rows `from` to `to` (excluded) into point-major arrays of kTableSeries values per point,
// as the chart model keeps its points.
void convertTableRows(TableRowReader &rows, int from, int to, double *x, float *y);
class ChartModel;
// The whole table as a chart of four series, read as the table-to-graph button reads it,
// for what needs the rows as values without a window (the workbook export).
TableGraphPlan fillChartWithTable(const TableModel &table, ChartModel &chart);

} // namespace qx
