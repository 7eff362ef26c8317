// SPDX-License-Identifier: GPL-3.0-or-later
#include "LivePublishing.h"

#include "meter/DeviceAccess.h"
#include "meter/MachineText.h"
#include "meter/MeterSession.h"

#include <QCoreApplication>
#include <QDir>

namespace qx {

namespace {

// Translates under the "LivePublishing" context, the one the QT_TRANSLATE_NOOP strings below are
// marked with.
QString translated(const char *text) { return QCoreApplication::translate("LivePublishing", text); }

} // namespace

QString brokerProblem(const QString &url, bool required)
{
    // An empty or blank address is a problem only when publishing is on; with publishing off the
    // settings can be kept.
    if (url.trimmed().isEmpty())
        return required ? translated(QT_TRANSLATE_NOOP("LivePublishing", "Donner l'adresse du courtier : mqtt://hôte[:port] ou "
                                                                         "mqtts://hôte[:port]."))
                        : QString();
    BrokerAddress address;
    // The address is trimmed before checking, so surrounding spaces never cause a problem.
    switch (BrokerAddress::check(url.trimmed(), address)) {
    case BrokerAddress::Problem::None: return {};
    case BrokerAddress::Problem::LoginInAddress:
        return translated(QT_TRANSLATE_NOOP("LivePublishing", "Pas de nom d'utilisateur ni de mot de passe dans l'adresse : "
                                                              "ils viennent du fichier d'identifiants."));
    case BrokerAddress::Problem::BadPort:
        return translated(QT_TRANSLATE_NOOP("LivePublishing", "Le port du courtier va de 1 à 65535."));
    case BrokerAddress::Problem::MoreAfterPort:
        return translated(QT_TRANSLATE_NOOP("LivePublishing", "Rien ne suit hôte[:port] dans l'adresse du courtier."));
    // An address that cannot be parsed falls through to the general message, which quotes the
    // trimmed address.
    case BrokerAddress::Problem::NotAnAddress: break;
    }
    return translated(QT_TRANSLATE_NOOP("LivePublishing", "« %1 » n'est pas une adresse de courtier : donner mqtt://hôte[:port] "
                                                          "ou mqtts://hôte[:port]."))
        .arg(url.trimmed());
}

QString prefixProblem(const QString &prefix)
{
    // Wildcards belong to subscribers; a topic that holds one is refused by the broker.
    if (prefix.contains(QLatin1Char('+')) || prefix.contains(QLatin1Char('#')) || prefix.contains(QChar(0)))
        return translated(QT_TRANSLATE_NOOP("LivePublishing", "Le préfixe des sujets ne peut contenir ni + ni #."));
    return {};
}

QString mqttSettingsProblem(const MqttSettings &s)
{
    // The broker address is required only when publishing is on. The prefix is checked only once
    // the broker is fine, so the user sees one problem at a time.
    QString problem = brokerProblem(s.broker, s.on);
    if (problem.isEmpty())
        problem = prefixProblem(s.prefix);
    return problem;
}

LivePublishing::LivePublishing(MeterSession &session, QObject *parent) : QObject(parent), m_session(session)
{
    connect(&session, &MeterSession::connectionChanged, this, &LivePublishing::onConnectionChanged);
    connect(&session, &MeterSession::liveStateUpdated, this, &LivePublishing::onLiveState);
}

LivePublishing::~LivePublishing() { stopPublisher(); }

void LivePublishing::apply(const MqttSettings &settings, const QString &queueRoot)
{
    // Compared before the new values are stored; only a real change restarts a running publisher.
    const bool changed = !(settings == m_settings) || queueRoot != m_queueRoot;
    m_settings = settings;
    m_queueRoot = queueRoot;
    // The interval is taken on every call, whether publishing is on or off.
    m_schedule.setInterval(m_settings.intervalMs);
    if (!m_settings.on) {
        stopPublisher();
        setStatus({PublishStatus::Off, {}});
        return;
    }
    // The next onLiveState starts a publisher with the new settings.
    if (changed)
        stopPublisher();
    if (!m_publisher)
        setStatus({PublishStatus::NoMeter, {}});
    // The publisher starts with the meter's next reading, once its serial number is read.
    m_schedule.restart();
}

void LivePublishing::stop()
{
    m_settings.on = false;
    stopPublisher();
    setStatus({PublishStatus::Off, {}});
}

void LivePublishing::onConnectionChanged(bool connected)
{
    // A connection alone publishes nothing; the next live state does.
    if (connected)
        return;
    // Another meter may come next: its serial number is read again. The publisher keeps its
    // connection to the broker meanwhile.
    m_serial.clear();
    m_schedule.restart();
    if (m_settings.on && !m_publisher)
        setStatus({PublishStatus::NoMeter, {}});
}

void LivePublishing::onLiveState()
{
    if (!m_settings.on)
        return;
    if (m_serial.isEmpty()) {
        // Read here, inside the poll tick that brought the reading: no other exchange is on
        // the link.
        m_serial = readSerial();
        if (m_publisher && m_serial != m_publishing)
            stopPublisher();
    }
    if (!m_publisher) {
        if (m_status.kind == PublishStatus::Failed)
            return; // said once; new settings or another meter try again
        startPublisher();
        if (!m_publisher)
            return;
    }
    // Lets through at most one reading per interval, measured on the session clock.
    if (!m_schedule.take(m_session.clock().tickMs()))
        return;
    const LiveState &live = m_session.liveState();
    m_publisher->publish(LiveSample{live.channelStatus, m_session.sampleTime(), m_session.sampleUtcOffset(), live.temperature});
}

QString LivePublishing::readSerial()
{
    DeviceAccess &device = m_session.device();
    const QString text = readMeterSerial(device);
    // The device is closed right after the serial read.
    device.closeDevice();
    // A meter that does not say its serial number is published as "meter".
    return text.isEmpty() ? QStringLiteral("meter") : text;
}

void LivePublishing::startPublisher()
{
    PublishSettings s;
    QString error;
    MqttSettings choice = m_settings;
    // Settings are stored as typed; the trimmed address matches what brokerProblem checked.
    choice.broker = choice.broker.trimmed();
    if (!publishSettingsFrom(choice, s, error)) {
        setStatus({PublishStatus::Failed, error});
        return;
    }
    if (m_queueRoot.isEmpty()) {
        setStatus({PublishStatus::Failed, QStringLiteral("there is no data folder for the queue")});
        return;
    }
    // Each meter queues in its own folder, <queueRoot>/mqtt-queue/<serial as a name>, so readings
    // from different meters never mix.
    s.queueFolder = QDir(m_queueRoot).filePath(QStringLiteral("mqtt-queue/") + serialAsName(m_serial));
    PublishedMeter meter;
    meter.serial = m_serial;
    auto publisher = std::make_unique<Publisher>(m_session.clock());
    connect(publisher.get(), &Publisher::said, this, &LivePublishing::said);
    // Connected before start, so any state or log line emitted during start reaches this object.
    connect(publisher.get(), &Publisher::stateChanged, this, &LivePublishing::followPublisher);
    m_publisher = std::move(publisher);
    m_publishing = m_serial;
    if (!m_publisher->start(s, meter, error)) {
        // A publisher that fails to start is dropped; the Failed status then stops onLiveState
        // from retrying on every reading.
        m_publisher.reset();
        setStatus({PublishStatus::Failed, error});
    }
}

void LivePublishing::stopPublisher()
{
    if (!m_publisher)
        return;
    // Its last states are not ours to show: the caller says what comes next.
    disconnect(m_publisher.get(), &Publisher::stateChanged, this, &LivePublishing::followPublisher);
    m_publisher->stop();
    m_publisher.reset();
    // The next publisher waits a whole interval before its first reading.
    m_schedule.restart();
}

void LivePublishing::followPublisher(Publisher::State state, const QString &reason)
{
    switch (state) {
    case Publisher::State::Stopped:
        setStatus({PublishStatus::Off, {}});
        break;
    case Publisher::State::Connecting:
        // A retry keeps showing why the broker was not there.
        if (m_status.kind != PublishStatus::Waiting)
            setStatus({PublishStatus::Connecting, {}});
        break;
    case Publisher::State::Connected:
        setStatus({PublishStatus::Connected, {}});
        break;
    case Publisher::State::Waiting:
        setStatus({PublishStatus::Waiting, reason});
        break;
    }
}

void LivePublishing::setStatus(PublishStatus status)
{
    // Emits only on a change of kind or reason, so repeated states cause no repeated signals.
    if (status == m_status)
        return;
    m_status = std::move(status);
    emit statusChanged(m_status);
}

} // namespace qx
