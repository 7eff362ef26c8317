// SPDX-License-Identifier: GPL-3.0-or-later
#include "MqttConnection.h"

#include "core/SafeFile.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <mosquitto.h>
#include <mutex>

namespace qx {

namespace {

// mosquitto_loop_misc runs on this period, once a second. It handles keepalive pings and their
// timeouts even when the socket stays quiet.
constexpr int kMiscEveryMs = 1000;
// When no CA file is named, this directory is handed to mosquitto_tls_set as the CA path. The
// broker's certificate is then checked against the system's certificates.
constexpr const char *kSystemCaPath = "/etc/ssl/certs";

// mosquitto_lib_init must run before any client is made. call_once runs it once per process,
// however many connections are constructed and from however many threads.
void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// The library's words for a failure; for a system error the system's.
QString reasonOf(int rc)
{
    // MOSQ_ERR_ERRNO means the cause is held in errno. It is read here, right after the failing
    // call, before another call can overwrite it.
    if (rc == MOSQ_ERR_ERRNO)
        return systemReason(errno);
    if (rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_NO_CONN)
        return QStringLiteral("the connection was lost");
    if (rc == MOSQ_ERR_KEEPALIVE)
        return QStringLiteral("the broker stopped answering");
    if (rc == MOSQ_ERR_TLS || rc == MOSQ_ERR_TLS_HANDSHAKE)
        return QStringLiteral("the TLS handshake failed (is the broker's certificate signed by the CA given, and made out to this host name?)");
    return QString::fromUtf8(mosquitto_strerror(rc));
}

// A system error before the broker answered, whichever call met it: which one does
// depends only on timing, and the same failure must read the same.
QString cannotReach(const QString &url, int rc)
{
    return QStringLiteral("cannot reach the broker at %1: %2").arg(url, reasonOf(rc));
}

} // namespace

BrokerAddress::Problem BrokerAddress::check(const QString &text, BrokerAddress &out)
{
    // In StrictMode QUrl refuses malformed text rather than repairing it, so isValid() below
    // judges the text as given.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts")) || url.host().isEmpty())
        return Problem::NotAnAddress;
    // tls and host are filled before the remaining checks. The LoginInAddress message in parse()
    // names out.host rather than the text, so a user name or password in the text is not repeated
    // in the error.
    out.tls = scheme == QLatin1String("mqtts");
    out.host = url.host();
    if (!url.userInfo().isEmpty())
        return Problem::LoginInAddress;
    if ((!url.path().isEmpty() && url.path() != QLatin1String("/")) || url.hasQuery() || url.hasFragment())
        return Problem::MoreAfterPort;
    out.port = url.port(out.tls ? 8883 : 1883);
    if (out.port <= 0 || out.port > 65535)
        return Problem::BadPort;
    return Problem::None;
}

bool BrokerAddress::parse(const QString &text, BrokerAddress &out, QString &error)
{
    // check() stops at the first problem found, so one reason is given per call. On failure `out`
    // may be partly filled.
    switch (check(text, out)) {
    case Problem::None: return true;
    case Problem::NotAnAddress:
        error = QStringLiteral("%1 is not a broker address: give mqtt://HOST[:PORT] or mqtts://HOST[:PORT]").arg(text);
        break;
    case Problem::LoginInAddress:
        error = QStringLiteral("%1: a user name or password does not belong in the broker address; use a credentials file or the environment")
                    .arg(out.host);
        break;
    case Problem::MoreAfterPort:
        error = QStringLiteral("%1 is not a broker address: nothing may follow HOST[:PORT]").arg(text);
        break;
    case Problem::BadPort: error = QStringLiteral("%1: the port must be from 1 to 65535").arg(text); break;
    }
    return false;
}

QString BrokerAddress::url() const
{
    const QString h = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    // The port is always written, even when it is the scheme's default.
    return QStringLiteral("%1://%2:%3").arg(tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"), h).arg(port);
}

MqttConnection::MqttConnection(QObject *parent) : QObject(parent) { initLibrary(); }

MqttConnection::~MqttConnection() { release(); }

bool MqttConnection::open(const MqttConnectionOptions &o, QString &error)
{
    // open() may run again on the same object, for example to retry after failed(). The previous
    // client, its notifiers and its timers are torn down first, and the per-attempt state is
    // reset.
    release();
    m_pendingFailure.clear();
    m_closing = false;
    m_url = o.broker.url();
    const QByteArray id = o.clientId.toUtf8();
    // An empty client id passes null, which needs clean session true. `this` becomes the userdata
    // the library hands back as `self` to the static callbacks.
    m_mosq = mosquitto_new(id.isEmpty() ? nullptr : id.constData(), true, this);
    if (!m_mosq) {
        // mosquitto_new reports its failure only through errno.
        error = systemReason(errno);
        return false;
    }
    // The protocol is pinned to MQTT 3.1.1, and onConnect reads the CONNACK return codes as that
    // version defines them.
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // This caps how many QoS 1 or 2 messages may wait for the broker's acknowledgement at once.
    mosquitto_max_inflight_messages_set(m_mosq, unsigned(o.maxInFlight));
    mosquitto_connect_callback_set(m_mosq, &MqttConnection::onConnect);
    mosquitto_disconnect_callback_set(m_mosq, &MqttConnection::onDisconnect);
    mosquitto_publish_callback_set(m_mosq, &MqttConnection::onPublish);
    // refuse() stores the reason and destroys the half-built client, so a failed open() leaves
    // isOpen() false.
    auto refuse = [&](const QString &why) {
        error = why;
        release();
        return false;
    };
    int rc = MOSQ_ERR_SUCCESS;
    if (!o.login.empty()) {
        // An empty password passes null, so only the user name is sent. The toUtf8 temporaries
        // live to the end of the full expression, which covers the call.
        rc = mosquitto_username_pw_set(m_mosq, o.login.username.toUtf8().constData(),
                                       o.login.password.isEmpty() ? nullptr : o.login.password.toUtf8().constData());
        if (rc != MOSQ_ERR_SUCCESS)
            return refuse(QStringLiteral("the user name cannot be used: %1").arg(reasonOf(rc)));
    }
    if (o.broker.tls) {
        // An unreadable CA file is reported here, by its name, before the library is asked to use
        // it.
        if (!o.caFile.isEmpty() && !QFileInfo(o.caFile).isReadable())
            return refuse(QStringLiteral("cannot read the CA file %1").arg(o.caFile));
        const QByteArray ca = o.caFile.toLocal8Bit();
        // Exactly one of CA file and CA path is given: the named file, or else the system
        // directory.
        rc = mosquitto_tls_set(m_mosq, ca.isEmpty() ? nullptr : ca.constData(), ca.isEmpty() ? kSystemCaPath : nullptr,
                               nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS)
            return refuse(QStringLiteral("TLS cannot be set up with %1: %2")
                              .arg(o.caFile.isEmpty() ? QString::fromLatin1(kSystemCaPath) : o.caFile, reasonOf(rc)));
    }
    if (!o.willTopic.isEmpty()) {
        // The will goes out at QoS 1 with the options' retain flag. The broker publishes it when
        // the connection ends without the clean DISCONNECT that close() sends.
        rc = mosquitto_will_set(m_mosq, o.willTopic.toUtf8().constData(), int(o.willPayload.size()),
                                o.willPayload.constData(), 1, o.willRetain);
        if (rc != MOSQ_ERR_SUCCESS)
            return refuse(QStringLiteral("the last will cannot be set: %1").arg(reasonOf(rc)));
    }
    // The call returns before the broker answers. Success or refusal arrives later through
    // onConnect, and errors through check() or the connect timeout.
    rc = mosquitto_connect_async(m_mosq, o.broker.host.toUtf8().constData(), o.broker.port, o.keepAliveSeconds);
    // A handshake that fails inside the connect (a quick loopback) is worded as one failing
    // later in the loop: the same failure must read the same, or it is said at every retry.
    if (rc == MOSQ_ERR_TLS || rc == MOSQ_ERR_TLS_HANDSHAKE)
        return refuse(reasonOf(rc));
    if (rc != MOSQ_ERR_SUCCESS)
        return refuse(cannotReach(m_url, rc));
    // The socket exists only once the connect has been started, so the notifiers can be made only
    // now.
    watchSocket();
    m_misc = new QTimer(this);
    // A keepalive ping may be queued by loop_misc, hence the updateWrite after it.
    connect(m_misc, &QTimer::timeout, this, [this] {
        if (m_mosq) {
            check(mosquitto_loop_misc(m_mosq));
            updateWrite();
        }
    });
    m_misc->start(kMiscEveryMs);
    m_connectTimeout = new QTimer(this);
    m_connectTimeout->setSingleShot(true);
    // onConnect stops this timer. The m_connected test also covers a timeout that fires anyway.
    // For example, 10000 ms is worded "within 10 s".
    connect(m_connectTimeout, &QTimer::timeout, this, [this, ms = o.connectTimeoutMs] {
        if (!m_connected)
            fail(QStringLiteral("no answer from the broker at %1 within %2 s").arg(m_url).arg(ms / 1000));
    });
    m_connectTimeout->start(o.connectTimeoutMs);
    // Enables the write notifier if the CONNECT packet is still waiting to be sent.
    updateWrite();
    return true;
}

void MqttConnection::watchSocket()
{
    // Without a socket no notifiers are made, and only the misc timer drives the client.
    m_socket = mosquitto_socket(m_mosq);
    if (m_socket < 0)
        return;
    m_read = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_read, &QSocketNotifier::activated, this, [this] {
        // release() leaves the notifiers to be deleted later. An activation that still arrives
        // after the client is gone does nothing.
        if (!m_mosq)
            return;
        // The library's callbacks (onConnect, onDisconnect, onPublish) run inside this call.
        // check() afterwards reports its result or a failure they recorded.
        check(mosquitto_loop_read(m_mosq, 1));
        updateWrite();
    });
    m_write = new QSocketNotifier(m_socket, QSocketNotifier::Write, this);
    connect(m_write, &QSocketNotifier::activated, this, [this] {
        if (!m_mosq)
            return;
        check(mosquitto_loop_write(m_mosq, 1));
        updateWrite();
    });
}

void MqttConnection::updateWrite()
{
    // The write notifier is on only while the library has output queued. Otherwise an
    // always-writable socket would fire without end.
    if (m_write && m_mosq)
        m_write->setEnabled(mosquitto_want_write(m_mosq));
}

void MqttConnection::check(int rc)
{
    if (rc != MOSQ_ERR_SUCCESS && m_mosq) {
        // A failure recorded by a callback wins, because it names the cause, such as a refused
        // CONNACK. Before the broker answers, a system error is worded by cannotReach, just as
        // open() words it.
        const QString why = rc == MOSQ_ERR_ERRNO && !m_connected ? cannotReach(m_url, rc) : reasonOf(rc);
        fail(m_pendingFailure.isEmpty() ? why : m_pendingFailure);
    } else if (!m_pendingFailure.isEmpty()) {
        fail(m_pendingFailure);
    }
}

void MqttConnection::fail(const QString &reason)
{
    // Once released, a later failure from the same event is ignored, so failed() is emitted at
    // most once per open().
    if (!m_mosq)
        return;
    // The library's socket is closed or about to be: the notifiers go first, the rest
    // once the library has left its callbacks.
    release();
    // The signal is queued, so its receivers, which may call open() again, run only after the
    // current library call has returned and the client is destroyed.
    QMetaObject::invokeMethod(this, [this, reason] { emit failed(reason); }, Qt::QueuedConnection);
}

void MqttConnection::release()
{
    // Notifiers are disabled and deleted later rather than now, because release() can run inside
    // their own activated handler.
    for (QSocketNotifier *n : {m_read, m_write})
        if (n) {
            n->setEnabled(false);
            n->deleteLater();
        }
    m_read = m_write = nullptr;
    for (QTimer *t : {m_misc, m_connectTimeout})
        if (t) {
            t->stop();
            t->deleteLater();
        }
    m_misc = m_connectTimeout = nullptr;
    if (m_mosq) {
        // m_mosq is cleared before destroying, so every m_mosq guard already sees the client gone.
        mosquitto *gone = m_mosq;
        m_mosq = nullptr;
        mosquitto_destroy(gone);
    }
    m_socket = -1;
    m_connected = false;
}

void MqttConnection::close()
{
    if (!m_mosq)
        return;
    // Only a connected client sends DISCONNECT. m_closing stops onDisconnect from recording a lost
    // connection, and one write attempt pushes the packet out before the client is destroyed.
    if (m_connected) {
        m_closing = true;
        mosquitto_disconnect(m_mosq);
        mosquitto_loop_write(m_mosq, 1);
    }
    release();
}

int MqttConnection::publish(const QString &topic, const QByteArray &payload, int qos, bool retain)
{
    // Before the CONNACK nothing is handed to the library.
    if (!m_mosq || !m_connected)
        return -1;
    int mid = 0;
    // The library fills `mid`, and onPublish later reports the same id through published().
    const int rc = mosquitto_publish(m_mosq, &mid, topic.toUtf8().constData(), int(payload.size()), payload.constData(), qos, retain);
    if (rc != MOSQ_ERR_SUCCESS) {
        // A refused publish is handled like any other library error: the connection is released
        // and failed() is queued.
        check(rc);
        return -1;
    }
    updateWrite();
    return mid;
}

void MqttConnection::serviceNow()
{
    if (!m_mosq)
        return;
    // The write goes first, so a last publish leaves. The read then takes in acknowledgements.
    // m_mosq is tested again because the write's check() may have released the client.
    if (mosquitto_want_write(m_mosq))
        check(mosquitto_loop_write(m_mosq, 1));
    if (m_mosq)
        check(mosquitto_loop_read(m_mosq, 1));
    updateWrite();
}

void MqttConnection::onConnect(mosquitto *, void *self, int rc)
{
    auto *c = static_cast<MqttConnection *>(self);
    // A non-zero CONNACK code is only recorded here, inside the library's callback. check() after
    // the loop call reports it and releases the client, so the library makes no retry. Codes 4 and
    // 5 are worded as a login problem.
    if (rc != 0) {
        // Refused: said once the library has returned, and no retry inside it.
        c->m_pendingFailure = QStringLiteral("the broker refused the connection: %1")
                                  .arg(rc == 4 || rc == 5 ? QStringLiteral("not authorised (check the user name and password)")
                                                          : QString::fromUtf8(mosquitto_connack_string(rc)));
        return;
    }
    // From here publish() accepts messages, and the connect timeout is stopped.
    c->m_connected = true;
    if (c->m_connectTimeout)
        c->m_connectTimeout->stop();
    emit c->connected();
}

void MqttConnection::onDisconnect(mosquitto *, void *self, int rc)
{
    auto *c = static_cast<MqttConnection *>(self);
    c->m_connected = false;
    // A clean close, or a cause recorded earlier such as a refused CONNACK followed by the
    // disconnect, keeps its wording. Otherwise a keepalive timeout and a plain loss are told
    // apart.
    if (!c->m_closing && c->m_pendingFailure.isEmpty())
        c->m_pendingFailure = rc == MOSQ_ERR_KEEPALIVE ? QStringLiteral("the broker stopped answering")
                                                       : QStringLiteral("the connection to the broker was lost");
}

void MqttConnection::onPublish(mosquitto *, void *self, int mid)
{
    // This runs inside the library's loop call, so receivers of published() run there too.
    emit static_cast<MqttConnection *>(self)->published(mid);
}

} // namespace qx
