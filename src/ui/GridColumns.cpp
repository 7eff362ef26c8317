// SPDX-License-Identifier: GPL-3.0-or-later
#include "GridColumns.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace qx {

GridColumnFit::GridColumnFit(QTableView &view) : QObject(&view), m_view(view)
{
    // Widths at construction become per-column floors. Columns added later start from the header's
    // default section size in fit.
    const QHeaderView *header = view.horizontalHeader();
    for (int c = 0; c < header->count(); ++c)
        m_minimums.push_back(header->sectionSize(c));
    // Only the model present now is followed. Each signal merely schedules, so a burst of inserted
    // rows costs one fit.
    if (QAbstractItemModel *model = view.model()) {
        connect(model, &QAbstractItemModel::modelReset, this, &GridColumnFit::schedule);
        connect(model, &QAbstractItemModel::rowsInserted, this, &GridColumnFit::schedule);
        connect(model, &QAbstractItemModel::dataChanged, this, &GridColumnFit::schedule);
        connect(model, &QAbstractItemModel::headerDataChanged, this, &GridColumnFit::schedule);
    }
}

int GridColumnFit::cellWidth(const QTableView &view, const QString &text)
{
    // As the item view draws its text: inside the focus frame margin plus one on each side.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    const int gridLine = view.showGrid() ? 1 : 0;
    return int(std::ceil(QFontMetricsF(view.font()).horizontalAdvance(text))) + 2 * margin + gridLine;
}

void GridColumnFit::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    // With `this` as context, the call is dropped if the fitter is destroyed first. Clearing the
    // flag before fit lets changes made during the fit schedule another.
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        fit();
    });
}

void GridColumnFit::fit()
{
    const QAbstractItemModel *model = m_view.model();
    if (!model)
        return;
    QHeaderView *header = m_view.horizontalHeader();
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    const auto measured = [&](int row) { return row < kSampledRows || row >= rows - kSampledRows; };
    for (int c = 0; c < columns; ++c) {
        // Starts from the column's floor, then takes the heading's size hint if wider.
        int width = std::size_t(c) < m_minimums.size() ? m_minimums[std::size_t(c)] : header->defaultSectionSize();
        width = std::max(width, header->sectionSizeHint(c));
        // Visits only the first and last kSampledRows rows. With 1000 rows, the step after row 199
        // jumps to 800. With 300 rows every row is visited, since the two ends overlap.
        for (int r = 0; r < rows; r = measured(r + 1) ? r + 1 : std::max(r + 1, rows - kSampledRows)) {
            const QString text = model->data(model->index(r, c), Qt::DisplayRole).toString();
            if (!text.isEmpty())
                width = std::max(width, cellWidth(m_view, text));
        }
        // Never narrower than now: a column the user widened stays so.
        if (header->sectionSize(c) < width)
            header->resizeSection(c, width);
    }
}

} // namespace qx
