// SPDX-License-Identifier: GPL-3.0-or-later
// "Publier vers MQTT…" in the whole program on the simulated meter: the dialog keeps
// nothing wrong and no password; the live readings reach a real broker while the meter is
// connected, and "offline" follows when publishing is turned off.
//
// The program runs in virtual time while the broker answers in real time: each virtual
// poll is followed by a few real milliseconds of the event loop (QTest::qWait), so the
// connection to the broker gets its socket's events between the readings.
#include "publish/PublishController.h"
#include "publish/TfrmPublish.h"
#include "support/MainHarness.h"
#include "support/MqttSubscriber.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QtTest>

using namespace qx;
using namespace qx::test;

namespace {

const QString kSimSerial = QStringLiteral("QX7360001");

// Polls in virtual time with real time for the broker in between, until `done` or ~20 s.
template <class Done> bool runUntil(MainHarness &h, Done done)
{
    for (int i = 0; i < 2000 && !done(); ++i) {
        h.advance(kPollIntervalConnectedMs);
        QTest::qWait(10);
    }
    return done();
}

QList<Message> onTopic(const QList<Message> &messages, const QString &topic)
{
    QList<Message> out;
    for (const Message &m : messages)
        if (m.topic == topic)
            out << m;
    return out;
}

MqttSettings publishingTo(const QString &url)
{
    MqttSettings s;
    s.on = true;
    s.broker = url;
    s.intervalMs = 1000;
    return s;
}

} // namespace

class TestPublishProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The settings file below must be the test's own.
        QVERIFY(qEnvironmentVariable("HOME").contains("test-home"));
    }

    void dialogChecksAsTyped_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("broker");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("problem");
        QTest::newRow("off, no broker") << false << "" << "qx736" << "";
        QTest::newRow("plain") << true << "mqtt://127.0.0.1:1883" << "qx736" << "";
        QTest::newRow("tls, default port") << true << "mqtts://broker.example" << "site/lab 2" << "";
        QTest::newRow("on, no broker") << true << "  " << "qx736"
                                       << "Donner l'adresse du courtier : mqtt://hôte[:port] ou mqtts://hôte[:port].";
        QTest::newRow("not mqtt") << true << "http://broker.example" << "qx736"
                                  << "« http://broker.example » n'est pas une adresse de courtier : donner "
                                     "mqtt://hôte[:port] ou mqtts://hôte[:port].";
        QTest::newRow("no scheme, even off") << false << "localhost:1883" << "qx736"
                                             << "« localhost:1883 » n'est pas une adresse de courtier : donner "
                                                "mqtt://hôte[:port] ou mqtts://hôte[:port].";
        QTest::newRow("login in the address") << true << "mqtt://lab:s3cret@broker.example" << "qx736"
                                              << "Pas de nom d'utilisateur ni de mot de passe dans l'adresse : ils "
                                                 "viennent du fichier d'identifiants.";
        QTest::newRow("a path") << true << "mqtt://broker.example/qx" << "qx736"
                                << "Rien ne suit hôte[:port] dans l'adresse du courtier.";
        QTest::newRow("port 0") << true << "mqtt://broker.example:0" << "qx736" << "Le port du courtier va de 1 à 65535.";
        QTest::newRow("prefix #") << true << "mqtt://broker.example" << "lab/#"
                                  << "Le préfixe des sujets ne peut contenir ni + ni #.";
        QTest::newRow("prefix +") << true << "mqtt://broker.example" << "lab/+/x"
                                  << "Le préfixe des sujets ne peut contenir ni + ni #.";
    }
    void dialogChecksAsTyped()
    {
        QFETCH(bool, on);
        QFETCH(QString, broker);
        QFETCH(QString, prefix);
        QFETCH(QString, problem);
        ScriptedDialogs dialogs;
        TfrmPublish d(MqttSettings{}, dialogs);
        d.findChild<QCheckBox *>("chkPublish")->setChecked(on);
        d.findChild<QLineEdit *>("txtBroker")->setText(broker);
        d.findChild<QLineEdit *>("txtPrefix")->setText(prefix);
        QCOMPARE(d.findChild<QLabel *>("lblCheck")->text(), problem);
        QCOMPARE(d.findChild<QPushButton *>("btnOK")->isEnabled(), problem.isEmpty());
        QCOMPARE(d.settings().has_value(), problem.isEmpty());
        // Put right again, OK comes back.
        d.findChild<QLineEdit *>("txtBroker")->setText("mqtt://broker.example");
        d.findChild<QLineEdit *>("txtPrefix")->setText("qx736");
        QVERIFY(d.findChild<QPushButton *>("btnOK")->isEnabled());
    }

    // Through the menu item into the user's settings file and back; the files are picked
    // with the file dialog; the password of the credentials file is in no setting.
    void settingsKeptWithoutPassword()
    {
        QTemporaryDir dir;
        const QString login = dir.filePath("login");
        QFile f(login);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("username=lab\npassword=Very s3cret!\n");
        f.close();

        MainHarness h;
        h.showAndConnect();
        h.dialogs.answerFile(login);
        h.dialogs.answerFile(dir.filePath("ca.pem"));
        h.dialogs.answerDialog([](QDialog &d) {
            d.findChild<QCheckBox *>("chkPublish")->setChecked(true);
            d.findChild<QLineEdit *>("txtBroker")->setText("mqtts://broker.example:8884");
            d.findChild<QLineEdit *>("txtPrefix")->setText("site/lab");
            d.findChild<QToolButton *>("btnCredentials")->click();
            d.findChild<QToolButton *>("btnCaFile")->click();
            d.findChild<QDoubleSpinBox *>("spnInterval")->setValue(0.5);
            d.findChild<QCheckBox *>("chkDiscovery")->setChecked(false);
            d.findChild<QPushButton *>("btnOK")->click();
            return d.result();
        });
        h.action("Publish1")->trigger();
        const MqttSettings kept = h.settings.load().mqtt;
        QCOMPARE(kept.on, true);
        QCOMPARE(kept.broker, QString("mqtts://broker.example:8884"));
        QCOMPARE(kept.prefix, QString("site/lab"));
        QCOMPARE(kept.credentialsFile, login);
        QCOMPARE(kept.caFile, dir.filePath("ca.pem"));
        QCOMPARE(kept.intervalMs, 500);
        QCOMPARE(kept.discovery, false);

        // The same settings through the user's settings file (the test's own home).
        AppSettings app;
        app.mqtt = kept;
        UserSettingsStore store;
        QCOMPARE(store.save(app), QString());
        QCOMPARE(store.load().mqtt, kept);
        QSettings native(QSettings::NativeFormat, QSettings::UserScope, "QX736", "QX736");
        QVERIFY2(native.fileName().startsWith(qEnvironmentVariable("HOME") + '/'), qPrintable(native.fileName()));
        QFile file(native.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.contains("mqtts://broker.example:8884"));
        QVERIFY(!bytes.contains("s3cret"));
        QVERIFY(!bytes.toLower().contains("password"));

        // Cancel keeps what was there.
        h.dialogs.answerDialog([](QDialog &d) {
            d.findChild<QCheckBox *>("chkPublish")->setChecked(false);
            return int(QDialog::Rejected);
        });
        h.action("Publish1")->trigger();
        QCOMPARE(h.settings.load().mqtt, kept);
        QCOMPARE(h.dialogs.unscripted(), 0);
    }

    // The simulated meter's readings reach a real broker, one a second with rising
    // numbers; an unplugged meter gives none; turned off, "offline" follows.
    void readingsReachTheBroker()
    {
        const QString url = brokerUrl("QX_BROKER");
        QVERIFY2(!url.isEmpty(), "no broker: run with the CTest fixture `broker`");
        Subscriber sub;
        QVERIFY(sub.start(url));

        AppSettings kept;
        kept.mqtt = publishingTo(url);
        MainHarness h(MainOptions{}, nullptr, {}, nullptr, kept);
        h.showAndConnect();
        auto *indicator = h.main->findChild<QLabel *>("lblPublish");
        QVERIFY(indicator);
        const QString state = "qx736/" + kSimSerial + "/state";
        QVERIFY(runUntil(h, [&] { return onTopic(sub.received(), state).size() >= 4; }));
        QCOMPARE(indicator->text(), QString("MQTT : connecté"));
        QVERIFY(indicator->isVisible());
        QCOMPARE(h.program->publishing().publishing().serial(), kSimSerial);

        QList<Message> states = onTopic(sub.received(), state);
        qint64 lastNumber = 0;
        QString lastTime;
        for (const Message &m : states) {
            const QJsonObject o = QJsonDocument::fromJson(m.payload).object();
            QCOMPARE(o.value("serial").toString(), kSimSerial);
            QCOMPARE(o.value("sample").toInteger(), lastNumber + 1);
            QVERIFY2(o.value("time").toString() > lastTime, m.payload.constData());
            QVERIFY(o.value("time").toString().startsWith("2026-03-14T09:3"));
            lastNumber = o.value("sample").toInteger();
            lastTime = o.value("time").toString();
        }
        QCOMPARE(onTopic(sub.received(), "qx736/" + kSimSerial + "/availability").last().payload, QByteArray("online"));
        QVERIFY(!onTopic(sub.received(), "homeassistant/sensor/qx736_" + kSimSerial + "_t1/config").isEmpty());

        // Unplugged: the readings stop, the broker stays connected.
        h.sim.setUnplugged(true);
        runUntil(h, [&] { return !h.program->session().connected(); });
        QVERIFY(!h.program->session().connected());
        const qsizetype before = onTopic(sub.received(), state).size();
        for (int i = 0; i < 20; ++i) {
            h.advance(kPollIntervalDisconnectedMs);
            QTest::qWait(10);
        }
        QTest::qWait(300);
        QCOMPARE(onTopic(sub.received(), state).size(), before);
        QCOMPARE(indicator->text(), QString("MQTT : connecté"));
        // Back again: the same meter goes on with the next number.
        h.sim.setUnplugged(false);
        QVERIFY(runUntil(h, [&] { return onTopic(sub.received(), state).size() > before + 1; }));
        states = onTopic(sub.received(), state);
        QCOMPARE(QJsonDocument::fromJson(states[before].payload).object().value("sample").toInteger(), qint64(before) + 1);

        // Turned off through the dialog: "offline", retained, and the indicator says so.
        h.dialogs.answerDialog([](QDialog &d) {
            d.findChild<QCheckBox *>("chkPublish")->setChecked(false);
            d.findChild<QPushButton *>("btnOK")->click();
            return d.result();
        });
        h.action("Publish1")->trigger();
        QCOMPARE(indicator->text(), QString("MQTT : arrêté"));
        QVERIFY(h.program->publishing().publishing().publisher() == nullptr);
        const QList<Message> availability = onTopic(sub.stop(), "qx736/" + kSimSerial + "/availability");
        QVERIFY(!availability.isEmpty());
        QCOMPARE(availability.last().payload, QByteArray("offline"));
    }

    // No broker at the address: the indicator says the program waits for it, and why.
    void brokerAwayIsShown()
    {
        AppSettings kept;
        kept.mqtt = publishingTo("mqtt://127.0.0.1:1");
        MainHarness h(MainOptions{}, nullptr, {}, nullptr, kept);
        h.showAndConnect();
        auto *indicator = h.main->findChild<QLabel *>("lblPublish");
        QVERIFY(runUntil(h, [&] { return indicator->text().startsWith("MQTT : en attente du courtier ("); }));
        // The reason whole in the hint, cut short in the status bar so the connection panel
        // keeps its room.
        QVERIFY2(indicator->toolTip().endsWith("Connection refused)"), qPrintable(indicator->toolTip()));
        QVERIFY(indicator->toolTip().startsWith("MQTT : en attente du courtier ("));
        QVERIFY(indicator->sizeHint().width() <= PublishIndicator::kMaxTextWidth + 20);
        QVERIFY(h.find<QLabel>("StatusPanel1")->text().startsWith("Connexion On"));
    }

    // Publishing off from the start: the status bar is as it always was.
    void offShowsNothing()
    {
        MainHarness h;
        h.showAndConnect();
        auto *indicator = h.main->findChild<QLabel *>("lblPublish");
        QVERIFY(indicator);
        QVERIFY(!indicator->isVisible());
        QVERIFY(h.program->publishing().publishing().publisher() == nullptr);
    }

    // A credentials file that cannot be read: said in the indicator, nothing published.
    void unreadableLoginIsShown()
    {
        AppSettings kept;
        kept.mqtt = publishingTo("mqtt://127.0.0.1:1");
        kept.mqtt.credentialsFile = "/nonexistent/qx736-login";
        MainHarness h(MainOptions{}, nullptr, {}, nullptr, kept);
        h.showAndConnect();
        auto *indicator = h.main->findChild<QLabel *>("lblPublish");
        QVERIFY(runUntil(h, [&] { return indicator->text().startsWith("MQTT : impossible ("); }));
        QVERIFY(indicator->toolTip().contains("/nonexistent/qx736-login"));
        QVERIFY(h.program->publishing().publishing().publisher() == nullptr);
    }
};

QTEST_MAIN(TestPublishProgram)
#include "test_publishprogram.moc"
