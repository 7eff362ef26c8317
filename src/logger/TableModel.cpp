// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableModel.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstring>

namespace qx {

namespace {

// Rows go into blocks of this size; a row larger than a block gets a block of its own.
constexpr qsizetype kBlockBytes = 1 << 20;

// A row begins with one byte telling the width of its cell ends (2 bytes each while the row
// is short, as nearly every row is, 4 otherwise), then the ends, then the text.
constexpr qsizetype headerBytes(bool wide) { return 1 + TableModel::kColumns * (wide ? 4 : 2); }

} // namespace

TableModel::TableModel(QObject *parent) : QAbstractTableModel(parent) {}

TableModel::~TableModel() = default;

// Seven headings, one for each of the kColumns columns.
QStringList TableModel::headings()
{
    // English in French too, as the program shows them; German has its own. The values
    // are in °C, whatever unit the meter showed.
    return {QCoreApplication::translate("TableModel", "No"), QCoreApplication::translate("TableModel", "Date"),
            QCoreApplication::translate("TableModel", "Time"), QStringLiteral("T1 (°C)"), QStringLiteral("T2 (°C)"),
            QStringLiteral("T3 (°C)"), QStringLiteral("T4 (°C)")};
}

// A flat table: any valid parent has no children.
int TableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int TableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    // Only display and edit roles carry text, and both get the same cell; cell() returns empty for
    // a row or column outside the table.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return cell(index.row(), index.column());
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < kColumns ? headings().at(section) : QVariant();
    // Vertical headers count from 1, so data row 0 shows as 1.
    return section + 1;
}

// Writes one row as a width byte, seven cell ends and the UTF-8 text, and returns its handle;
// empty text stores nothing and gives kEmptyRow, which reads as seven empty cells.
quint64 TableModel::store(QByteArrayView text, const CellEnds &ends)
{
    if (text.isEmpty())
        return kEmptyRow;
    // Ends are byte offsets, and a row capped at 0xFFFF characters can still exceed 0xFFFF UTF-8
    // bytes, so such rows switch to 4-byte ends.
    const bool wide = text.size() > 0xFFFF;
    // For example, 40 bytes of narrow text need 1 + 7 × 2 + 40 = 55 bytes.
    const qsizetype need = headerBytes(wide) + text.size();
    // A new block is opened when the row does not fit; the unused tail of the old block is left
    // empty, and a row bigger than 1 MiB gets a block of exactly its size.
    if (m_blocks.empty() || m_blockSize - m_blockUsed < need) {
        m_blockSize = std::max(kBlockBytes, need);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(std::size_t(m_blockSize)));
        m_blockUsed = 0;
    }
    char *at = m_blocks.back().get() + m_blockUsed;
    // The handle is taken before any byte is written, so it points at the width byte.
    const quint64 where = (quint64(m_blocks.size() - 1) << 32) | quint64(m_blockUsed);
    *at++ = wide ? 1 : 0;
    for (const qsizetype end : ends) {
        if (wide) {
            const quint32 e = quint32(end);
            std::memcpy(at, &e, sizeof e);
            at += sizeof e;
        } else {
            const quint16 e = quint16(end);
            std::memcpy(at, &e, sizeof e);
            at += sizeof e;
        }
    }
    std::memcpy(at, text.data(), std::size_t(text.size()));
    m_blockUsed += need;
    return where;
}

QByteArrayView TableModel::cellAt(quint64 where, int column) const
{
    if (where == kEmptyRow)
        return {};
    // The high 32 bits choose the block and the low 32 bits give the offset inside it, as store()
    // packed them.
    const char *row = m_blocks[std::size_t(where >> 32)].get() + (where & 0xFFFFFFFFu);
    const bool wide = row[0] != 0;
    const auto endOf = [&](int c) -> qsizetype {
        if (c < 0)
            return 0;
        if (wide) {
            quint32 e;
            std::memcpy(&e, row + 1 + 4 * c, sizeof e);
            return e;
        }
        quint16 e;
        std::memcpy(&e, row + 1 + 2 * c, sizeof e);
        return e;
    };
    // A cell runs from the previous column's end to its own; column 0 starts at 0. With ends 3,
    // 13, 21, column 1 is bytes 3 to 13.
    const qsizetype begin = endOf(column - 1);
    return QByteArrayView(row + headerBytes(wide) + begin, endOf(column) - begin);
}

