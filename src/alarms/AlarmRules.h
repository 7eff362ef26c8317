// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program watches in the live readings: a rule per channel (above or below a
// limit, rising or falling faster than a rate, no reading, over range) or for the meter
// (disconnected), and the evaluator that turns readings into alarms and returns to normal.
// A rule fires once when its condition has held for its minimum duration, and reports the
// return to normal once, when the reading has left the condition by its hysteresis band,
// so a noisy reading near the limit does not flap.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace qx {

enum class AlarmKind : std::uint8_t { Above, Below, Rise, Fall, NoReading, OverRange, Disconnected };
inline constexpr int kAlarmKindCount = 7;

// What a rule does when it fires; any combination.
enum AlarmAction : int {
    kAlarmMark = 1,    // a mark on the real-time chart
    kAlarmWindow = 2,  // a line in the alarms window
    kAlarmNotify = 4,  // a desktop notification
    kAlarmSound = 8,   // a sound repeated until acknowledged
    kAlarmCommand = 16 // a command run with the values in its environment
};
inline constexpr int kAlarmActionsAll = 31;
inline constexpr int kAlarmActionsDefault = kAlarmMark | kAlarmWindow | kAlarmNotify | kAlarmSound;

// The longest rate window a rule takes: an hour.
inline constexpr double kMaxRateWindowSeconds = 3600;
// The longest minimum duration: a day.
inline constexpr double kMaxAlarmDurationSeconds = 86400;

struct AlarmRule {
    int channel = 0; // 0 to 3: T1 to T4; unused for Disconnected
    AlarmKind kind = AlarmKind::Above;
    double limit = 100;     // °C, or °C per minute for Rise and Fall; unused by the state kinds
    double hysteresis = 1;  // °C (°C per minute for the rates)
    double duration = 0;    // seconds the condition holds before the rule fires
    double window = 60;     // Rise and Fall: the seconds the rate is taken over
    int actions = kAlarmActionsDefault;
    bool enabled = true;
    int color = 0x0000FF;   // 0x00BBGGRR, red
    QString command;        // program and arguments, split without a shell

    bool operator==(const AlarmRule &) const = default;
};

// Whether the kind compares a value with the limit (and so has a limit and a hysteresis).
inline bool alarmHasLimit(AlarmKind kind) { return kind <= AlarmKind::Fall; }
inline bool alarmIsRate(AlarmKind kind) { return kind == AlarmKind::Rise || kind == AlarmKind::Fall; }

// A value in °C (or a rate in °C per minute) in the unit the user works in, and back.
double celsiusToShown(double celsius, AlarmKind kind, bool fahrenheit);
double shownToCelsius(double shown, AlarmKind kind, bool fahrenheit);
// The unit of a rule's limit as the user reads it: "°C", "°F", "°C/min" or "°F/min".
QString alarmUnit(AlarmKind kind, bool fahrenheit);

// The rule's short text, in the mark on the chart and the alarms window:
// "T1 > 180 °C", "T2 < -5 °F", "T1 ↗ 5 °C/min", "T1 ↘ 5 °C/min", "T3 ----", "T4 OL",
// "USB ✕" (the meter disconnected). The limit is shown in the unit asked, with at most
// one decimal.
QString alarmShortText(AlarmKind kind, int channel, double limitCelsius, bool fahrenheit);

// The rules as kept in the settings: one compact JSON object per rule. A stored rule that
// cannot be read (not an object, a kind, channel or number out of range) is left out.
QString storeAlarmRule(const AlarmRule &rule);
std::optional<AlarmRule> loadAlarmRule(const QString &stored);
std::vector<AlarmRule> loadAlarmRules(const QStringList &stored);
QStringList storeAlarmRules(const std::vector<AlarmRule> &rules);

// A rule as written on the command line, in °C: "T1>100", "T2<-5", "T1 rise>5/min",
// "T1 fall>5/min", "T3 ----", "T4 OL", each optionally followed by " for 10s" (the minimum
// duration) and " hyst 2" (the hysteresis). Empty with `error` set when it cannot be read.
std::optional<AlarmRule> parseAlarmRule(const QString &text, QString *error = nullptr);

// A number typed in the rules dialog, as the user writes numbers or with a '.'; empty when
// the text is not a finite number.
std::optional<double> parseAlarmNumber(const QString &text);

// One live reading as the rules see it.
struct AlarmReading {
    qint64 tickMs = 0;       // the monotonic clock
    double time = 0;         // day count: where the mark goes, what the log says
    bool connected = true;   // false: the meter does not answer (the values are stale)
    std::uint8_t channelStatus = 0; // bit n: channel n over range, bit n+4: no reading
    std::array<float, 4> celsius{};
};

struct AlarmEvent {
    int rule = 0;        // index in the evaluator's rules
    bool entered = true; // true: the alarm; false: back to normal
    double time = 0;     // day count of the reading
    float value = 0;     // °C, or °C per minute for the rates; NaN for the state kinds
};

class AlarmEvaluator {
public:
    // Every rule starts out normal; memory for the rates is taken here, never per reading.
    void setRules(std::vector<AlarmRule> rules);
    const std::vector<AlarmRule> &rules() const { return m_rules; }

    // One reading through every enabled rule; the events it caused, valid until the next
    // call. Allocates nothing.
    const std::vector<AlarmEvent> &evaluate(const AlarmReading &reading);

    bool active(int rule) const { return m_states[std::size_t(rule)].active; }
    bool anyActive() const;

private:
    struct Point {
        qint64 tickMs;
        float value;
    };
    struct State {
        bool active = false;
        qint64 since = -1; // when the condition began; -1: it does not hold
        // Rates: the readings of the window, oldest first, in a ring.
        std::vector<Point> ring;
        std::size_t head = 0;
        std::size_t count = 0;
    };
    enum class Condition { Normal, Holds, InBand, Unknown };

    Condition condition(const AlarmRule &rule, State &state, const AlarmReading &reading, float &value) const;
    static std::optional<float> rate(State &state, const AlarmRule &rule, const AlarmReading &reading);

    std::vector<AlarmRule> m_rules;
    std::vector<State> m_states;
    std::vector<AlarmEvent> m_events;
};

} // namespace qx
