// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Alarmes" window: one line per alarm (time, channel, rule, value, back-to-normal
// time, acknowledged). It only shows what the alarm controller hands it.
#include "ui/WindowHost.h"

#include <QWidget>

class QTableWidget;

namespace qx {

struct AlarmRow {
    QString time, channel, rule, value;
};

class TfrmAlarms : public QWidget, public ChildWindow {
    Q_OBJECT
public:
    enum Column { ColTime, ColChannel, ColRule, ColValue, ColNormal, ColAcknowledged, ColCount };

    explicit TfrmAlarms(QWidget *parent = nullptr);
    WindowKind windowKind() const override { return WindowKind::Other; }
    // Wide enough for every column at once.
    QSize sizeHint() const override { return QSize(760, 300); }

    // Shows the lines again from the start; each later change names its line by number.
    int addRow(const AlarmRow &row);
    void setBackToNormal(int row, const QString &time);
    void setAcknowledged(int row);
    int rowCount() const;
    QString text(int row, int column) const;

private:
    QTableWidget *m_grid;
};

} // namespace qx
