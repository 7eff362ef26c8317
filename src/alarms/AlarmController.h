// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Alarms in the running program: the rules from the settings watch every live reading; an
// alarm does what its rule asks (a mark on the real-time chart through `alarmRecorded`, a
// line in the "Alarmes" window, a desktop notification, the sound until acknowledged, the
// user's command) and always goes into the alarm log. The tool bar indicator shows an alarm
// that is active or not yet acknowledged; a click on it acknowledges.
#include "AlarmActions.h"
#include "TfrmAlarms.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace qx {

struct WindowContext;
class SettingsStore;

// One alarm as the window lists it.
struct AlarmEntry {
    AlarmRow row;
    int rule = 0;          // the rule's index, while the rules stay as they are
    bool normal = false;   // back to normal
    QString normalTime;
    bool acknowledged = false;
};

class AlarmController : public QObject {
    Q_OBJECT
public:
    // The window keeps the latest alarms only.
    static constexpr int kMaxEntries = 10'000;
    using CommandRunner = std::function<bool(const QString &command, const AlarmNotice &notice, QString *error)>;

    AlarmController(WindowContext &context, SettingsStore &store, AlarmNotifier &notifier, AlarmSound &sound,
                    QObject *parent = nullptr);
    ~AlarmController() override;

    AlarmMonitor &monitor() { return m_monitor; }
    const std::vector<AlarmEntry> &entries() const { return m_entries; }
    bool unacknowledged() const;
    TfrmAlarms *window() const { return m_window; }
    // How a rule's command is started; the detached process by default.
    void setCommandRunner(CommandRunner runner) { m_runCommand = std::move(runner); }

    // The "Alarmes…" dialog; OK keeps the rules in the settings and puts them to work.
    void editRules();
    // New rules at work and in the settings.
    void setRules(const std::vector<AlarmRule> &rules);
    // Every alarm is acknowledged: the sound stops, the indicator goes out unless one is
    // still active.
    void acknowledge();
    // Shows the "Alarmes" window, made when missing.
    void showWindow();

signals:
    // An alarm or its return to normal, for the real-time recording (mark and journal).
    void alarmRecorded(const qx::AlarmNotice &notice);

private:
    void onAlarm(const AlarmNotice &notice);
    void updateIndicator();
    void logLine(const AlarmNotice *notice);

    WindowContext &m_context;
    SettingsStore &m_store;
    AlarmNotifier &m_notifier;
    AlarmSound &m_sound;
    AlarmMonitor m_monitor;
    CommandRunner m_runCommand;
    std::vector<AlarmEntry> m_entries;
    QPointer<TfrmAlarms> m_window;
};

} // namespace qx
