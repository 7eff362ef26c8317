// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pair of boxes a sampling interval is chosen in: minutes and seconds, "00" to "60"
// each, in the real-time window and in its setup dialog.
class QComboBox;

namespace qx {

// The items chosen in the two boxes; -1 for a box that shows nothing.
struct IntervalItems {
    int minutes = 0;
    int seconds = 0;
    // The interval they make, in seconds.
    int total() const { return minutes * 60 + seconds; }
};

// "00" … "60", the items of every interval box.
void fillIntervalItems(QComboBox *box);

IntervalItems chosenItems(const QComboBox &minutes, const QComboBox &seconds);
// Selects the items without raising the boxes' signals.
void selectItems(QComboBox &minutes, QComboBox &seconds, IntervalItems items);

} // namespace qx
