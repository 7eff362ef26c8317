// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmRules.h"

#include "core/Formats.h"
#include "meter/LiveFrame.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace qx {

namespace {

// The stored names of the kinds; kept as they are, the settings rely on them.
const char *const kKindNames[kAlarmKindCount] = {"above", "below", "rise", "fall", "noreading", "overrange", "disconnected"};

// Readings beyond these are no temperature a thermocouple gives: a stored or typed limit
// outside is refused.
constexpr double kLimitBound = 100000;

QString number(double v)
{
    const double r = std::round(v * 10) / 10;
    return QString::number(r == 0 ? 0.0 : r, 'g', 10);
}

} // namespace

// Rates are differences, so they only scale: 5 °C/min gives 9 °F/min. Levels also add 32: 100 °C
// gives 212 °F.
double celsiusToShown(double celsius, AlarmKind kind, bool fahrenheit)
{
    if (!fahrenheit)
        return celsius;
    return alarmIsRate(kind) ? celsius * 9 / 5 : celsius * 9 / 5 + 32;
}

// The inverse of celsiusToShown: 212 °F gives 100 °C, and 9 °F/min gives 5 °C/min.
double shownToCelsius(double shown, AlarmKind kind, bool fahrenheit)
{
    if (!fahrenheit)
        return shown;
    return alarmIsRate(kind) ? shown * 5 / 9 : (shown - 32) * 5 / 9;
}

QString alarmUnit(AlarmKind kind, bool fahrenheit)
{
    const QString unit = fahrenheit ? QStringLiteral("°F") : QStringLiteral("°C");
    return alarmIsRate(kind) ? unit + QStringLiteral("/min") : unit;
}

// For example, Above on channel 0 with limit 100 in °F gives "T1 > 212 °F", and Rise on channel 1
// with limit 5 in °C gives "T2 ↑ 5 °C/min". Disconnected leaves the switch and gets a translated
// text with no channel.
QString alarmShortText(AlarmKind kind, int channel, double limitCelsius, bool fahrenheit)
{
    const QString t = QStringLiteral("T%1").arg(channel + 1);
    const QString limit = number(celsiusToShown(limitCelsius, kind, fahrenheit)) + QLatin1Char(' ') + alarmUnit(kind, fahrenheit);
    switch (kind) {
    case AlarmKind::Above: return t + QStringLiteral(" > ") + limit;
    case AlarmKind::Below: return t + QStringLiteral(" < ") + limit;
    case AlarmKind::Rise: return t + QStringLiteral(" ↑ ") + limit;
    case AlarmKind::Fall: return t + QStringLiteral(" ↓ ") + limit;
    case AlarmKind::NoReading: return t + QStringLiteral(" ----");
    case AlarmKind::OverRange: return t + QStringLiteral(" OL");
    case AlarmKind::Disconnected: break;
    }
    return QCoreApplication::translate("AlarmRules", "Appareil déconnecté");
}

