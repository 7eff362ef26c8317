// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a meter publishes, and where: its samples as JSON states, its availability and the
// Home Assistant discovery of its four channels.
#include <QByteArray>
#include <QString>
#include <vector>

namespace qx {

struct LiveSample;

// The meter as the broker's readers see it.
struct PublishedMeter {
    QString serial;
    QString model = QStringLiteral("QX736");
    QString firmware;
};

struct RetainedMessage {
    QString topic;
    QByteArray payload;
};

class StateTopics {
public:
    StateTopics(const QString &prefix, const QString &serial);
    // "<prefix>/<serial>/state": one JSON state per sample, QoS 1.
    QString state() const { return m_base + QStringLiteral("/state"); }
    // "<prefix>/<serial>/availability": "online" while publishing, "offline" otherwise.
    QString availability() const { return m_base + QStringLiteral("/availability"); }

private:
    QString m_base;
};

// {"serial":"QX7360001","sample":12,"time":"2026-03-14T09:30:00.200+00:00","unit":"°C",
//  "T1":21.4,...,"T4":null,"T1_status":null,...,"T4_status":"OL"}
QByteArray statePayload(const QString &serial, quint64 sample, const LiveSample &live);

// One retained config per channel on homeassistant/sensor/qx736_<serial>_t<n>/config, each
// with the meter's device block, reading its value from the state topic.
std::vector<RetainedMessage> discoveryMessages(const PublishedMeter &meter, const StateTopics &topics);

} // namespace qx
