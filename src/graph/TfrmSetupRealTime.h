// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Asks how many samples a real-time recording takes and how often, and shows how long
// the recording will last.
#include "IntervalBoxes.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace qx {

class TfrmSetupRealTime : public QDialog {
    Q_OBJECT
public:
    // The interval boxes start at the items the real-time window shows; the period first
    // shown is that of 2000 samples at the interval the recording now uses, which differs
    // from the boxes after a Start whose count was refused.
    TfrmSetupRealTime(int minutesItem, int secondsItem, int samplingInterval, QWidget *parent = nullptr);

    // The count as typed, and the interval chosen.
    QString typedCount() const;
    IntervalItems chosenInterval() const { return chosenItems(*m_minutes, *m_seconds); }

    QLineEdit *countEdit() const { return m_count; }
    QComboBox *minutesBox() const { return m_minutes; }
    QComboBox *secondsBox() const { return m_seconds; }
    QLineEdit *periodEdit() const { return m_period; }

private:
    void refreshPeriod();

    QLineEdit *m_count;
    QComboBox *m_minutes;
    QComboBox *m_seconds;
    QLineEdit *m_period;
};

} // namespace qx