// Writes one compact JSON object per rule. The channel is stored 1-based and the kind by its name.
// The kind's enum value indexes kKindNames, so the enum order and that array must match.
QString storeAlarmRule(const AlarmRule &r)
{
    QJsonObject o;
    o.insert(QStringLiteral("kind"), QLatin1String(kKindNames[int(r.kind)]));
    o.insert(QStringLiteral("channel"), r.channel + 1);
    o.insert(QStringLiteral("limit"), r.limit);
    o.insert(QStringLiteral("hysteresis"), r.hysteresis);
    o.insert(QStringLiteral("duration"), r.duration);
    o.insert(QStringLiteral("window"), r.window);
    o.insert(QStringLiteral("actions"), r.actions);
    o.insert(QStringLiteral("on"), r.enabled);
    o.insert(QStringLiteral("color"), r.color);
    o.insert(QStringLiteral("command"), r.command);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A parse error, a non-object, an unknown kind, or any number that is missing or out of range
// rejects the whole rule. "on" defaults to true and "command" to empty. Unknown keys are ignored.
std::optional<AlarmRule> loadAlarmRule(const QString &stored)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    AlarmRule r;
    const QString kind = o.value(QStringLiteral("kind")).toString();
    const auto *found = std::find_if(std::begin(kKindNames), std::end(kKindNames),
                                     [&](const char *name) { return kind == QLatin1String(name); });
    if (found == std::end(kKindNames))
        return std::nullopt;
    r.kind = AlarmKind(found - std::begin(kKindNames));
    // Every number must be there, finite and in its range; a missing one is not guessed.
    const auto num = [&](const char *key, double low, double high, double &out) {
        const QJsonValue v = o.value(QLatin1String(key));
        // isDouble is false for a missing key, a string or a boolean, so a quoted number is
        // refused.
        if (!v.isDouble() || !std::isfinite(v.toDouble()) || v.toDouble() < low || v.toDouble() > high)
            return false;
        out = v.toDouble();
        return true;
    };
    double channel = 0, actions = 0, color = 0;
    // The channel, actions and color must be whole numbers: channel 1 to 4, actions within
    // kAlarmActionsAll, color within 24 bits. The rate window must be at least one second.
    if (!num("channel", 1, 4, channel) || channel != std::floor(channel) ||
        !num("limit", -kLimitBound, kLimitBound, r.limit) || !num("hysteresis", 0, kLimitBound, r.hysteresis) ||
        !num("duration", 0, kMaxAlarmDurationSeconds, r.duration) ||
        !num("window", 1, kMaxRateWindowSeconds, r.window) || !num("actions", 0, kAlarmActionsAll, actions) ||
        actions != std::floor(actions) || !num("color", 0, 0xFFFFFF, color) || color != std::floor(color))
        return std::nullopt;
    r.channel = int(channel) - 1;
    r.actions = int(actions);
    r.color = int(color);
    r.enabled = o.value(QStringLiteral("on")).toBool(true);
    r.command = o.value(QStringLiteral("command")).toString();
    return r;
}

// Rules that fail to load are dropped, so later rules take lower indices than their stored
// positions.
std::vector<AlarmRule> loadAlarmRules(const QStringList &stored)
{
    std::vector<AlarmRule> rules;
    for (const QString &s : stored)
        if (const auto r = loadAlarmRule(s))
            rules.push_back(*r);
    return rules;
}

QStringList storeAlarmRules(const std::vector<AlarmRule> &rules)
{
    QStringList out;
    for (const AlarmRule &r : rules)
        out << storeAlarmRule(r);
    return out;
}