QByteArrayView TableModel::cellUtf8(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= kColumns)
        return {};
    return cellAt(m_rows[std::size_t(row)], column);
}

QString TableModel::cell(int row, int column) const { return QString::fromUtf8(cellUtf8(row, column)); }

QStringList TableModel::cellsOf(int row) const
{
    QStringList cells;
    for (int c = 0; c < kColumns; ++c)
        cells << cell(row, c);
    return cells;
}

// Cells as the view shows them, cut where the row would pass kMaxRowLength characters.
static QByteArray packCells(const QStringList &cells, TableModel::CellEnds &ends)
{
    QByteArray text;
    int length = 0;
    for (int c = 0; c < TableModel::kColumns; ++c) {
        if (c < cells.size()) {
            const QString &cell = cells.at(c);
            const int room = TableModel::kMaxRowLength - length;
            // length counts QString characters, so the cut follows characters, while ends are
            // UTF-8 byte counts; once room reaches 0 the remaining cells are stored empty.
            const qsizetype take = std::min<qsizetype>(cell.size(), room);
            text += QStringView(cell).left(take).toUtf8();
            length += int(take);
        }
        // A missing cell gets the same end as the cell before it, so it reads empty.
        ends[std::size_t(c)] = text.size();
    }
    return text;
}

void TableModel::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= kColumns)
        return;
    // The whole row is rebuilt and stored again as a new copy, since a row's text cannot grow in
    // place.
    QStringList cells = cellsOf(row);
    cells[column] = text;
    CellEnds ends{};
    // The row's old text stays in its block until the table is emptied: edits are few.
    m_rows[std::size_t(row)] = store(packCells(cells, ends), ends);
    if (!updatesSuspended())
        emit dataChanged(index(row, column), index(row, column));
}

void TableModel::setRow(int row, const QStringList &cells)
{
    CellEnds ends{};
    const QByteArray text = packCells(cells, ends);
    setRowUtf8(row, text, ends);
}

void TableModel::appendRow(const QStringList &cells)
{
    CellEnds ends{};
    const QByteArray text = packCells(cells, ends);
    appendRowUtf8(text, ends);
}

void TableModel::setRowUtf8(int row, QByteArrayView text, const CellEnds &ends)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    m_rows[std::size_t(row)] = store(text, ends);
    if (!updatesSuspended())
        emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

void TableModel::appendRowUtf8(QByteArrayView text, const CellEnds &ends)
{
    const int row = int(m_rows.size());
    // Views must hear beginInsertRows before the row exists; while suspended the reset from
    // suspendUpdates covers this.
    if (!updatesSuspended())
        beginInsertRows({}, row, row);
    m_rows.push_back(store(text, ends));
    if (!updatesSuspended())
        endInsertRows();
}

void TableModel::setRows(int rows)
{
    // Negative counts become 0; added rows are kEmptyRow and take no block space.
    rows = std::max(rows, 0);
    const int now = int(m_rows.size());
    if (rows == now)
        return;
    const bool tell = !updatesSuspended();
    if (rows > now) {
        if (tell)
            beginInsertRows({}, now, rows - 1);
        m_rows.resize(std::size_t(rows), kEmptyRow);
        if (tell)
            endInsertRows();
    } else {
        if (tell)
            beginRemoveRows({}, rows, now - 1);
        m_rows.resize(std::size_t(rows));
        // Shrinking to a count above zero keeps every block, including the text of dropped rows.
        if (rows == 0) {
            // Nothing refers to the blocks any more.
            std::vector<quint64>().swap(m_rows);
            m_blocks.clear();
            m_blockUsed = m_blockSize = 0;
        }
        if (tell)
            endRemoveRows();
    }
}

void TableModel::clear() { setRows(0); }

void TableModel::suspendUpdates()
{
    // Calls nest: only the first suspend begins the reset and only the matching last resume ends
    // it; a resume without a suspend does nothing.
    if (m_suspended++ == 0)
        beginResetModel();
}

void TableModel::resumeUpdates()
{
    if (m_suspended > 0 && --m_suspended == 0)
        endResetModel();
}

} // namespace qx
