// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's live readings to an MQTT broker: while publishing is on and the meter is
// connected, one reading every interval goes to the publisher of that meter. A meter that
// goes away only stops the readings (the broker keeps hearing from us); publishing turned
// off, or the program closing, stops the publisher, which then says "offline".
#include "Publisher.h"
#include "core/Settings.h"
#include "meter/MeterSession.h"

#include <QObject>
#include <memory>

namespace qx {

// What the indicator shows.
struct PublishStatus {
    enum Kind {
        Off,        // publishing is off
        NoMeter,    // on, waiting for a meter to publish
        Failed,     // on, but it cannot start (see reason)
        Connecting, // connecting to the broker
        Connected,  // the broker has the readings
        Waiting,    // the broker cannot be reached (see reason); readings wait in the queue
    };
    Kind kind = Off;
    QString reason; // Failed and Waiting: why, as the publisher or the system says it
    bool operator==(const PublishStatus &) const = default;
};

// What is wrong with the settings as typed, translated; empty when they can be kept.
// Publishing off needs no broker, but a broker address given must be one.
QString brokerProblem(const QString &url, bool required);
QString prefixProblem(const QString &prefix);
QString mqttSettingsProblem(const MqttSettings &settings);

class LivePublishing : public QObject {
    Q_OBJECT
public:
    explicit LivePublishing(MeterSession &session, QObject *parent = nullptr);
    ~LivePublishing() override;

    // New settings at work; `queueRoot` is the folder under which each meter's queue
    // lives (the data folder). A running publisher whose settings changed starts anew.
    void apply(const MqttSettings &settings, const QString &queueRoot);
    // Stops publishing (the program closes).
    void stop();

    const PublishStatus &status() const { return m_status; }
    // The running publisher; null while none runs.
    Publisher *publisher() const { return m_publisher.get(); }
    // The serial number the readings go out under; empty before a meter was seen.
    const QString &serial() const { return m_serial; }

signals:
    void statusChanged(const qx::PublishStatus &status);
    // One line for the log, in English.
    void said(const QString &line);

private:
    void onConnectionChanged(bool connected);
    void onLiveState();
    void startPublisher();
    void stopPublisher();
    QString readSerial();
    void setStatus(PublishStatus status);
    void followPublisher(Publisher::State state, const QString &reason);

    MeterSession &m_session;
    MqttSettings m_settings;
    QString m_queueRoot;
    QString m_serial;     // the connected meter's, once read
    QString m_publishing; // the meter the publisher publishes
    std::unique_ptr<Publisher> m_publisher;
    PublishStatus m_status;
    SampleSchedule m_schedule; // one reading per interval
};

} // namespace qx