std::optional<AlarmRule> parseAlarmRule(const QString &text, QString *error)
{
    // The pattern is case-insensitive. It accepts T and a channel 1 to 4, followed by one of: ">"
    // or "<" and a signed number; "rise" or "fall", then ">" and an unsigned number with "/min";
    // or "----" or "OL". An optional "for Ns" and an optional "hyst N" may follow. For example,
    // "T1 rise>5/min for 10s" gives Rise on channel 0, limit 5, hysteresis 0.5, duration 10.
    static const QRegularExpression re(QStringLiteral(
        R"re(^\s*T([1-4])\s*(?:(>|<)\s*([-+]?\d+(?:\.\d+)?)|(rise|fall)\s*>\s*(\d+(?:\.\d+)?)\s*/\s*min|(----|OL)))re"
        R"re((?:\s+for\s+(\d+(?:\.\d+)?)\s*s)?(?:\s+hyst\s+(\d+(?:\.\d+)?))?\s*$)re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) {
        if (error)
            *error = QStringLiteral("cannot read the alarm \"%1\" (write e.g. T1>100, T2<-5, T1 rise>5/min, "
                                    "T3 ----, T4 OL, then \"for 10s\", \"hyst 2\")")
                         .arg(text);
        return std::nullopt;
    }
    AlarmRule r;
    // The capture is a single digit from 1 to 4, so the channel index is 0 to 3.
    r.channel = m.captured(1).toInt() - 1;
    r.actions = 0; // what the command line does with an alarm is its own
    if (!m.captured(2).isEmpty()) {
        r.kind = m.captured(2) == QLatin1String(">") ? AlarmKind::Above : AlarmKind::Below;
        r.limit = m.captured(3).toDouble();
    } else if (!m.captured(4).isEmpty()) {
        r.kind = m.captured(4).compare(QLatin1String("rise"), Qt::CaseInsensitive) == 0 ? AlarmKind::Rise : AlarmKind::Fall;
        r.limit = m.captured(5).toDouble();
        // Rates get a hysteresis of 0.5 unless "hyst" sets another value. Level kinds keep
        // AlarmRule's own default.
        r.hysteresis = 0.5;
    } else {
        // "ol" matches too, because the pattern ignores case.
        r.kind = m.captured(6) == QLatin1String("----") ? AlarmKind::NoReading : AlarmKind::OverRange;
        r.limit = 0;
        r.hysteresis = 0;
    }
    if (!m.captured(7).isEmpty())
        r.duration = m.captured(7).toDouble();
    if (!m.captured(8).isEmpty())
        r.hysteresis = m.captured(8).toDouble();
    // The rate window is not read from the text, so it keeps AlarmRule's default.
    if (std::abs(r.limit) > kLimitBound || r.hysteresis > kLimitBound || r.duration > kMaxAlarmDurationSeconds) {
        if (error)
            *error = QStringLiteral("the alarm \"%1\" is out of range").arg(text);
        return std::nullopt;
    }
    return r;
}

std::optional<double> parseAlarmNumber(const QString &text)
{
    // The user's locale is tried first, as in "12,5", then the C form, as in "12.5". NaN, infinity
    // and anything beyond ±100000 are refused.
    const QString t = text.trimmed();
    double v = 0;
    bool ok = parseLocaleDouble(t, v);
    if (!ok)
        v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::abs(v) > kLimitBound)
        return std::nullopt;
    return v;
}

// --- evaluation -----------------------------------------------------------------------

void AlarmEvaluator::setRules(std::vector<AlarmRule> rules)
{
    m_rules = std::move(rules);
    // Every rule starts inactive, with no count running and an empty ring.
    m_states.assign(m_rules.size(), State{});
    for (std::size_t i = 0; i < m_rules.size(); ++i) {
        const AlarmRule &r = m_rules[i];
        if (alarmIsRate(r.kind)) {
            // Five readings a second, with room for a faster meter; a full ring drops its
            // oldest reading, which only shortens the span until the window is full again.
            const double window = std::clamp(r.window, 1.0, kMaxRateWindowSeconds);
            // The ring holds ten readings a second plus 16 slots. A 60 s window gets 616 slots,
            // twice what 5 readings a second need.
            m_states[i].ring.resize(std::size_t(window * 10) + 16);
        }
    }
    m_events.clear();
    // Each evaluation adds at most one event per rule, so push_back never reallocates.
    m_events.reserve(m_rules.size());
}

bool AlarmEvaluator::anyActive() const
{
    return std::any_of(m_states.begin(), m_states.end(), [](const State &s) { return s.active; });
}

// Appends the newest point, then drops old points while the second oldest is already a whole
// window old. The result is in degrees per minute over the real span. For example, a 60 s window
// with 20.0 at t and 25.0 at t+60000 gives 5 °C/min.
std::optional<float> AlarmEvaluator::rate(State &s, const AlarmRule &rule, const AlarmReading &reading)
{
    const float v = reading.celsius[std::size_t(rule.channel)];
    const std::size_t n = s.ring.size();
    if (s.count == n) { // full: the oldest goes
        s.head = (s.head + 1) % n;
        --s.count;
    }
    s.ring[(s.head + s.count) % n] = Point{reading.tickMs, v};
    ++s.count;
    const qint64 windowMs = qint64(rule.window * 1000);
    // The front is kept as the newest reading at least a window old.
    while (s.count >= 2 && reading.tickMs - s.ring[(s.head + 1) % n].tickMs >= windowMs) {
        s.head = (s.head + 1) % n;
        --s.count;
    }
    const Point &front = s.ring[s.head];
    const qint64 span = reading.tickMs - front.tickMs;
    // span <= 0 also covers a tick that repeats or goes backwards.
    if (span < windowMs || span <= 0)
        return std::nullopt; // not a whole window yet: a rate from a second of noise is no rate
    return float((v - front.value) * 60000.0 / double(span));
}

