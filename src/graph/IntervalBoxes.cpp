// SPDX-License-Identifier: GPL-3.0-or-later
#include "IntervalBoxes.h"

#include "GraphStatistics.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace qx {

// Adds 61 items, indices 0 to 60, so a box's current index is the number it shows, which
// IntervalItems::total() relies on.
void fillIntervalItems(QComboBox *box)
{
    for (int i = 0; i <= 60; ++i)
        box->addItem(twoDigitItem(i));
}

IntervalItems chosenItems(const QComboBox &minutes, const QComboBox &seconds)
{
    return {minutes.currentIndex(), seconds.currentIndex()};
}

void selectItems(QComboBox &minutes, QComboBox &seconds, IntervalItems items)
{
    // Both blockers last until return, so neither index change emits a signal that would pass for
    // the user's own choice.
    const QSignalBlocker b1(minutes), b2(seconds);
    minutes.setCurrentIndex(items.minutes);
    seconds.setCurrentIndex(items.seconds);
}

} // namespace qx
