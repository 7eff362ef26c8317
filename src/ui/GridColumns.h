// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Grids whose columns fit their texts: every column at least as wide as its heading and
// its cells, and never narrower than it was laid out.
#include <QObject>
#include <QString>
#include <vector>

class QTableView;

namespace qx {

class GridColumnFit : public QObject {
    Q_OBJECT
public:
    // Rows measured from each end of a long grid: texts of one column share their form (a
    // number growing toward the end, a date, a reading), so the ends tell the width.
    static constexpr int kSampledRows = 200;

    // Takes the view's present column widths as the minimums and follows its model: each
    // change refits once, when the event loop next turns.
    explicit GridColumnFit(QTableView &view);

    // Refits now.
    void fit();

    // The width a cell needs to show `text` whole in `view`: the text in the view's font,
    // the item's margins on both sides and the grid line.
    static int cellWidth(const QTableView &view, const QString &text);

private:
    void schedule();

    QTableView &m_view;
    std::vector<int> m_minimums;
    bool m_scheduled = false;
};

} // namespace qx