AlarmEvaluator::Condition AlarmEvaluator::condition(const AlarmRule &r, State &s, const AlarmReading &reading,
                                                    float &value) const
{
    // The state kinds leave the value as NaN, so their events carry no value.
    value = std::numeric_limits<float>::quiet_NaN();
    if (r.kind == AlarmKind::Disconnected)
        return reading.connected ? Condition::Normal : Condition::Holds;
    if (!reading.connected)
        return Condition::Unknown; // stale values say nothing
    const bool ol = channelOverRange(reading.channelStatus, r.channel);
    const bool none = channelNoReading(reading.channelStatus, r.channel);
    if (r.kind == AlarmKind::OverRange)
        return ol ? Condition::Holds : Condition::Normal;
    if (r.kind == AlarmKind::NoReading)
        return none ? Condition::Holds : Condition::Normal;
    // A flagged channel says nothing about a level or a rate. rate() is not called, so the ring
    // skips that reading.
    if (ol || none)
        return Condition::Unknown;
    float v = reading.celsius[std::size_t(r.channel)];
    double limit = r.limit;
    bool above = true;
    switch (r.kind) {
    case AlarmKind::Above: break;
    case AlarmKind::Below: above = false; break;
    case AlarmKind::Rise:
    case AlarmKind::Fall: {
        const std::optional<float> rt = rate(s, r, reading);
        if (!rt)
            return Condition::Unknown;
        v = *rt;
        above = r.kind == AlarmKind::Rise;
        if (!above)
            limit = -limit; // falling faster than 5 °C/min: a rate below -5
        break;
    }
    default: break;
    }
    value = v;
    // Holds means strictly beyond the limit, and InBand means within the hysteresis of it. For
    // Above 180 with hysteresis 2: 181 holds, 179 is in band, 178 is normal.
    if (above ? v > limit : v < limit)
        return Condition::Holds;
    if (above ? v > limit - r.hysteresis : v < limit + r.hysteresis)
        return Condition::InBand;
    return Condition::Normal;
}

// An inactive rule counts from its first Holds reading and becomes active once the condition has
// held for the duration. An active rule ends only on Normal; InBand and Unknown keep it active.
// Disabled rules are skipped and their state is left untouched.
const std::vector<AlarmEvent> &AlarmEvaluator::evaluate(const AlarmReading &reading)
{
    m_events.clear();
    for (std::size_t i = 0; i < m_rules.size(); ++i) {
        const AlarmRule &r = m_rules[i];
        if (!r.enabled)
            continue;
        State &s = m_states[i];
        float value = 0;
        const Condition c = condition(r, s, reading, value);
        if (!s.active) {
            if (c != Condition::Holds) {
                // A reading that says nothing (an over-range T1 for "T1 > 180") neither starts
                // nor ends the count of a condition that is not yet due.
                if (c != Condition::Unknown)
                    s.since = -1;
                continue;
            }
            if (s.since < 0)
                s.since = reading.tickMs;
            // A duration of 0 activates on the first Holds reading. With 10 s and a count starting
            // at tick t, the alarm starts on the first reading at t+10000 or later.
            if (double(reading.tickMs - s.since) >= r.duration * 1000) {
                s.active = true;
                m_events.push_back(AlarmEvent{int(i), true, reading.time, value});
            }
        } else if (c == Condition::Normal) {
            s.active = false;
            s.since = -1;
            m_events.push_back(AlarmEvent{int(i), false, reading.time, value});
        }
    }
    // The returned list stays valid until the next evaluate or setRules.
    return m_events;
}

} // namespace qx
