// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules at work in the running program and in qx736-cli: every live reading of the
// meter session (five a second while connected) goes through them, recording or not, and
// a meter that stops answering is watched on its own timer.
#include "AlarmRules.h"

#include <QObject>
#include <memory>

namespace qx {

class MeterSession;
class Timer;

// An alarm or its return to normal, with what every action needs to say about it.
struct AlarmNotice {
    AlarmEvent event;
    AlarmRule rule;
    bool fahrenheit = false; // the unit the meter shows
    float markY = 0;         // °C: where a mark on the chart goes (the channel's reading)
    bool hasMarkY = false;   // false: the channel has no reading to put the mark at

    // "T1", or "" for the meter itself.
    QString channelText() const;
    QString ruleText() const { return alarmShortText(rule.kind, rule.channel, rule.limit, fahrenheit); }
    // The value in the unit shown with one decimal and its unit ("183.4 °C"); "----", "OL"
    // or "" for the state kinds. `locale`: as the user reads numbers, else with a '.'.
    QString valueText(bool locale = true) const;
};

class AlarmMonitor : public QObject {
    Q_OBJECT
public:
    // How often a disconnected meter is looked at.
    static constexpr int kDisconnectedCheckMs = 500;

    explicit AlarmMonitor(MeterSession &session, QObject *parent = nullptr);
    ~AlarmMonitor() override;

    void setRules(std::vector<AlarmRule> rules);
    const std::vector<AlarmRule> &rules() const { return m_evaluator.rules(); }
    bool anyActive() const { return m_evaluator.anyActive(); }

signals:
    void alarm(const qx::AlarmNotice &notice);

private:
    void onReading();
    void onConnection(bool connected);
    void feed(const AlarmReading &reading);

    MeterSession &m_session;
    AlarmEvaluator m_evaluator;
    std::unique_ptr<Timer> m_disconnected;
    AlarmReading m_last;
};

} // namespace qx
