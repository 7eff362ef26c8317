// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmMonitor.h"

#include "core/DayCount.h"
#include "core/Formats.h"
#include "meter/MeterSession.h"

#include <algorithm>
#include <cmath>

namespace qx {

// A Disconnected rule has no channel. Otherwise channel index 0 shows as "T1".
QString AlarmNotice::channelText() const
{
    return rule.kind == AlarmKind::Disconnected ? QString() : QStringLiteral("T%1").arg(rule.channel + 1);
}

// The state kinds give a marker only when the alarm starts; their return to normal has no value.
// For the other kinds, a NaN or infinite value gives an empty text.
QString AlarmNotice::valueText(bool locale) const
{
    switch (rule.kind) {
    case AlarmKind::NoReading: return event.entered ? QStringLiteral("----") : QString();
    case AlarmKind::OverRange: return event.entered ? QStringLiteral("OL") : QString();
    case AlarmKind::Disconnected: return QString();
    default: break;
    }
    if (!std::isfinite(event.value))
        return QString();
    // Values arrive in °C. For rate kinds the conversion only scales, with no 32° offset.
    const double shown = celsiusToShown(event.value, rule.kind, fahrenheit);
    const QString n = locale ? fixedText(shown, 1) : QString::number(shown, 'f', 1);
    return n + QLatin1Char(' ') + alarmUnit(rule.kind, fahrenheit);
}

AlarmMonitor::AlarmMonitor(MeterSession &session, QObject *parent)
    : QObject(parent), m_session(session), m_disconnected(session.clock().createTimer())
{
    m_disconnected->setInterval(kDisconnectedCheckMs);
    // Each tick while the meter is away feeds the last reading again, marked disconnected. This
    // lets a Disconnected rule's duration count advance even though no readings arrive.
    m_disconnected->onTimeout([this] {
        AlarmReading r = m_last;
        r.connected = false;
        r.tickMs = m_session.clock().tickMs();
        r.time = toDayCount(m_session.clock().now());
        feed(r);
    });
    connect(&session, &MeterSession::liveStateUpdated, this, &AlarmMonitor::onReading);
    connect(&session, &MeterSession::connectionChanged, this, &AlarmMonitor::onConnection);
}

AlarmMonitor::~AlarmMonitor() = default;

void AlarmMonitor::setRules(std::vector<AlarmRule> rules)
{
    // Setting rules empties the evaluator's states. Calling onConnection at once lets a meter that
    // is already away start its count now.
    m_evaluator.setRules(std::move(rules));
    // A meter that is away already counts from now.
    onConnection(m_session.connected());
}

void AlarmMonitor::onConnection(bool connected)
{
    // The timer runs only while the meter is away and at least one enabled rule watches for
    // disconnection.
    const bool watchDisconnection =
        std::any_of(rules().begin(), rules().end(), [](const AlarmRule &r) { return r.enabled && r.kind == AlarmKind::Disconnected; });
    m_disconnected->setActive(!connected && watchDisconnection);
    if (!connected && watchDisconnection) {
        AlarmReading r = m_last;
        r.connected = false;
        r.tickMs = m_session.clock().tickMs();
        r.time = toDayCount(m_session.clock().now());
        feed(r);
    }
}

void AlarmMonitor::onReading()
{
    const LiveState &live = m_session.liveState();
    // m_last keeps the latest reading so the timer can copy it while the meter is away.
    m_last.tickMs = m_session.clock().tickMs();
    m_last.time = toDayCount(m_session.clock().now());
    m_last.connected = true;
    m_last.channelStatus = live.channelStatus;
    m_last.celsius = live.temperature;
    feed(m_last);
}

void AlarmMonitor::feed(const AlarmReading &reading)
{
    const std::vector<AlarmEvent> &events = m_evaluator.evaluate(reading);
    if (events.empty())
        return;
    // Copied: a receiver may change the rules, which empties the evaluator's list.
    const std::vector<AlarmEvent> happened = events;
    const bool fahrenheit = m_session.liveState().fahrenheit;
    for (const AlarmEvent &e : happened) {
        AlarmNotice n;
        n.event = e;
        // e.rule indexes the rules the evaluator held when it produced the event.
        n.rule = rules()[std::size_t(e.rule)];
        n.fahrenheit = fahrenheit;
        // A chart mark gets a height only for channel kinds with a connected reading. hasMarkY
        // stays false when the channel shows no reading or over-range.
        if (n.rule.kind != AlarmKind::Disconnected && reading.connected) {
            const int ch = n.rule.channel;
            n.hasMarkY = !channelFlagged(reading.channelStatus, ch);
            n.markY = reading.celsius[std::size_t(ch)];
        }
        emit alarm(n);
    }
}

} // namespace qx
