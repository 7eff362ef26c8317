// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A meter's samples to an MQTT broker, none lost on the way: each sample goes into the
// meter's queue on disk first and leaves it only once the broker has acknowledged it
// (QoS 1), so a broker away for a while, or a recorder killed meanwhile, only delays them.
// They go out in order, each with its own number and time.
#include "MqttConnection.h"
#include "PublishQueue.h"
#include "StateMessages.h"
#include "core/Settings.h"

#include <QObject>
#include <memory>
#include <unordered_map>

namespace qx {

class Clock;
class Timer;
struct LiveSample;

struct PublishSettings {
    BrokerAddress broker;
    QString prefix = QStringLiteral("qx736");
    MqttLogin login;
    QString caFile;
    bool discovery = true;
    QString queueFolder; // the meter's own
    qint64 queueBound = 0;
};

// A publisher's settings from what the user chose: the broker's address read, the login
// from the credentials file ("username=…" and "password=…" lines, blank lines and #
// comments ignored) or, with none, from the environment's QX736_MQTT_USERNAME and
// QX736_MQTT_PASSWORD. The queue's bound is a week of samples at the chosen interval; its
// folder is left to the caller. False with the reason in `error`.
bool publishSettingsFrom(const MqttSettings &choice, PublishSettings &out, QString &error);

class Publisher : public QObject {
    Q_OBJECT
public:
    enum class State { Stopped, Connecting, Connected, Waiting };
    // How many states may wait for the broker's acknowledgement at once.
    static constexpr int kWindow = 100;
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLastRetryMs = 60000;
    static constexpr qint64 kSyncEveryMs = 5000;
    static constexpr qint64 kDropSayEveryMs = 60000;

    explicit Publisher(Clock &clock, QObject *parent = nullptr);
    ~Publisher() override;

    // Opens the meter's queue and starts connecting; false with the reason when the queue
    // cannot be used.
    bool start(const PublishSettings &settings, const PublishedMeter &meter, QString &error);
    // Numbers the sample, queues it and sends it when the broker is there.
    void publish(const LiveSample &sample);
    // Gives the samples in flight up to `flushMs` to be acknowledged, says "offline" and
    // disconnects; what is left waits in the queue for the next start.
    void stop(int flushMs = 2000);

    State state() const { return m_state; }
    qint64 waiting() const { return m_queue.pending(); }
    quint64 lastSample() const { return m_queue.lastSequence(); }
    const PublishSettings &settings() const { return m_settings; }

signals:
    // One line for the log, in English.
    void said(const QString &line);
    void stateChanged(Publisher::State state, const QString &reason);

private:
    void connectNow();
    void onConnected();
    void onFailed(const QString &reason);
    void onPublished(int messageId);
    void pump();
    void setState(State state, const QString &reason = QString());
    void sayDropped();

    Clock &m_clock;
    PublishSettings m_settings;
    PublishedMeter m_meter;
    std::unique_ptr<StateTopics> m_topics;
    PublishQueue m_queue;
    MqttConnection m_connection;
    std::unique_ptr<Timer> m_retry;
    State m_state = State::Stopped;
    int m_retryMs = kFirstRetryMs;
    QString m_lastFailure;
    quint64 m_sent = 0; // the highest sample handed to the connection since it connected
    quint64 m_lastNumber = 0; // the last sample numbered, queued or not
    std::unordered_map<int, quint64> m_inFlight; // message id → sample
    qint64 m_lastSyncMs = 0;
    bool m_queueFailing = false;
    PublishQueue::Dropped m_dropped; // dropped and not yet said
    qint64 m_dropSaidMs = -1;
};

} // namespace qx
