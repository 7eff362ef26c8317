// SPDX-License-Identifier: GPL-3.0-or-later
// `qx736-cli record --mqtt` against a real mosquitto on the loopback, read back by a real
// subscriber: what arrives, in which order, with which times, when the broker goes away,
// the recorder is killed, the login is wrong or the disk is full.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <map>

#include "support/CliRun.h"
#include "support/MqttSubscriber.h"

using namespace qx::test;

namespace {

// Runs the broker script with the given arguments and waits up to 30 seconds; a timeout, a crash
// or a nonzero exit code all count as failure.
bool runScript(const QStringList &arguments)
{
    QProcess p;
    // Forwarded channels let the script's own output show up in the test log instead of being kept
    // in the process.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral(QX_BROKER_SH), arguments);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A broker of the test's own, for the cases that stop it.
struct PrivateBroker {
    // Temporary folder handed to the script for both start and stop; the broker's address is read
    // back from a file named url in it.
    QTemporaryDir dir;
    bool start() { return runScript({"start", dir.path()}); }
    bool stop() { return runScript({"stop", dir.path()}); }
    QString url() const
    {
        QFile f(dir.filePath("url"));
        // Empty when the url file cannot be opened, so a broker that never started yields an empty
        // address.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }
    // Stops the broker again on every way out of a test, including an early return from a failed
    // QVERIFY; the result is ignored, also when the test already stopped it.
    ~PrivateBroker() { stop(); }
};

using Run = CliRun;

// Each run gets a fixed environment so the host's own settings cannot change what the recorder
// does or says.
QProcessEnvironment environment(const QString &faults = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fixed locale and UTC make the times end in +00:00, which both the state regex and the
    // comparison with the files expect.
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("TZ", "UTC");
    // Simulator and login variables from the host are dropped; only a non-empty faults text is put
    // back in.
    env.remove("QX_SIM_VIRTUAL_TIME");
    env.remove("QX_SIM_FAULTS");
    env.remove("QX736_MQTT_USERNAME");
    env.remove("QX736_MQTT_PASSWORD");
    if (!faults.isEmpty())
        env.insert("QX_SIM_FAULTS", faults);
    return env;
}

Run record(const QStringList &arguments, const QProcessEnvironment &env = environment())
{
    // Each call without an env argument builds a fresh default environment.
    return runCliProgram(QStringLiteral(QX736_CLI), arguments, env);
}

// The samples' lines of every CSV file in `folder`, in the files' order.
QStringList csvLines(const QString &folder)
{
    QStringList lines;
    // Files come sorted by name so the lines follow the files' order; non-CSV files in the folder
    // are not read.
    for (const QString &name : QDir(folder).entryList({"*.csv"}, QDir::Files, QDir::Name)) {
        QFile f(QDir(folder).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // Skipping empty parts drops the blank left after a trailing newline.
        QStringList these = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        // The first line of each file is not a sample and is left out.
        these.removeFirst();
        lines += these;
    }
    return lines;
}

// The states of `serial` by sample number, checked one by one: every number from 1 to
// the highest came, the first arrival of each comes after that of the number before,
// repeats (QoS 1 may repeat) carry the same bytes, and times only go forward.
std::map<quint64, QJsonObject> checkStates(const QList<Message> &messages, const QString &serial)
{
    // Each payload must match this layout exactly, key order included: readings with one decimal
    // or null, statuses null, "OL" or "----", and a millisecond time with a +00:00 offset.
    static const QRegularExpression form(
        R"(^\{"serial":"[A-Z0-9]+","sample":\d+,"time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\+00:00","unit":"°C")"
        R"(,"T1":(-?\d+\.\d|null),"T2":(-?\d+\.\d|null),"T3":(-?\d+\.\d|null),"T4":(-?\d+\.\d|null))"
        R"(,"T1_status":(null|"OL"|"----"),"T2_status":(null|"OL"|"----"),"T3_status":(null|"OL"|"----"),"T4_status":(null|"OL"|"----")\}$)");
    std::map<quint64, QJsonObject> states;
    std::map<quint64, QByteArray> bytes;
    // Starts at 0 so the first new sample accepted is number 1.
    quint64 last = 0;
    for (const Message &m : messages) {
        // Messages on other topics, such as availability or discovery, are passed over.
        if (m.topic != "qx736/" + serial + "/state")
            continue;
        // QVERIFY2 returns from the function it sits in, so it is wrapped in a lambda: a failure
        // is recorded and the loop goes on, and callers then check currentTestFailed.
        [&] { QVERIFY2(form.match(QString::fromUtf8(m.payload)).hasMatch(), m.payload.constData()); }();
        const QJsonObject o = QJsonDocument::fromJson(m.payload).object();
        const quint64 n = quint64(o.value("sample").toInteger());
        // A repeat must be byte for byte the first copy and skips the order checks, since QoS 1
        // may deliver it again later.
        if (bytes.count(n)) {
            [&] { QCOMPARE(m.payload, bytes[n]); }();
            continue;
        }
        // A new sample must be exactly one past the last: after 3, a first arrival of 5 fails with
        // "sample 5 after 3".
        [&] { QVERIFY2(n == last + 1, qPrintable(QStringLiteral("sample %1 after %2").arg(n).arg(last))); }();
        // The fixed-width time layout with one offset makes string order the same as time order;
        // equal times fail, since the comparison is strict.
        if (!states.empty())
            [&] { QVERIFY(o.value("time").toString() > states.rbegin()->second.value("time").toString()); }();
        states[n] = o;
        bytes[n] = m.payload;
        last = n;
    }
    return states;
}

// Each line of the files has its state, with the same time to the second and the same readings.
void checkAgainstFiles(const std::map<quint64, QJsonObject> &states, const QStringList &lines)
{
    // One state per file line: a state without its line, or a line without its state, fails here.
    QCOMPARE(qsizetype(states.size()), lines.size());
    qsizetype i = 0;
    // The map runs in ascending sample order, which is matched to the lines in file order.
    for (const auto &[n, o] : states) {
        const QStringList f = lines[i++].split(',');
        // The first 19 characters are date and time to the second; the milliseconds and offset are
        // cut and +00:00 added to match the file's form.
        QCOMPARE(f.value(0), o.value("time").toString().left(19) + "+00:00");
        for (int ch = 1; ch <= 4; ++ch) {
            const QJsonValue v = o.value(QStringLiteral("T%1").arg(ch));
            // A null reading must be an empty field; any other is printed with one decimal, so a
            // JSON 21 must read 21.0 in the file.
            QCOMPARE(f.value(ch), v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 1));
        }
    }
}

} // namespace

class TestMqtt : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void statesAndDiscovery_data();
    void statesAndDiscovery();
    void brokerAwayForTenSeconds();
    void killedWhileTheBrokerIsAway();
    void queueBoundSaid();
    void loginsAndUnreachable_data();
    void loginsAndUnreachable();
    void fullFolderKeepsPublishing();
    void usageErrors_data();
    void usageErrors();
};

void TestMqtt::initTestCase()
{
    // Missing client tools fail the whole run instead of skipping it.
    if (QStandardPaths::findExecutable("mosquitto_sub").isEmpty() || QStandardPaths::findExecutable("mosquitto_pub").isEmpty())
        QFAIL("mosquitto_sub and mosquitto_pub are missing: install the Debian package mosquitto-clients");
    // The broker is often not on PATH, so /usr/sbin is searched as well.
    if (QStandardPaths::findExecutable("mosquitto").isEmpty() && QStandardPaths::findExecutable("mosquitto", {"/usr/sbin"}).isEmpty())
        QFAIL("mosquitto is missing: install the Debian package mosquitto");
    // An empty address from brokerUrl is taken to mean its fixture did not start.
    QVERIFY2(!brokerUrl("QX_BROKER").isEmpty(), "the broker fixture did not start (see broker_start)");
    QVERIFY2(!brokerUrl("QX_BROKER_AUTH").isEmpty(), "the broker fixture did not start (see broker_auth_start)");
    QVERIFY2(!brokerUrl("QX_BROKER_TLS").isEmpty(), "the broker fixture did not start (see broker_tls_start; it needs openssl)");
}

void TestMqtt::statesAndDiscovery_data()
{
    QTest::addColumn<bool>("discovery");
    QTest::addColumn<QString>("faults");
    QTest::newRow("with discovery") << true << QString();
    // The faults text is passed to the recorder through QX_SIM_FAULTS.
    QTest::newRow("no discovery, meter unplugged and back") << false << QStringLiteral("unplug:20+2500");
}

void TestMqtt::statesAndDiscovery()
{
    QFETCH(bool, discovery);
    QFETCH(QString, faults);
    // Each row has its own serial, so its topics do not mix with the other row's on the shared
    // broker.
    const QString serial = discovery ? "QX7360101" : "QX7360102";
    const QString url = brokerUrl("QX_BROKER");
    Subscriber sub;
    // The subscriber starts before the recorder so the first availability and state messages are
    // not missed.
    QVERIFY(sub.start(url));
    QTemporaryDir out;
    // At 0.2 seconds a sample, 3 seconds give about 15 samples; the faulty row runs 8 seconds to
    // leave room for the unplugged time.
    QStringList args{"--simulate=" + serial, "record", "-o", out.path(), "--interval", "0.2", "--duration", faults.isEmpty() ? "3" : "8",
                     "--mqtt", url};
    if (!discovery)
        args << "--no-discovery";
    const Run r = record(args, environment(faults));
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QList<Message> messages = sub.stop();

    const std::map<quint64, QJsonObject> states = checkStates(messages, serial);
    // Stops here when checkStates recorded a failure, since its map may then be incomplete.
    QVERIFY(!QTest::currentTestFailed());
    checkAgainstFiles(states, csvLines(out.path()));
    // Minimums with margin: 12 of about 15 samples, and 20 of about 40 for the row that loses time
    // unplugged.
    QVERIFY2(states.size() >= (faults.isEmpty() ? 12u : 20u), qPrintable(QString::number(states.size())));

    // "online" before the first state, "offline" after the last.
    QStringList availability;
    for (const Message &m : messages)
        if (m.topic == "qx736/" + serial + "/availability")
            availability << QString::fromUtf8(m.payload);
    // Exactly two messages, in this order; a second online or a missing offline both fail.
    QCOMPARE(availability, QStringList({"online", "offline"}));

    QStringList configs;
    for (const Message &m : messages)
        if (m.topic.startsWith("homeassistant/sensor/qx736_" + serial))
            configs << m.topic;
    // The row without discovery is also the unplugged one, so its recovery messages are checked
    // here before returning.
    if (!discovery) {
        QVERIFY(configs.isEmpty());
        QVERIFY2(r.err.contains("the meter stopped answering (unplugged?); waiting for it"), r.err.constData());
        QVERIFY2(r.err.contains("the meter answers again; recording goes on"), r.err.constData());
        return;
    }
    // One config per channel, in order t1 to t4, and only for this serial's prefix.
    QCOMPARE(configs, QStringList({"homeassistant/sensor/qx736_QX7360101_t1/config", "homeassistant/sensor/qx736_QX7360101_t2/config",
                                   "homeassistant/sensor/qx736_QX7360101_t3/config", "homeassistant/sensor/qx736_QX7360101_t4/config"}));
    QByteArray t1;
    // The last payload on the T1 config topic is the one compared.
    for (const Message &m : messages)
        if (m.topic == configs[0])
            t1 = m.payload;
    QCOMPARE(QString::fromUtf8(t1),
             QStringLiteral(R"({"name":"T1","unique_id":"qx736_QX7360101_t1","object_id":"qx736_QX7360101_t1",)"
                            R"("state_topic":"qx736/QX7360101/state","value_template":"{{ value_json.T1 }}",)"
                            R"("unit_of_measurement":"°C","device_class":"temperature","state_class":"measurement",)"
                            R"("suggested_display_precision":1,"availability_topic":"qx736/QX7360101/availability",)"
                            R"("device":{"identifiers":["qx736_QX7360101"],"name":"QX736 QX7360101","model":"QX736",)"
                            R"("serial_number":"QX7360101","sw_version":"1.05"}})"));
    // The configs are retained: a reader coming later still finds them.
    Subscriber late;
    QVERIFY(late.start(url, QString(), {}, true));
    int retained = 0;
    // Only this serial's config topics are counted, so retained messages of other serials do not
    // change the count.
    for (const Message &m : late.stop(300))
        retained += m.topic.startsWith("homeassistant/sensor/qx736_QX7360101_") ? 1 : 0;
    QCOMPARE(retained, 4);
}

void TestMqtt::brokerAwayForTenSeconds()
{
    // A broker of its own, since the shared one must not be stopped under the other tests.
    PrivateBroker broker;
    QVERIFY(broker.start());
    Subscriber sub;
    QVERIFY(sub.start(broker.url(), "away-reader"));
    QTemporaryDir out;
    QProcess recorder;
    recorder.setProcessEnvironment(environment());
    // 22 seconds cover 4 seconds up, 10 seconds down and the time after the restart.
    recorder.start(QX736_CLI, {"--simulate=QX7360103", "record", "-o", out.path(), "--interval", "0.2", "--duration", "22", "--mqtt",
                               broker.url()});
    QTest::qWait(4000);
    QVERIFY(broker.stop());
    QTest::qWait(10000);
    // Restarted in the same folder, so it comes back at the address the recorder was given.
    QVERIFY(broker.start());
    QVERIFY(recorder.waitForFinished(60000));
    const QByteArray err = recorder.readAllStandardError();
    QCOMPARE(recorder.exitCode(), 0);
    const std::map<quint64, QJsonObject> states = checkStates(sub.stop(2000), "QX7360103");
    QVERIFY(!QTest::currentTestFailed());
    checkAgainstFiles(states, csvLines(out.path()));
    // About 110 samples at 0.2 seconds; checkStates has already shown there are no gaps, so the
    // samples taken while the broker was down did arrive.
    QVERIFY2(states.size() >= 90, qPrintable(QString::number(states.size())));
    QVERIFY2(err.contains("qx736-cli: record: broker " + broker.url().toUtf8() + ": the connection to the broker was lost; samples wait in the queue"),
             err.constData());
    // The count of waiting samples varies with timing, so only its form is checked.
    QVERIFY2(QRegularExpression("connected to mqtt://127.0.0.1:\\d+; \\d+ waiting samples go out first").match(QString::fromUtf8(err)).hasMatch(),
             err.constData());
}

void TestMqtt::killedWhileTheBrokerIsAway()
{
    PrivateBroker broker;
    QVERIFY(broker.start());
    // The address is read before the stop so it is known for the restart.
    const QString url = broker.url();
    QVERIFY(broker.stop());
    QTemporaryDir out;
    QProcess recorder;
    recorder.setProcessEnvironment(environment());
    // No duration: the recorder runs until it is killed.
    recorder.start(QX736_CLI, {"--simulate=QX7360104", "record", "-o", out.path(), "--interval", "0.2", "--mqtt", url});
    QTest::qWait(3000);
    // A kill gives the recorder no chance to finish on its own; the queue must already hold the
    // samples.
    recorder.kill();
    QVERIFY(recorder.waitForFinished(5000));
    const qsizetype first = csvLines(out.path()).size();
    // About 15 lines in 3 seconds; at least 10 show that recording went on without the broker.
    QVERIFY2(first >= 10, qPrintable(QString::number(first)));

    QVERIFY(broker.start());
    Subscriber sub;
    QVERIFY(sub.start(url));
    // The second run records into the same folder and is expected to find the first run's queue.
    const Run r = record({"--simulate=QX7360104", "record", "-o", out.path(), "--interval", "0.2", "--duration", "2", "--mqtt", url});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY2(QRegularExpression("\\d+ samples from an earlier run wait in the queue; they go out first").match(QString::fromUtf8(r.err)).hasMatch(),
             r.err.constData());
    const std::map<quint64, QJsonObject> states = checkStates(sub.stop(), "QX7360104");
    QVERIFY(!QTest::currentTestFailed());
    // The kill may fall between a sample's queueing and its line: the queue holds at least the lines.
    const QStringList lines = csvLines(out.path());
    // The states cover the lines of both runs, with at most one extra sample queued before its
    // line was written.
    QVERIFY2(qsizetype(states.size()) >= lines.size() && qsizetype(states.size()) <= lines.size() + 1,
             qPrintable(QStringLiteral("%1 states, %2 lines").arg(states.size()).arg(lines.size())));
    // The first state is sample 1, so samples from the killed run were sent too.
    QCOMPARE(states.begin()->first, 1u);
}

// Past its bound the queue drops the oldest: said at the first drop, then in sums, never
// once per sample; the newest wait for the broker.
void TestMqtt::queueBoundSaid()
{
    QTemporaryDir out;
    // Nothing listens on port 1, so every sample stays in a queue of at most 5.
    const Run r = record({"--simulate=QX7360107", "record", "-o", out.path(), "--interval", "0.2", "--duration", "3", "--mqtt",
                          "mqtt://127.0.0.1:1", "--queue-limit", "5"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY2(r.err.contains("(the queue keeps up to 5 samples while the broker is away)"), r.err.constData());
    // The first drop is reported on its own, for sample 1 alone.
    QVERIFY2(r.err.contains("qx736-cli: record: the queue is full (5 samples): dropped the oldest, samples 1 to 1 (1 in all)\n"),
             r.err.constData());
    // All later drops come as one sum starting at sample 2.
    const QRegularExpression rest("the queue is full \\(5 samples\\): dropped the oldest, samples 2 to (\\d+) \\((\\d+) in all\\)\n");
    const QRegularExpressionMatch m = rest.match(QString::fromUtf8(r.err));
    QVERIFY2(m.hasMatch(), r.err.constData());
    // The count must agree with the range: samples 2 to 11 give 10 in all.
    QCOMPARE(m.captured(2).toInt(), m.captured(1).toInt() - 1);
    // Exactly two reports, never one per dropped sample.
    QCOMPARE(r.err.count("the queue is full"), 2);
    // The five newest samples are left for the next run.
    QVERIFY2(r.err.contains("qx736-cli: record: 5 samples stay in the queue for the next run\n"), r.err.constData());
}

void TestMqtt::loginsAndUnreachable_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("credentials"); // the file's text; empty: none
    QTest::addColumn<QString>("environment"); // user:password; empty: none
    QTest::addColumn<QString>("said");        // empty: the states arrive
    const QString auth = brokerUrl("QX_BROKER_AUTH");
    // The file has a comment line, and its password contains a space that must survive the
    // parsing.
    QTest::newRow("login from a file") << auth << "# the recorder's login\nusername=qx736\npassword=s3cret pass\n" << "" << "";
    QTest::newRow("login from the environment") << auth << "" << "qx736:s3cret pass" << "";
    QTest::newRow("wrong password")
        << auth << "username=qx736\npassword=wrong\n" << ""
        << "broker " + auth + ": the broker refused the connection: not authorised (check the user name and password); samples wait in the queue";
    // Without a login the same refusal is said, without the note about the queue.
    QTest::newRow("no login") << auth << "" << ""
                              << "broker " + auth + ": the broker refused the connection: not authorised (check the user name and password)";
    const QString tls = brokerUrl("QX_BROKER_TLS");
    const QString ca = qEnvironmentVariable("QX_BROKER_TLS") + "/ca.crt";
    // The CA path rides in the url column after a "|" and is split off in the test.
    QTest::newRow("TLS with its CA") << tls + "|" + ca << "" << "" << "";
    QTest::newRow("TLS with the system's CAs")
        << tls << "" << ""
        << "broker " + tls + ": the TLS handshake failed (is the broker's certificate signed by the CA given, and made out to this host name?)";
    QTest::newRow("nothing listening") << "mqtt://127.0.0.1:1" << "" << ""
                                       << "broker mqtt://127.0.0.1:1: cannot reach the broker at mqtt://127.0.0.1:1: Connection refused";
}

void TestMqtt::loginsAndUnreachable()
{
    QFETCH(QString, url);
    QFETCH(QString, credentials);
    QFETCH(QString, environment);
    QFETCH(QString, said);
    QTemporaryDir out;
    // Empty when the column has no "|"; then the whole column is the address.
    const QString ca = url.section('|', 1);
    url = url.section('|', 0, 0);
    QStringList args{"--simulate=QX7360105", "record", "-o", out.path(), "--interval", "0.2", "--duration", "3", "--mqtt", url};
    if (!ca.isEmpty())
        args << "--mqtt-ca" << ca;
    if (!credentials.isEmpty()) {
        // Written in the output folder under a name without .csv, so csvLines does not read it.
        QFile f(out.filePath("login"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(credentials.toUtf8());
        f.close();
        args << "--mqtt-credentials" << f.fileName();
    }
    // The scope operator is needed because the fetched QString named environment hides the
    // function.
    QProcessEnvironment env = ::environment();
    if (!environment.isEmpty()) {
        // Split at the first colon, so the password keeps everything after it, spaces included.
        env.insert("QX736_MQTT_USERNAME", environment.section(':', 0, 0));
        env.insert("QX736_MQTT_PASSWORD", environment.section(':', 1));
    }
    Subscriber sub;
    const bool reading = said.isEmpty();
    // The TLS broker's states are not read back: that it takes them (PUBACK) is enough.
    if (reading && ca.isEmpty())
        QVERIFY(sub.start(url, QString(), {"qx736", "s3cret pass"}));
    const Run r = record(args, env);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // The password must never appear in the recorder's messages.
    QVERIFY2(!r.err.contains("s3cret"), r.err.constData());
    // The files are written whatever the broker says.
    QVERIFY2(csvLines(out.path()).size() >= 12, qPrintable(QString::number(csvLines(out.path()).size())));
    if (reading) {
        // Exactly this address followed by a newline, with nothing added.
        QVERIFY2(r.err.contains("qx736-cli: record: connected to " + url.toUtf8() + "\n"), r.err.constData());
        QVERIFY2(!r.err.contains("samples stay in the queue"), r.err.constData());
        if (!ca.isEmpty())
            return;
        const std::map<quint64, QJsonObject> states = checkStates(sub.stop(), "QX7360105");
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY2(states.size() >= 12, qPrintable(QString::number(states.size())));
    } else {
        QVERIFY2(r.err.contains("qx736-cli: record: " + said.toUtf8()), r.err.constData());
        // Said once, not at every retry.
        QCOMPARE(r.err.count(said.toUtf8()), 1);
        QVERIFY2(QRegularExpression("qx736-cli: record: \\d+ samples stay in the queue for the next run\n").match(QString::fromUtf8(r.err)).hasMatch(),
                 r.err.constData());
    }
}

void TestMqtt::fullFolderKeepsPublishing()
{
    // unshare is needed for a small private file system; without it the test is skipped, not
    // failed.
    if (QStandardPaths::findExecutable("unshare").isEmpty())
        QSKIP("unshare is missing (util-linux)");
    QTemporaryDir out;
    const QString url = brokerUrl("QX_BROKER");
    Subscriber sub;
    QVERIFY(sub.start(url));
    QProcess p;
    QProcessEnvironment env = environment();
    // The paths go through the environment so the shell script does not need them quoted into its
    // text.
    env.insert("CLI", QX736_CLI);
    env.insert("DIR", out.path());
    env.insert("URL", url);
    p.setProcessEnvironment(env);
    // The folder fills up three seconds into the run; small files make the next one find it full.
    p.start("unshare", {"-rm", "sh", "-c",
                        "mount -t tmpfs -o size=256k none \"$DIR\" || exit 99; "
                        "\"$CLI\" --simulate=QX7360106 record -o \"$DIR\" --interval 0.2 --duration 10 --rotate-size 1024 --mqtt \"$URL\" & "
                        "sleep 3; head -c 1M /dev/zero > \"$DIR/filler\"; wait $!; echo \"exit $?\" >&2"});
    QVERIFY(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    // Exit 99 comes only from the failed mount, so this case is skipped with the shell's output.
    if (p.exitCode() == 99)
        QSKIP(qPrintable("no mount namespace for a small file system here (unshare -rm): " + QString::fromUtf8(err)));
    // The recorder ends with exit code 1 once the disk has been full.
    QVERIFY2(err.contains("exit 1\n"), err.constData());
    QVERIFY2(err.contains("No space left on device; recording goes on and tries again with each sample"), err.constData());
    const std::map<quint64, QJsonObject> states = checkStates(sub.stop(), "QX7360106");
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY2(err.contains("the queue cannot keep samples: "), err.constData());
    // Publishing went on to the end: about five states a second for the whole run.
    QVERIFY2(states.size() >= 45, qPrintable(QString::number(states.size())));
}

void TestMqtt::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a broker") << QStringList{"--mqtt", "http://127.0.0.1"}
                                  << "http://127.0.0.1 is not a broker address: give mqtt://HOST[:PORT] or mqtts://HOST[:PORT]";
    QTest::newRow("login in the address") << QStringList{"--mqtt", "mqtt://me:pw@127.0.0.1"}
                                          << "127.0.0.1: a user name or password does not belong in the broker address; use a credentials file or the environment";
    QTest::newRow("prefix alone") << QStringList{"--mqtt-prefix", "x"} << "the --mqtt-… options, --no-discovery and --queue-limit need --mqtt URL";
    QTest::newRow("wildcard prefix") << QStringList{"--mqtt", "mqtt://127.0.0.1", "--mqtt-prefix", "a/#"} << "--mqtt-prefix takes a topic without + or #";
    QTest::newRow("interval too short") << QStringList{"--interval", "0.1"} << "--interval takes seconds from 0.2 to 86400, to the millisecond";
    QTest::newRow("no credentials file") << QStringList{"--mqtt", "mqtt://127.0.0.1:1", "--mqtt-credentials", "/nonexistent/login"}
                                         << "cannot read the credentials file /nonexistent/login: No such file or directory";
    QTest::newRow("bad credentials line") << QStringList{"--mqtt", "mqtt://127.0.0.1:1", "--mqtt-credentials", "BAD"}
                                          << "BAD, line 1: expected username=… or password=…";
}

void TestMqtt::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir out;
    // That row gets a real file whose only line has no "="; the argument and the expected message
    // both take its path.
    if (arguments.contains("BAD")) {
        QFile f(out.filePath("bad"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("user qx736\n");
        f.close();
        arguments.replace(arguments.indexOf("BAD"), f.fileName());
        message.replace("BAD", f.fileName());
    }
    // --simulate is given without a serial, and a one-second run is enough because these errors
    // come before any recording.
    const Run r = record(QStringList{"--simulate", "record", "-o", out.path(), "--duration", "1"} + arguments);
    // Either of the two error exit codes is accepted.
    QVERIFY2(r.exitCode == 1 || r.exitCode == 2, r.err.constData());
    QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
    // No CSV lines: a usage error stops the run before any sample is written.
    QVERIFY(csvLines(out.path()).isEmpty());
}

// The tests run without a GUI application, as a console program.
QTEST_GUILESS_MAIN(TestMqtt)
#include "test_mqtt.moc"
