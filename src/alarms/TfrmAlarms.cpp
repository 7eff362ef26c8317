// SPDX-License-Identifier: GPL-3.0-or-later
#include "TfrmAlarms.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qx {

// A read-only list: cells cannot be edited, a click selects the whole line, and the window is
// deleted when it is closed.
TfrmAlarms::TfrmAlarms(QWidget *parent) : QWidget(parent)
{
    setObjectName("TfrmAlarms");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QCoreApplication::translate("TfrmAlarms", "Alarmes"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QTableWidget(0, ColCount, this);
    m_grid->setObjectName("gridAlarms");
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setHorizontalHeaderLabels({QCoreApplication::translate("TfrmAlarms", "Heure"),
                                       QCoreApplication::translate("TfrmAlarms", "Voie"),
                                       QCoreApplication::translate("TfrmAlarms", "Règle"),
                                       QCoreApplication::translate("TfrmAlarms", "Valeur"),
                                       QCoreApplication::translate("TfrmAlarms", "Retour à la normale"),
                                       QCoreApplication::translate("TfrmAlarms", "Acquittée")});
    // Columns fit their contents and the last one takes the remaining width.
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid);
}

// Every column gets an item, the last two empty, so setBackToNormal and setAcknowledged later find
// one to fill. Returns the new line's number, which the caller keeps to name that line; the table
// scrolls so the newest alarm shows.
int TfrmAlarms::addRow(const AlarmRow &r)
{
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    const QString texts[ColCount] = {r.time, r.channel, r.rule, r.value, QString(), QString()};
    for (int c = 0; c < ColCount; ++c)
        m_grid->setItem(row, c, new QTableWidgetItem(texts[c]));
    m_grid->scrollToBottom();
    return row;
}

void TfrmAlarms::setBackToNormal(int row, const QString &time)
{
    // A line number out of range has no item, and then nothing changes.
    if (QTableWidgetItem *item = m_grid->item(row, ColNormal))
        item->setText(time);
}

void TfrmAlarms::setAcknowledged(int row)
{
    if (QTableWidgetItem *item = m_grid->item(row, ColAcknowledged))
        item->setText(QCoreApplication::translate("TfrmAlarms", "oui"));
}

int TfrmAlarms::rowCount() const { return m_grid->rowCount(); }

// Empty for a cell without an item, such as one out of range.
QString TfrmAlarms::text(int row, int column) const
{
    const QTableWidgetItem *item = m_grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace qx
