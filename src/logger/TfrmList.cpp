// SPDX-License-Identifier: GPL-3.0-or-later
#include "TfrmList.h"

#include "ui/GridColumns.h"

#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace qx {

namespace {

constexpr int kRowHeight = 18;
constexpr int kLeastTableWidth = 520;
constexpr int kTableHeight = 400;
constexpr int kWindowFrameRoom = 16; // the child window's borders

// The row number column looks like the heading: it is the grid's fixed column.
class FixedColumnDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->backgroundBrush = option->palette.button();
        option->palette.setColor(QPalette::Text, option->palette.color(QPalette::ButtonText));
    }
};

} // namespace

TfrmList::TfrmList(QWidget *parent) : QWidget(parent)
{
    setObjectName("frmList");
    m_model = new TableModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName("Grid1");
    m_grid->setModel(m_model);
    m_grid->setShowGrid(true);
    m_grid->setWordWrap(false);
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setItemDelegateForColumn(0, new FixedColumnDelegate(m_grid));
    // Fixed row heights let the view place any of a million rows without measuring them.
    QHeaderView *rows = m_grid->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(kRowHeight);
    rows->setDefaultSectionSize(kRowHeight);
    rows->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->horizontalHeader()->setHighlightSections(false);
    new GridColumnFit(*m_grid);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

TfrmList *createTableWindow(WindowHost &host, const QString &caption)
{
    auto *list = new TfrmList;
    list->setWindowTitle(caption);
    QMdiSubWindow *sub = host.addChild(list);
    sub->setWindowTitle(caption);
    // Wide enough for every column of a reading (T1 to T4 included), as high as fits. The
    // columns never get narrower than they are laid out now, nor than a typical reading.
    QTableView *grid = list->grid();
    int width = 0;
    const QStringList typical = {QStringLiteral("000000"), QStringLiteral("00/00/0000"), QStringLiteral("00:00:00 PM"),
                                 QStringLiteral("-0000.0"), QStringLiteral("-0000.0"), QStringLiteral("-0000.0"),
                                 QStringLiteral("-0000.0")};
    for (int c = 0; c < TableModel::kColumns; ++c)
        width += std::max({GridColumnFit::cellWidth(*grid, typical[c]), grid->columnWidth(c),
                           GridColumnFit::cellWidth(*grid, list->model().headerData(c, Qt::Horizontal).toString())});
    width += grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * grid->frameWidth() + kWindowFrameRoom;
    sub->resize(std::max(width, kLeastTableWidth), kTableHeight);
    sub->show();
    placeInside(sub, host.clientSize());
    return list;
}

} // namespace qx
