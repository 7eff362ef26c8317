// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tests' reader of a private broker (tests/support/broker.sh): a real mosquitto_sub.
#include <QFile>
#include <QList>
#include <QProcess>
#include <QtTest>

namespace qx::test {

// The address in the `url` file of the broker folder named by the environment's `variable`.
inline QString brokerUrl(const char *variable)
{
    QFile f(qEnvironmentVariable(variable) + "/url");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

inline int portOf(const QString &url) { return url.section(':', -1).toInt(); }

struct Message {
    QString topic;
    QByteArray payload;
};

// mosquitto_sub with QoS 1 and, given an id, a session the broker keeps while it is away.
class Subscriber {
public:
    // `retained`: also what earlier runs left on the broker.
    bool start(const QString &url, const QString &id = QString(), const QStringList &login = {}, bool retained = false)
    {
        QStringList args{"-h", "127.0.0.1", "-p", QString::number(portOf(url)), "-q", "1", "-v",
                         "-t", "qx736/#", "-t", "homeassistant/#", "-t", "probe/#"};
        if (!retained)
            args << "-R";
        if (!id.isEmpty())
            args << "-c" << "-i" << id;
        if (!login.isEmpty())
            args << "-u" << login.value(0) << "-P" << login.value(1);
        m_process.start("mosquitto_sub", args);
        if (!m_process.waitForStarted(5000))
            return false;
        // Subscribed once a probe comes back through the broker.
        for (int i = 0; i < 100; ++i) {
            QStringList pub{"-h", "127.0.0.1", "-p", QString::number(portOf(url)), "-t", "probe/x", "-m", "1"};
            if (!login.isEmpty())
                pub << "-u" << login.value(0) << "-P" << login.value(1);
            QProcess::execute("mosquitto_pub", pub);
            m_process.waitForReadyRead(100);
            m_out += m_process.readAllStandardOutput();
            if (m_out.contains("probe/x 1"))
                return true;
        }
        return false;
    }
    // What came so far, probes left out, without stopping.
    QList<Message> received()
    {
        m_out += m_process.readAllStandardOutput();
        QList<Message> messages;
        for (const QByteArray &line : m_out.split('\n')) {
            const qsizetype space = line.indexOf(' ');
            if (space > 0 && !line.startsWith("probe/"))
                messages.append({QString::fromUtf8(line.left(space)), line.mid(space + 1)});
        }
        return messages;
    }
    // Everything that came, probes left out; waits `settleMs` for the last ones.
    QList<Message> stop(int settleMs = 1000)
    {
        QTest::qWait(settleMs);
        m_process.terminate();
        m_process.waitForFinished(5000);
        return received();
    }

private:
    QProcess m_process;
    QByteArray m_out;
};

} // namespace qx::test
