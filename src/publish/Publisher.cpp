// SPDX-License-Identifier: GPL-3.0-or-later
#include "Publisher.h"

#include "core/Clock.h"
#include "meter/MachineText.h"
#include "meter/MeterSession.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcessEnvironment>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace qx {

namespace {

// A week of samples sets the queue's bound: at a 200 ms interval that is 604800 * 1000 / 200 =
// 3,024,000 samples.
constexpr qint64 kSecondsPerWeek = 7 * 24 * 3600;
// The size is checked before readAll(), so a larger file is refused without being read into
// memory.
constexpr qint64 kMaxLoginFile = 64 * 1024;

// The broker answers in real time whatever clock the samples run on, and a stop has
// already been asked of that clock: the last acknowledgements are waited for here.
void waitForTheNetwork(QElapsedTimer &since, int limitMs, const std::function<bool()> &done)
{
    // The condition is checked before each slice, so a wait that is already done returns at once.
    // Each slice runs a nested event loop for about 5 ms so the connection's signals are
    // delivered, until done() holds or limitMs have passed since `since` was started.
    while (!done() && since.elapsed() < limitMs) {
        QEventLoop loop;
        QTimer::singleShot(5, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// Each line is key=value with key username or password. Blank lines and lines starting with # are
// skipped, and a CR left by CRLF endings is cut off. On any error, `login` may already hold what
// earlier lines gave.
bool readLoginFile(const QString &path, MqttLogin &login, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the credentials file %1: %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > kMaxLoginFile) {
        error = QStringLiteral("the credentials file %1 is larger than %2 bytes").arg(path).arg(kMaxLoginFile);
        return false;
    }
    login = MqttLogin();
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        // With no '=' the length is clamped to 0, so the key is empty and the line is refused just
        // below.
        const QByteArray key = line.left(std::max<qsizetype>(eq, 0)).trimmed();
        if (eq < 0 || (key != "username" && key != "password")) {
            error = QStringLiteral("%1, line %2: expected username=… or password=…").arg(path).arg(i + 1);
            return false;
        }
        (key == "username" ? login.username : login.password) = QString::fromUtf8(line.mid(eq + 1));
    }
    // Only the username is required; a file without a password line leaves it empty.
    if (login.username.isEmpty()) {
        error = QStringLiteral("the credentials file %1 gives no username").arg(path);
        return false;
    }
    return true;
}

// Unset variables give empty strings here; nothing checks that a username is present.
MqttLogin loginFromEnvironment()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    return {env.value(QStringLiteral("QX736_MQTT_USERNAME")), env.value(QStringLiteral("QX736_MQTT_PASSWORD"))};
}

} // namespace

bool publishSettingsFrom(const MqttSettings &choice, PublishSettings &out, QString &error)
{
    if (!BrokerAddress::parse(choice.broker, out.broker, error))
        return false;
    out.prefix = choice.prefix;
    out.caFile = choice.caFile;
    out.discovery = choice.discovery;
    // Both the interval and the result are clamped to 1, so an interval of 0 cannot divide by
    // zero. A 1000 ms interval gives 604800 samples.
    out.queueBound = std::max<qint64>(1, kSecondsPerWeek * 1000 / std::max<qint64>(1, choice.intervalMs));
    // Without a credentials file this never fails after the broker address parses.
    if (choice.credentialsFile.isEmpty()) {
        out.login = loginFromEnvironment();
        return true;
    }
    return readLoginFile(choice.credentialsFile, out.login, error);
}

Publisher::Publisher(Clock &clock, QObject *parent) : QObject(parent), m_clock(clock), m_retry(clock.createTimer())
{
    // The timer is stopped before reconnecting, so each failure arms exactly one new attempt
    // through onFailed().
    m_retry->onTimeout([this] {
        m_retry->stop();
        connectNow();
    });
    connect(&m_connection, &MqttConnection::connected, this, &Publisher::onConnected);
    connect(&m_connection, &MqttConnection::failed, this, &Publisher::onFailed);
    connect(&m_connection, &MqttConnection::published, this, &Publisher::onPublished);
}

Publisher::~Publisher()
{
    // The connection is closed before the queue, whose close() syncs what was written.
    m_connection.close();
    m_queue.close();
}

