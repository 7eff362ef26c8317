// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataSetGrid.h"

#include "core/DayCount.h"
#include "core/Formats.h"

#include <QLocale>

namespace qx {

namespace {
// One decimal place, with a precision of 7 passed to fixedText for each offset cell.
constexpr int kOffsetDecimals = 1;
constexpr int kOffsetPrecision = 7;
} // namespace

QString unitLetter(bool unitFlag) { return unitFlag ? QStringLiteral("F") : QStringLiteral("C"); }

QStringList dataSetRow(const DataSet &set, int n)
{
    // The time cell comes from the converted start, and the date cell from dateText on the day
    // count.
    const QDateTime start = fromDayCount(set.startTime);
    QStringList row;
    row.reserve(kDataSetGridColumns);
    row << QString::number(n + 1) << dateText(set.startTime) << start.time().toString(QStringLiteral("HH:mm:ss"))
        << set.intervalText() << QString::number(set.recordCount) << unitLetter(set.unitFlag)
        << set.thermocoupleLetter();
    for (int ch = 0; ch < image::kChannels; ++ch)
        row << fixedText(set.offsetDegrees(ch), kOffsetDecimals, kOffsetPrecision);
    return row;
}

std::vector<QStringList> dataSetGridRows(const DataSetStore &store)
{
    std::vector<QStringList> rows;
    rows.reserve(std::size_t(store.count()));
    // n stays below count(), so dataSet(n) is never null here.
    for (int n = 0; n < store.count(); ++n)
        rows.push_back(dataSetRow(*store.dataSet(n), n));
    return rows;
}

// Leaves valid false for a missing set. Otherwise end is start plus the records times the
// interval: 100 records at 60 s span 6000/86400 ≈ 0.069 day.
DataSetView dataSetView(const DataSetStore &store, int n)
{
    DataSetView v;
    const DataSet *set = store.dataSet(n);
    if (!set)
        return v;
    v.valid = true;
    v.range = store.sampleRange(n);
    v.points = set->recordCount;
    v.start = set->startTime;
    v.end = set->endTime();
    v.startText = dateTimeText(set->startTime);
    v.intervalSeconds = set->intervalSeconds;
    v.dataNo = QString::number(set->recordCount);
    return v;
}

} // namespace qx
