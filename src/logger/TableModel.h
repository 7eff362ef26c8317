// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of a table window: number, date, time and the four channels as text. Rows are
// kept as UTF-8 in large blocks, each with the ends of its cells, so a million rows stay
// small, a file's bytes go in without a string per cell, and the view asks for only the
// rows it shows.
#include <QAbstractTableModel>
#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

namespace qx {

class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 7;
    // The longest row text kept, in characters as shown; a cell that would pass it is cut.
    static constexpr int kMaxRowLength = 0xFFFF;
    // Where each cell of a row ends in the row's text.
    using CellEnds = std::array<qsizetype, kColumns>;

    explicit TableModel(QObject *parent = nullptr);
    ~TableModel() override;

    // "No", "Date", "Time", "T1", "T2", "T3", "T4".
    static QStringList headings();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Data rows count from 0 (the grid's row 1); an unknown cell reads empty.
    QString cell(int row, int column) const;
    // The same cell as it is kept, UTF-8; valid until the table changes.
    QByteArrayView cellUtf8(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    // Columns 0 to 6 from `cells`; missing ones empty, extra ones dropped.
    void setRow(int row, const QStringList &cells);
    void appendRow(const QStringList &cells);
    // A row given as it is kept: valid UTF-8 holding the seven cells one after the other,
    // `ends` where each ends, and no longer than kMaxRowLength characters (the caller
    // checks: nothing is cut here).
    void setRowUtf8(int row, QByteArrayView text, const CellEnds &ends);
    void appendRowUtf8(QByteArrayView text, const CellEnds &ends);
    // Adds empty rows or drops rows at the end.
    void setRows(int rows);
    void clear();

    // While suspended, rows change without telling the views; resuming shows them all at
    // once. Filling a large table this way costs no view updates per row.
    void suspendUpdates();
    void resumeUpdates();
    bool updatesSuspended() const { return m_suspended > 0; }

private:
    // A row's place in the blocks: block number in the high half, offset in the low one.
    static constexpr quint64 kEmptyRow = ~quint64(0);
    quint64 store(QByteArrayView text, const CellEnds &ends);
    QByteArrayView cellAt(quint64 where, int column) const;
    QStringList cellsOf(int row) const;

    std::vector<quint64> m_rows;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    qsizetype m_blockUsed = 0; // in the last block
    qsizetype m_blockSize = 0; // of the last block
    int m_suspended = 0;
};

} // namespace qx