bool Publisher::start(const PublishSettings &settings, const PublishedMeter &meter, QString &error)
{
    m_settings = settings;
    m_meter = meter;
    m_topics = std::make_unique<StateTopics>(settings.prefix, meter.serial);
    // The bound is clamped to at least 1, as open() requires.
    if (!m_queue.open(settings.queueFolder, std::max<qint64>(1, settings.queueBound))) {
        error = QStringLiteral("the queue in %1 cannot be used: %2").arg(settings.queueFolder, m_queue.error());
        return false;
    }
    if (!m_queue.warning().isEmpty())
        emit said(QStringLiteral("queue %1: %2").arg(settings.queueFolder, m_queue.warning()));
    if (m_queue.pending() > 0)
        emit said(QStringLiteral("%1 samples from an earlier run wait in the queue; they go out first").arg(m_queue.pending()));
    emit said(QStringLiteral("publishing to %1 under %2 (the queue keeps up to %3 samples while the broker is away)")
                  .arg(settings.broker.url(), m_topics->state())
                  .arg(m_queue.bound()));
    // Syncs are timed from here, and the retry back-off starts again from its first step.
    m_lastSyncMs = m_clock.tickMs();
    m_retryMs = kFirstRetryMs;
    connectNow();
    return true;
}

void Publisher::connectNow()
{
    MqttConnectionOptions o;
    o.broker = m_settings.broker;
    o.login = m_settings.login;
    o.caFile = m_settings.caFile;
    // The client id comes from the meter's serial, so each run of the same meter connects under
    // the same name. The will says "offline" if the link drops without a clean disconnect.
    o.clientId = QStringLiteral("qx736-") + serialAsName(m_meter.serial);
    o.willTopic = m_topics->availability();
    o.willPayload = "offline";
    o.maxInFlight = kWindow;
    QString error;
    setState(State::Connecting);
    // A synchronous open failure takes the same path as a later one, so a retry is still
    // scheduled.
    if (!m_connection.open(o, error))
        onFailed(error);
}

void Publisher::onConnected()
{
    m_retryMs = kFirstRetryMs;
    m_lastFailure.clear();
    // Anything in flight on the old link may never have arrived. Sending restarts just after the
    // highest contiguous acknowledged sequence, so those samples go out again in order; the
    // receiver recognises the duplicates by their numbers.
    m_inFlight.clear();
    m_sent = m_queue.acknowledgedThrough();
    emit said(m_queue.pending() > 0
                  ? QStringLiteral("connected to %1; %2 waiting samples go out first").arg(m_settings.broker.url()).arg(m_queue.pending())
                  : QStringLiteral("connected to %1").arg(m_settings.broker.url()));
    setState(State::Connected);
    // This id is not put in m_inFlight, so onPublished() ignores its acknowledgement. The same
    // holds for the discovery messages.
    m_connection.publish(m_topics->availability(), "online", 1, true);
    if (m_settings.discovery)
        for (const RetainedMessage &m : discoveryMessages(m_meter, *m_topics))
            m_connection.publish(m.topic, m.payload, 1, true);
    pump();
}

void Publisher::onFailed(const QString &reason)
{
    m_inFlight.clear();
    // A failure said once until it changes, with what it means for the samples.
    if (reason != m_lastFailure)
        emit said(QStringLiteral("broker %1: %2; samples wait in the queue (%3 now), trying again in %4 s")
                      .arg(m_settings.broker.url(), reason)
                      .arg(m_queue.pending())
                      .arg(m_retryMs / 1000));
    m_lastFailure = reason;
    setState(State::Waiting, reason);
    m_retry->setInterval(m_retryMs);
    m_retry->start();
    // The interval just armed is used now; the next failure waits twice as long, up to
    // kLastRetryMs. The message reports whole seconds, rounded down.
    m_retryMs = std::min(m_retryMs * 2, kLastRetryMs);
}

void Publisher::onPublished(int messageId)
{
    const auto it = m_inFlight.find(messageId);
    if (it == m_inFlight.end())
        return; // availability or discovery
    // The queue accepts acknowledgements in any order. Each one frees a slot in the window, which
    // pump() refills.
    m_queue.acknowledge(it->second);
    m_inFlight.erase(it);
    pump();
}

void Publisher::pump()
{
    QueuedMessage message;
    // At most kWindow samples are unacknowledged at once, read from disk in sequence order after
    // m_sent.
    while (m_connection.isConnected() && m_inFlight.size() < std::size_t(kWindow) && m_queue.next(m_sent, message)) {
        const int id = m_connection.publish(m_topics->state(), message.payload, 1, false);
        // A refused publish leaves m_sent unchanged, so the same sample is tried on the next
        // pump().
        if (id < 0)
            return;
        m_inFlight.emplace(id, message.sequence);
        m_sent = message.sequence;
    }
}

