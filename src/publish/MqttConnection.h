// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Our one door to an MQTT broker: libmosquitto driven from the event loop through its
// socket, so there is no thread of its own and no lock, and a publish goes on the wire at
// once when the socket takes it.
#include <QByteArray>
#include <QObject>
#include <QString>

struct mosquitto;
class QSocketNotifier;
class QTimer;

namespace qx {

// Where the broker is: "mqtt://host[:port]" (1883) or "mqtts://host[:port]" (8883).
struct BrokerAddress {
    QString host;
    int port = 1883;
    bool tls = false;

    // What can be wrong with an address, the first found.
    enum class Problem { None, NotAnAddress, LoginInAddress, MoreAfterPort, BadPort };
    static Problem check(const QString &url, BrokerAddress &out);
    // False with the reason, in English, in `error`.
    static bool parse(const QString &url, BrokerAddress &out, QString &error);
    QString url() const;
};

struct MqttLogin {
    QString username;
    QString password;
    bool empty() const { return username.isEmpty(); }
};

struct MqttConnectionOptions {
    BrokerAddress broker;
    MqttLogin login;
    QString caFile;          // mqtts: the CA that signed the broker's certificate; empty: the system's
    QString clientId;
    QString willTopic;       // the broker publishes the will when the connection dies
    QByteArray willPayload;
    bool willRetain = true;
    int keepAliveSeconds = 30;
    int connectTimeoutMs = 10000;
    int maxInFlight = 100;
};

class MqttConnection : public QObject {
    Q_OBJECT
public:
    explicit MqttConnection(QObject *parent = nullptr);
    ~MqttConnection() override;

    // Starts connecting; the outcome comes as connected() or failed(). False with the
    // reason in `error` when it cannot even start (a CA file that cannot be read, a host
    // that cannot be resolved).
    bool open(const MqttConnectionOptions &options, QString &error);
    // Ends the connection with a clean disconnect (the broker then keeps the will).
    void close();
    bool isOpen() const { return m_mosq != nullptr; }
    bool isConnected() const { return m_connected; }
    // The message id, or -1 when the message could not be handed over (not connected).
    int publish(const QString &topic, const QByteArray &payload, int qos, bool retain);
    // Sends what is waiting and reads what came, without waiting (for a last flush).
    void serviceNow();

signals:
    void connected();
    // QoS 1: the broker has the message.
    void published(int messageId);
    // The connection could not be made or was lost: why, in English. The connection is
    // closed when this arrives; open() again to retry.
    void failed(const QString &reason);

private:
    static void onConnect(mosquitto *, void *self, int rc);
    static void onDisconnect(mosquitto *, void *self, int rc);
    static void onPublish(mosquitto *, void *self, int mid);
    void watchSocket();
    void updateWrite();
    void check(int rc);
    void fail(const QString &reason);
    void release();

    mosquitto *m_mosq = nullptr;
    QSocketNotifier *m_read = nullptr;
    QSocketNotifier *m_write = nullptr;
    QTimer *m_misc = nullptr;
    QTimer *m_connectTimeout = nullptr;
    int m_socket = -1;
    bool m_connected = false;
    bool m_closing = false;
    QString m_pendingFailure;
    QString m_url;
};

} // namespace qx
