// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an alarm does outside the program's windows: the alarm log beside the recordings,
// the desktop notification, the command the user chose, and the sound (played by the
// windows' side, asked for through AlarmSound).
#include "AlarmMonitor.h"

#include <QObject>
#include <QProcessEnvironment>

namespace qx {

// The alarm log: a CSV file in the data folder, one line per alarm, return to normal or
// acknowledgement, each line added whole with a single append so a crash never leaves
// half a line. Header: time,channel,rule,value,event.
class AlarmLog {
public:
    // "alarms.csv" in `dataFolder`; no log without a data folder.
    explicit AlarmLog(const QString &dataFolder);
    const QString &path() const { return m_path; }

    // False (with `error`) when the line could not be written.
    bool append(const AlarmNotice &notice, QString *error = nullptr);
    bool appendAcknowledged(double time, QString *error = nullptr);

private:
    bool appendLine(const QByteArray &line, QString *error);

    QString m_path;
};

// The environment of a rule's command: the program's own, and QX736_EVENT ("alarm" or
// "normal"), QX736_CHANNEL ("T1"…, empty for the meter), QX736_RULE (the rule's short
// text), QX736_VALUE (with a '.' and the unit), QX736_TIME (local, ISO 8601).
QProcessEnvironment alarmEnvironment(const AlarmNotice &notice,
                                     const QProcessEnvironment &base = QProcessEnvironment::systemEnvironment());

// Starts `command` (a program and its arguments, split at blanks, double quotes keeping words
// together; never run by a shell) detached, the values in its environment only. False with `error` when the
// command is empty or cannot start.
bool startAlarmCommand(const QString &command, const AlarmNotice &notice, QString *error = nullptr);

// The sound of an alarm, repeated until acknowledged.
class AlarmSound {
public:
    virtual ~AlarmSound() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// Desktop notifications.
class AlarmNotifier {
public:
    virtual ~AlarmNotifier() = default;
    virtual void notify(const QString &summary, const QString &body) = 0;
};

} // namespace qx