void Publisher::publish(const LiveSample &sample)
{
    if (m_state == State::Stopped)
        return;
    // Numbers go on from the queue's, and past it while the queue cannot keep samples.
    const quint64 number = std::max(m_queue.lastSequence(), m_lastNumber) + 1;
    m_lastNumber = number;
    const QByteArray payload = statePayload(m_meter.serial, number, sample);
    if (!m_queue.push(number, payload)) {
        // Said once while it lasts. The sample still goes out when the broker is there and
        // everything queued before it is already on its way, so the order holds.
        if (!m_queueFailing)
            emit said(QStringLiteral("the queue cannot keep samples: %1; a sample the broker cannot take at once is lost")
                          .arg(m_queue.error()));
        m_queueFailing = true;
        // A direct publish is made only once every queued sample has been sent, so samples keep
        // their order. It is not tracked in m_inFlight and is never resent.
        if (m_connection.isConnected() && m_sent >= m_queue.lastSequence())
            m_connection.publish(m_topics->state(), payload, 1, false);
        return;
    }
    if (m_queueFailing)
        emit said(QStringLiteral("the queue keeps samples again"));
    m_queueFailing = false;
    const PublishQueue::Dropped dropped = m_queue.takeDropped();
    const qint64 now = m_clock.tickMs();
    if (dropped.count > 0) {
        // The first dropped number is kept from the first drop since the last report; later drops
        // extend the last number and the count.
        if (m_dropped.count == 0)
            m_dropped.first = dropped.first;
        m_dropped.last = dropped.last;
        m_dropped.count += dropped.count;
        // The first drop is said at once, then what was dropped at most once a minute.
        if (m_dropSaidMs < 0 || now - m_dropSaidMs >= kDropSayEveryMs)
            sayDropped();
    }
    pump();
    // Syncs are timed on the sample clock and checked only when a sample is published.
    if (now - m_lastSyncMs >= kSyncEveryMs) {
        m_lastSyncMs = now;
        m_queue.sync();
    }
}

void Publisher::sayDropped()
{
    if (m_dropped.count > 0)
        emit said(QStringLiteral("the queue is full (%1 samples): dropped the oldest, samples %2 to %3 (%4 in all)")
                      .arg(m_queue.bound())
                      .arg(m_dropped.first)
                      .arg(m_dropped.last)
                      .arg(m_dropped.count));
    m_dropped = PublishQueue::Dropped();
    // The time is set even when nothing was dropped, so a report resets the one-minute spacing.
    m_dropSaidMs = m_clock.tickMs();
}

void Publisher::stop(int flushMs)
{
    if (m_state == State::Stopped)
        return;
    sayDropped();
    m_retry->stop();
    if (m_connection.isConnected()) {
        QElapsedTimer since;
        since.start();
        // Up to flushMs is spent waiting for in-flight samples to be acknowledged.
        waitForTheNetwork(since, flushMs, [this] { return !m_connection.isConnected() || m_inFlight.empty(); });
        // A clean disconnect keeps the will from the broker: "offline" is said here.
        const int id = m_connection.publish(m_topics->availability(), "offline", 1, true);
        // A refused publish counts as acknowledged, so there is no wait for it.
        bool acked = id < 0;
        // The lambda holds `acked` by reference, so it is disconnected below, before that local
        // goes out of scope.
        const auto done = connect(&m_connection, &MqttConnection::published, this, [&](int mid) { acked = acked || mid == id; });
        // The timer restarts, so the "offline" wait gets its own budget of at most one second.
        since.start();
        waitForTheNetwork(since, std::min(flushMs, 1000), [&] { return !m_connection.isConnected() || acked; });
        disconnect(done);
    }
    m_connection.close();
    m_inFlight.clear();
    m_queue.close();
    if (m_queue.pending() > 0)
        emit said(QStringLiteral("%1 samples stay in the queue for the next run").arg(m_queue.pending()));
    setState(State::Stopped);
}

void Publisher::setState(State state, const QString &reason)
{
    // A repeated state is sent again only with a reason, so each new failure reason reaches
    // listeners while already Waiting.
    if (state == m_state && reason.isEmpty())
        return;
    m_state = state;
    emit stateChanged(state, reason);
}

} // namespace qx
