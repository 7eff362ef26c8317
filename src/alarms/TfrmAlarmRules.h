// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Alarmes…" dialog: the rules in a table (channel, condition, limit, hysteresis,
// duration, actions, colour, command, on/off). Every number is checked as it is typed; a
// text that is not a number says so and OK stays off, so nothing wrong is ever kept.
#include "AlarmRules.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace qx {

class Dialogs;

class TfrmAlarmRules : public QDialog {
    Q_OBJECT
public:
    enum Column { ColChannel, ColKind, ColLimit, ColHysteresis, ColDuration, ColActions, ColColor, ColCommand, ColOn, ColCount };

    // Limits are shown and typed in °F when `fahrenheit` (the meter shows °F), kept in °C.
    TfrmAlarmRules(const std::vector<AlarmRule> &rules, bool fahrenheit, Dialogs &dialogs, QWidget *parent = nullptr);

    // The rules as the table holds them; empty when a value is wrong (see problem()).
    std::optional<std::vector<AlarmRule>> rules() const;
    // What is wrong with the values typed; empty when they can be kept.
    QString problem() const { return m_problem; }

    void addRule(const AlarmRule &rule);

private:
    void addRow(const AlarmRule &rule);
    void recheck();
    void setColor(int row, int bgr);
    void updateRow(int row);
    int rowOf(const QWidget *cell, int column) const;

    bool m_fahrenheit;
    Dialogs &m_dialogs;
    QTableWidget *m_grid;
    QLabel *m_check;
    QPushButton *m_ok;
    QString m_problem;
};

} // namespace qx
