// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableToGraph.h"

#include "chart/ChartModel.h"
#include "core/Formats.h"

namespace qx {

// The date and time cells are joined with one space and parsed together; on failure the joined
// text goes into the message, which is optional.
bool readTableTime(const TableModel &table, int row, double &dayCount, QString *error)
{
    const QString text = table.cell(row, kTableDateColumn) + QLatin1Char(' ') + table.cell(row, kTableTimeColumn);
    if (parseDateTimeText(text, dayCount))
        return true;
    if (error)
        *error = tableText::notADateTime(text);
    return false;
}

bool readTableValue(const QString &cell, float &value)
{
    // "OL" becomes kTableNullValue, which fillChartWithTable makes the chart's null Y.
    if (cell == QLatin1String("OL")) {
        value = kTableNullValue;
        return true;
    }
    double v = 0;
    if (!parseLocaleDouble(cell, v))
        return false;
    value = float(v);
    return true;
}

bool TableRowReader::value(int row, int channel, float &value) const
{
    // Same rule as readTableValue, but it reads the kept UTF-8 bytes so that no QString is built
    // per cell; channel 0 is column kTableFirstChannelColumn.
    const QByteArrayView cell = m_table.cellUtf8(row, kTableFirstChannelColumn + channel);
    if (cell == QByteArrayView("OL")) {
        value = kTableNullValue;
        return true;
    }
    double v = 0;
    if (!m_numbers.read(cell, v))
        return false;
    value = float(v);
    return true;
}

void convertTableRows(TableRowReader &rows, int from, int to, double *x, float *y)
{
    struct ArraySink {
        double *x;
        float *y;
        // Interleaved layout: point p of series s sits at p × kTableSeries + s.
        void setX(int s, int p, double v) { x[std::size_t(p) * kTableSeries + std::size_t(s)] = v; }
        void setY(int s, int p, float v) { y[std::size_t(p) * kTableSeries + std::size_t(s)] = v; }
    } sink{x, y};
    for (int r = from; r < to; ++r)
        convertTableRow(rows, r, sink);
}

TableGraphPlan planTableGraph(const TableModel &table)
{
    TableGraphPlan plan;
    // An empty table, or an empty date in the first row, counts as no data.
    if (table.rowCount() == 0 || table.cell(0, kTableDateColumn).isEmpty()) {
        plan.status = TableGraphPlan::NoData;
        return plan;
    }
    plan.points = table.rowCount();
    // Only the first and last rows' times are checked here; rows in between are not.
    if (!readTableTime(table, 0, plan.first, &plan.error) ||
        !readTableTime(table, plan.points - 1, plan.last, &plan.error))
        plan.status = TableGraphPlan::BadTime;
    return plan;
}

} // namespace qx

namespace qx {

TableGraphPlan fillChartWithTable(const TableModel &table, ChartModel &chart)
{
    const TableGraphPlan plan = planTableGraph(table);
    // The chart is only touched when the plan is Ready, and the plan is returned either way so the
    // caller can report its status.
    if (plan.status != TableGraphPlan::Ready)
        return plan;
    chart.setSeriesCount(kTableSeries);
    chart.setNullY(kTableNullValue);
    chart.setPointCount(plan.points);
    for (int r = 0; r < plan.points; ++r)
        convertTableRow(table, r, chart);
    return plan;
}

} // namespace qx
