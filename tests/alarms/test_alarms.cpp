// SPDX-License-Identifier: GPL-3.0-or-later
// The alarm rules on the simulated meter in virtual time, the meter following a profile:
// when an alarm fires and when it is back to normal, what is kept in the settings, what the
// command line takes, the log, the command's environment and the desktop notification on a
// D-Bus of the test's own.
#include "alarms/AlarmActions.h"
#include "alarms/DesktopNotifier.h"
#include "alarms/AlarmMonitor.h"
#include "core/DayCount.h"
#include "meter/MeterSession.h"
#include "sim/SimulatedMeter.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cstdlib>
#include <new>

// Every allocation of this test program is counted while `g_counting` is on.
namespace {
// Off except during the measured loop of noAllocationPerReading, so the allocations made by Qt and
// the test framework are not counted; atomic because operator new below serves every thread of the
// program.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
} // namespace

// Replaces the global operator new for the whole test program. It counts each call while
// g_counting is on, maps a zero-byte request to one byte so that it still gets its own non-null
// pointer from malloc, and throws std::bad_alloc when malloc fails, as a replaced operator new
// must.
void *operator new(std::size_t size)
{
    if (g_counting)
        ++g_allocations;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Both deletes hand the memory back to std::free, to match the std::malloc in operator new above;
// the sized form ignores the size.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

using namespace qx;


namespace {

// The meter on a profile, polled as the program polls it; every alarm with the second
// (since the profile began) at which it came.
struct Rig {
    // Members are built in the order they are declared, and each one after the clock takes a
    // reference to those above it, so this order must stay. The clock's start time is what makes
    // profile second 160.5 read as 09:32:40 in alarmCarriesItsReading.
    VirtualClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 30, 0))};
    SimulatedMeter sim{clock};
    MeterSession session{sim, clock};
    AlarmMonitor monitor{session};
    // One alarm signal: entered is true when the alarm began and false when it returned to normal;
    // second is the virtual clock's reading in seconds when the signal arrived, not the reading's
    // own time.
    struct Seen {
        bool entered;
        double second;
        AlarmNotice notice;
    };
    std::vector<Seen> seen;

    // A profile that cannot be parsed ends the whole test program through qFatal rather than
    // failing one row. The rules are set and the signal is connected before the session's timer
    // starts, so no reading is polled without them.
    explicit Rig(const QByteArray &profile, std::vector<AlarmRule> rules)
    {
        QString why;
        std::optional<SimProfile> p = SimProfile::parse(profile, &why);
        if (!p)
            qFatal("profile: %s", qPrintable(why));
        sim.setProfile(std::move(p));
        monitor.setRules(std::move(rules));
        // The lambda keeps this Rig's address, so a Rig is used only where it is built; the
        // monitor as context object drops the connection when the monitor is destroyed.
        QObject::connect(&monitor, &AlarmMonitor::alarm, &monitor, [this](const AlarmNotice &n) {
            seen.push_back(Seen{n.event.entered, double(clock.tickMs()) / 1000.0, n});
        });
        session.mainTimer().start();
    }
    // Advances by the difference to an absolute target in profile seconds: at 10 s, runUntil(40)
    // advances 30000 ms. seconds * 1000 is truncated, so 165.5 becomes 165500 ms.
    void runUntil(double seconds) { clock.advance(qint64(seconds * 1000) - clock.tickMs()); }
    // The times of either the alarms (entered true) or the returns to normal, in the order they
    // arrived.
    std::vector<double> times(bool entered) const
    {
        std::vector<double> out;
        for (const Seen &s : seen)
            if (s.entered == entered)
                out.push_back(s.second);
        return out;
    }
};

// For rule texts fixed in the tests: one that does not parse ends the program through qFatal,
// naming the text.
AlarmRule rule(const char *text)
{
    const std::optional<AlarmRule> r = parseAlarmRule(QString::fromUtf8(text));
    if (!r)
        qFatal("rule %s", text);
    return *r;
}

// A reading every 200 ms: the one that first sees a change comes within that much after it.
constexpr double kReadingSpacing = 0.2;

} // namespace

// The desktop's notification service, as the test plays it.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Each Notify call, recorded as application, summary and body joined with '|'.
    QStringList calls;
public slots:
    // Matches the freedesktop Notify signature (application name, replaced id, icon, summary,
    // body, actions, hints, expiry). The unnamed arguments are ignored, and the returned id 42 is
    // what desktopNotification expects to see in DesktopNotifier's delivered signal.
    uint Notify(const QString &app, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int)
    {
        calls << app + '|' + summary + '|' + body;
        return 42;
    }
};

// Runs without widgets on the Rig's virtual clock; only commandEnvironment and desktopNotification
// wait on real processes.
class TestAlarms : public QObject {
    Q_OBJECT
private slots:
    // Each rule on a profile: exactly one alarm, at the first reading past the moment the
    // condition began plus its duration, and one return to normal once the reading has left
    // the hysteresis band (or none).
    void firesOnceAndReturnsOnce_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<double>("runFor");
        QTest::addColumn<double>("alarmAt");
        QTest::addColumn<double>("normalAt"); // -1: still active at the end

        // 1 °C a second up to 220 °C, then down again: above 180 from 160.5 s (180.5 °C), five
        // seconds later the alarm; back to normal at 178 °C (hysteresis 2) on the way down.
        const QByteArray ramp = "0 20 20 20 20\n200 220 20 20 20\n320 100 20 20 20\n";
        // T1 reads 180.5 °C at 160.5 s; adding the 5 s duration gives an alarm at 165.5 s. On the
        // way down from 220 °C at 200 s, at 1 °C a second, it reaches 178 °C, the limit less the
        // hysteresis, at 200 + 42 = 242 s.
        QTest::newRow("ramp over a high limit") << ramp << "T1>180 for 5s hyst 2" << 300.0 << 165.5 << 242.0;
        // T2 falls from 30 °C at 1 °C a second and passes -5 °C at 35 s, so the first reading past
        // that comes at 35.5 s. Rising again from -30 °C at 60 s, it reaches -4 °C (limit plus
        // hysteresis 1) at 60 + 26 = 86 s.
        QTest::newRow("ramp under a low limit") << QByteArray("0 20 30 20 20\n60 20 -30 20 20\n120 20 30 20 20\n")
                                                << "T2<-5 hyst 1" << 130.0 << 35.5 << 86.0;
        // Flickering across the limit by ±0.8 °C every second, inside the 2 °C band.
        QByteArray noisy = "0 170 20 20 20\n10 170 20 20 20\n";
        // Each second from 10 to 49 is a flat two-point segment: 180.8 °C on even seconds and
        // 179.5 °C on odd ones. The alarm fires at 10 s on 180.8 °C, and 179.5 °C never reaches
        // 178 °C, so the only return to normal comes with the drop to 170 °C at 50 s.
        for (int s = 10; s < 50; ++s)
            noisy += QByteArray::number(s) + (s % 2 ? " 179.5" : " 180.8") + " 20 20 20\n" + QByteArray::number(s + 1) +
                     (s % 2 ? " 179.5" : " 180.8") + " 20 20 20\n";
        // The profile ends on 170 °C, below 178 °C, which ends the alarm.
        noisy += "50 170 20 20 20\n";
        QTest::newRow("noisy signal at the limit") << noisy << "T1>180 hyst 2" << 70.0 << 10.0 << 50.0;
        // A step of 40 °C: over a 60 s window the rate is 40 °C/min until the step leaves it.
        QTest::newRow("rate on a step up") << QByteArray("0 20 20 20 20\n100 20 20 20 20\n100 60 20 20 20\n")
                                           << "T1 rise>5/min" << 200.0 << 100.0 << 160.0;
        // The mirror of the step up on T4 with a fall rule: the 40 °C drop at 100 s stays inside
        // the 60 s window until 160 s.
        QTest::newRow("rate on a step down") << QByteArray("0 20 20 20 60\n100 20 20 20 60\n100 20 20 20 20\n")
                                             << "T4 fall>5/min" << 200.0 << 100.0 << 160.0;
        // A 2 °C step over the 60 s window is 2 °C/min, under the 5 °C/min limit; -1 in both
        // columns means no alarm at all.
        QTest::newRow("no step, no rate alarm") << QByteArray("0 20 20 20 20\n100 20 20 20 20\n100 22 20 20 20\n")
                                                << "T1 rise>5/min" << 200.0 << -1.0 << -1.0;
        // T3 shows ---- from 50 s to 80 s, 30 s in all.
        const QByteArray probeOut = "0 20 20 20 20\n50 20 20 20 20\n50 20 20 ---- 20\n80 20 20 ---- 20\n80 20 20 20 20\n";
        // ---- from 50 s plus 10 s gives the alarm at 60 s; the reading comes back at 80 s.
        QTest::newRow("---- for ten seconds") << probeOut << "T3 ---- for 10s" << 100.0 << 60.0 << 80.0;
        // 30 s of ---- never reaches a 40 s duration, so nothing fires.
        QTest::newRow("---- shorter than its duration") << probeOut << "T3 ---- for 40s" << 100.0 << -1.0 << -1.0;
        // OL on T4 from 30 s, plus 2 s, gives 32 s; a reading comes back at 40 s.
        QTest::newRow("over range") << QByteArray("0 20 20 20 20\n30 20 20 20 OL\n40 20 20 20 20\n") << "T4 OL for 2s"
                                    << 60.0 << 32.0 << 40.0;
        // An over-range reading says nothing about a limit: the pending alarm neither starts
        // nor ends on it.
        QTest::newRow("limit rule over an OL gap") << QByteArray("0 20 20 20 20\n10 20 20 20 20\n10 200 20 20 20\n20 200 20 20 20\n20 OL 20 20 20\n"
                                                              "30 OL 20 20 20\n30 20 20 20 20\n")
                                                   << "T1>180" << 60.0 << 10.0 << 30.0;
    }
    void firesOnceAndReturnsOnce()
    {
        QFETCH(QByteArray, profile);
        QFETCH(QString, rule);
        QFETCH(double, runFor);
        QFETCH(double, alarmAt);
        QFETCH(double, normalAt);
        const std::optional<AlarmRule> r = parseAlarmRule(rule);
        QVERIFY(r);
        Rig rig(profile, {*r});
        rig.runUntil(runFor);
        const std::vector<double> alarms = rig.times(true);
        const std::vector<double> normals = rig.times(false);
        // When no alarm is expected only the alarms are checked; returns to normal are not
        // examined.
        if (alarmAt < 0) {
            QVERIFY2(alarms.empty(), alarms.empty() ? "" : qPrintable(QString::number(alarms.front())));
            return;
        }
        QCOMPARE(alarms.size(), std::size_t(1));
        // The first reading after alarmAt arrives within one reading spacing, so the window is
        // [alarmAt, alarmAt + 0.2).
        QVERIFY2(alarms[0] >= alarmAt && alarms[0] < alarmAt + kReadingSpacing, qPrintable(QString::number(alarms[0])));
        if (normalAt < 0) {
            QVERIFY(normals.empty());
        } else {
            QCOMPARE(normals.size(), std::size_t(1));
            QVERIFY2(normals[0] >= normalAt && normals[0] < normalAt + kReadingSpacing, qPrintable(QString::number(normals[0])));
        }
    }

    // The alarm carries the reading that fired it, in °C, and the time of that reading.
    void alarmCarriesItsReading()
    {
        // With the Rig's start time, 160.5 s gives 09:32:40.5; the ISO text without milliseconds
        // drops the half second.
        Rig rig("0 20 20 20 20\n200 220 20 20 20\n", {rule("T1>180")});
        rig.runUntil(170);
        QCOMPARE(rig.seen.size(), std::size_t(1));
        const AlarmNotice &n = rig.seen[0].notice;
        // Exact comparison of floats holds because 180.5 has an exact binary form.
        QCOMPARE(n.event.value, 180.5f);
        QCOMPARE(n.markY, 180.5f);
        QVERIFY(n.hasMarkY);
        QCOMPARE(fromDayCount(n.event.time).toString(Qt::ISODate), QString("2026-03-14T09:32:40"));
        QCOMPARE(n.ruleText(), QString("T1 > 180 °C"));
        QCOMPARE(n.valueText(false), QString("180.5 °C"));
    }

    // The meter unplugged for twenty seconds: the rule counts from the moment the program
    // sees it gone, fires once, and is back to normal when it answers again.
    void unplugged()
    {
        // Built field by field rather than parsed: the rule has no channel or limit, only its 5 s
        // duration.
        AlarmRule r;
        r.kind = AlarmKind::Disconnected;
        r.duration = 5;
        Rig rig("0 20 20 20 20\n", {r});
        rig.runUntil(10);
        QVERIFY(rig.seen.empty());
        // The meter is gone from 10 s to 30 s. Adding the 5 s duration gives 15 s, and the window
        // up to 17 s leaves time for the session to see that the meter does not answer.
        rig.sim.unplugFor(20000);
        rig.runUntil(40);
        const std::vector<double> alarms = rig.times(true);
        const std::vector<double> normals = rig.times(false);
        QCOMPARE(alarms.size(), std::size_t(1));
        QCOMPARE(normals.size(), std::size_t(1));
        QVERIFY2(alarms[0] >= 15.0 && alarms[0] < 17.0, qPrintable(QString::number(alarms[0])));
        // Back to normal within a second of the meter answering again at 30 s.
        QVERIFY2(normals[0] >= 30.0 && normals[0] < 31.0, qPrintable(QString::number(normals[0])));
        QCOMPARE(rig.seen[0].notice.ruleText(), QString("Appareil déconnecté"));
        QVERIFY(!rig.seen[0].notice.hasMarkY);
    }

    // Once the rules are set, a reading allocates nothing, however many rules watch it.
    void noAllocationPerReading()
    {
        // One rule of each kind that parseAlarmRule gives, plus the disconnection rule below.
        std::vector<AlarmRule> rules = {rule("T1>180"), rule("T2<-5 hyst 1"), rule("T1 rise>5/min"),
                                        rule("T4 fall>5/min for 3s"), rule("T3 ----"), rule("T4 OL for 2s")};
        AlarmRule gone;
        gone.kind = AlarmKind::Disconnected;
        rules.push_back(gone);
        AlarmEvaluator e;
        e.setRules(rules);
        AlarmReading r;
        long fired = 0;
        // The counter is cleared before counting starts; everything above, setRules included, may
        // allocate.
        g_allocations = 0;
        g_counting = true;
        // 5000 readings 200 ms apart cover 1000 s. The meter is disconnected for 50 of every 700
        // readings. T1 climbs 170 to 209.9 °C and wraps, T2 climbs -10 to 19.9 °C, and T4 falls
        // from 60 °C, so each rule has something to fire on.
        for (int i = 0; i < 5000; ++i) {
            r.tickMs = i * 200;
            r.connected = i % 700 < 650;
            r.channelStatus = i % 900 < 20 ? 0x44 : 0;
            r.celsius = {float(170 + (i % 400) / 10.0), float((i % 300) / 10.0 - 10), 20, float(60 - (i % 1000) / 5.0)};
            // The vector that evaluate returns is counted too: it may hold events but must not
            // allocate to do so.
            fired += long(e.evaluate(r).size());
        }
        g_counting = false;
        // Guards against an evaluator that passes by doing nothing.
        QVERIFY(fired > 10); // the readings did make the rules work
        QCOMPARE(g_allocations.load(), 0L);
    }

    // Kept in the settings as they were made; a stored rule that cannot be read is left
    // out, never half taken.
    void settingsRoundTrip()
    {
        AlarmRule r;
        // Channels are zero-based in AlarmRule and one-based in the stored text: channel 2 is
        // stored as 3, as T3.
        r.channel = 2;
        r.kind = AlarmKind::Fall;
        r.limit = 2.5;
        r.hysteresis = 0.25;
        r.duration = 12;
        r.window = 30;
        r.actions = kAlarmMark | kAlarmCommand;
        r.enabled = false;
        r.color = 0x00FF00;
        r.command = "notify-send 'oven; rm -rf /'";
        // Keys come out in alphabetical order; colour 0x00FF00 is 65280, and the command is kept
        // word for word inside the JSON string.
        QCOMPARE(storeAlarmRule(r), QString("{\"actions\":17,\"channel\":3,\"color\":65280,\"command\":\"notify-send "
                                            "'oven; rm -rf /'\",\"duration\":12,\"hysteresis\":0.25,\"kind\":\"fall\","
                                            "\"limit\":2.5,\"on\":false,\"window\":30}"));
        QCOMPARE(loadAlarmRule(storeAlarmRule(r)), std::optional<AlarmRule>(r));
        // Of three entries only the middle one is taken: the first is not JSON and the third has a
        // kind but lacks the other fields.
        const QStringList stored = {"not json", storeAlarmRule(r), "{\"kind\":\"above\"}"};
        const std::vector<AlarmRule> loaded = loadAlarmRules(stored);
        QCOMPARE(loaded.size(), std::size_t(1));
        QCOMPARE(loaded[0], r);
    }
    void unreadableStoredRule_data()
    {
        QTest::addColumn<QString>("stored");
        // Lacks a kind; each row below adds one and then breaks a single field.
        const QString good = "\"channel\":1,\"limit\":180,\"hysteresis\":1,\"duration\":0,\"window\":60,\"actions\":15,"
                             "\"color\":255";
        QTest::newRow("empty") << "";
        QTest::newRow("a list") << "[1,2]";
        QTest::newRow("truncated") << QString("{\"kind\":\"above\",\"chan");
        QTest::newRow("unknown kind") << "{\"kind\":\"hot\"," + good + "}";
        // Stored channels run from 1 to 4, for T1 to T4.
        QTest::newRow("channel 5") << QString("{\"kind\":\"above\"," + good + "}").replace("\"channel\":1", "\"channel\":5");
        QTest::newRow("channel 1.5") << QString("{\"kind\":\"above\"," + good + "}").replace("\"channel\":1", "\"channel\":1.5");
        QTest::newRow("limit as text") << QString("{\"kind\":\"above\"," + good + "}").replace("\"limit\":180", "\"limit\":\"180\"");
        QTest::newRow("limit missing") << QString("{\"kind\":\"above\"," + good + "}").replace("\"limit\":180,", "");
        QTest::newRow("huge limit") << QString("{\"kind\":\"above\"," + good + "}").replace("\"limit\":180", "\"limit\":1e300");
        QTest::newRow("negative band") << QString("{\"kind\":\"above\"," + good + "}").replace("\"hysteresis\":1", "\"hysteresis\":-1");
        QTest::newRow("duration of years") << QString("{\"kind\":\"above\"," + good + "}").replace("\"duration\":0", "\"duration\":1e9");
        QTest::newRow("window 0") << QString("{\"kind\":\"rise\"," + good + "}").replace("\"window\":60", "\"window\":0");
        QTest::newRow("unknown action") << QString("{\"kind\":\"above\"," + good + "}").replace("\"actions\":15", "\"actions\":64");
        QTest::newRow("colour below 0") << QString("{\"kind\":\"above\"," + good + "}").replace("\"color\":255", "\"color\":-1");
    }
    void unreadableStoredRule()
    {
        QFETCH(QString, stored);
        QVERIFY(!loadAlarmRule(stored));
    }

    // The channel column is zero-based (T1 gives 0, t4 gives 3). The hysteresis column shows the
    // default each kind gets: 1 for a limit, 0.5 for a rate and 0 for ---- or OL.
    void commandLineRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("channel");
        QTest::addColumn<double>("limit");
        QTest::addColumn<double>("hysteresis");
        QTest::addColumn<double>("duration");
        QTest::newRow("above") << "T1>100" << true << int(AlarmKind::Above) << 0 << 100.0 << 1.0 << 0.0;
        QTest::newRow("below, negative") << "T2<-5" << true << int(AlarmKind::Below) << 1 << -5.0 << 1.0 << 0.0;
        QTest::newRow("rise") << "T1 rise>5/min" << true << int(AlarmKind::Rise) << 0 << 5.0 << 0.5 << 0.0;
        QTest::newRow("fall, spaced, options") << "t4 fall > 2.5 / min for 30s hyst 1" << true << int(AlarmKind::Fall) << 3
                                               << 2.5 << 1.0 << 30.0;
        QTest::newRow("no reading") << "T3 ----" << true << int(AlarmKind::NoReading) << 2 << 0.0 << 0.0 << 0.0;
        QTest::newRow("over range for") << "T4 OL for 10s" << true << int(AlarmKind::OverRange) << 3 << 0.0 << 0.0 << 10.0;
        // Each refused text gets its own row, named after the text.
        for (const char *bad : {"", "T5>1", "T0>1", "T1>", "T1>>1", "T1 rise>5", "T1=5", "T1>1e5x", "T1>1 for", "T1>1 hyst -1",
                                "T1>100000000", "T1>1 for 100000s", "T1 > 1; rm -rf /"})
            QTest::newRow(qPrintable(QString("refused: \"%1\"").arg(bad))) << bad << false << 0 << 0 << 0.0 << 0.0 << 0.0;
    }
    void commandLineRules()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QString why;
        const std::optional<AlarmRule> r = parseAlarmRule(text, &why);
        QCOMPARE(bool(r), readable);
        if (!readable) {
            // A refusal must quote the text it refuses.
            QVERIFY(why.contains(text));
            return;
        }
        QFETCH(int, kind);
        QFETCH(int, channel);
        QFETCH(double, limit);
        QFETCH(double, hysteresis);
        QFETCH(double, duration);
        QCOMPARE(int(r->kind), kind);
        QCOMPARE(r->channel, channel);
        QCOMPARE(r->limit, limit);
        QCOMPARE(r->hysteresis, hysteresis);
        QCOMPARE(r->duration, duration);
        // A rule from the command line takes no actions.
        QCOMPARE(r->actions, 0);
    }

    void typedNumbers_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        QTest::newRow("French comma") << "fr_FR" << "180,5" << true << 180.5;
        QTest::newRow("a point as well") << "fr_FR" << "180.5" << true << 180.5;
        QTest::newRow("blanks around") << "en_US" << " -12 " << true << -12.0;
        QTest::newRow("letters") << "en_US" << "abc" << false << 0.0;
        QTest::newRow("empty") << "en_US" << "" << false << 0.0;
        QTest::newRow("infinity") << "en_US" << "inf" << false << 0.0;
        QTest::newRow("not a number") << "en_US" << "nan" << false << 0.0;
        QTest::newRow("beyond any reading") << "en_US" << "1e400" << false << 0.0;
    }
    void typedNumbers()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(double, value);
        // The default locale is put back straight after the parse, before any QCOMPARE can return
        // early, so a failing row cannot change the locale of the rows that follow.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const std::optional<double> v = parseAlarmNumber(text);
        QLocale::setDefault(before);
        QCOMPARE(bool(v), number);
        if (number)
            QCOMPARE(*v, value);
    }

    // Limits in the unit the meter shows, kept in °C; a rate is scaled, never shifted.
    void unitsAndShortTexts()
    {
        // 356 °F is (356 - 32) / 1.8 = 180 °C, and -5 °C is -5 × 1.8 + 32 = 23 °F. A rate of 9
        // °F/min is only divided by 1.8, which gives 5 °C/min.
        QCOMPARE(shownToCelsius(356, AlarmKind::Above, true), 180.0);
        QCOMPARE(celsiusToShown(-5, AlarmKind::Below, true), 23.0);
        QCOMPARE(shownToCelsius(9, AlarmKind::Rise, true), 5.0);
        QCOMPARE(celsiusToShown(180, AlarmKind::Above, false), 180.0);
        QCOMPARE(alarmShortText(AlarmKind::Above, 0, 180, true), QString("T1 > 356 °F"));
        // Shown with one decimal: -5.25 is printed as -5.3.
        QCOMPARE(alarmShortText(AlarmKind::Below, 1, -5.25, false), QString("T2 < -5.3 °C"));
        QCOMPARE(alarmShortText(AlarmKind::Rise, 1, 5, false), QString("T2 ↑ 5 °C/min"));
        QCOMPARE(alarmShortText(AlarmKind::Fall, 3, 5, true), QString("T4 ↓ 9 °F/min"));
        QCOMPARE(alarmShortText(AlarmKind::NoReading, 2, 0, false), QString("T3 ----"));
        QCOMPARE(alarmShortText(AlarmKind::OverRange, 3, 0, false), QString("T4 OL"));
        AlarmNotice n;
        n.rule = rule("T1>180");
        n.fahrenheit = true;
        n.event.value = 183.4f;
        // 183.4 × 1.8 + 32 = 362.12, shown as 362.1 °F.
        QCOMPARE(n.valueText(false), QString("362.1 °F"));
    }

    // One line per event, whole, after a header written once; never into what is not a
    // plain file.
    void alarmLog()
    {
        QTemporaryDir dir;
        AlarmLog log(dir.path());
        AlarmNotice n;
        n.rule = rule("T1>180");
        n.event = AlarmEvent{0, true, toDayCount(QDateTime(QDate(2026, 3, 14), QTime(9, 31, 0))), 183.4f};
        QVERIFY(log.append(n));
        n.event.entered = false;
        n.event.value = 177.9f;
        // Event times are day counts, so 60 s is added as a fraction of a day.
        n.event.time += 60 / kSecondsPerDay;
        QVERIFY(log.append(n));
        // The acknowledged line carries only a time: channel, rule and value stay empty.
        QVERIFY(log.appendAcknowledged(n.event.time + 5 / kSecondsPerDay));
        QFile f(dir.filePath("alarms.csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("time,channel,rule,value,event\n"
                                         "2026-03-14T09:31:00,T1,T1 > 180 °C,183.4 °C,alarm\n"
                                         "2026-03-14T09:32:00,T1,T1 > 180 °C,177.9 °C,normal\n"
                                         "2026-03-14T09:32:05,,,,acknowledged\n"));
    }
    void alarmLogRefuses_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a link") << "link";
        QTest::newRow("no data folder") << "none";
    }
    void alarmLogRefuses()
    {
        QFETCH(QString, what);
        QTemporaryDir dir;
        const QString path = dir.filePath("alarms.csv");
        if (what == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (what == "link")
            QVERIFY(QFile::link(dir.filePath("elsewhere.txt"), path));
        // For "none" the log gets an empty folder path; for the other rows something that is not a
        // plain file already sits at alarms.csv.
        AlarmLog log(what == "none" ? QString() : dir.path());
        AlarmNotice n;
        n.rule = rule("T1>180");
        QString why;
        QVERIFY(!log.append(n, &why));
        QVERIFY(!why.isEmpty());
        // The link's target must not be created: the log did not write through the link.
        QVERIFY(!QFile::exists(dir.filePath("elsewhere.txt")));
    }

    // The command gets the values in its environment and nothing through a shell: a rule's
    // text with ">" in it arrives as it is.
    void commandEnvironment()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("env.txt");
        AlarmNotice n;
        n.rule = rule("T1>180");
        n.event = AlarmEvent{0, true, toDayCount(QDateTime(QDate(2026, 3, 14), QTime(9, 31, 0))), 183.4f};
        QString why;
        // Here the command itself calls a shell. env writes to a .part file first and mv gives it
        // its name, so the file appears only once it is complete and the wait below never reads
        // half of it.
        QVERIFY2(startAlarmCommand(QString("/bin/sh -c \"env > %1.part && mv %1.part %1\"").arg(out), n, &why),
                 qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 10000);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        // Each value has its own variable, and the rule's ">" arrives as written.
        for (const char *line : {"QX736_EVENT=alarm", "QX736_CHANNEL=T1", "QX736_RULE=T1 > 180 °C", "QX736_VALUE=183.4 °C",
                                 "QX736_TIME=2026-03-14T09:31:00"})
            QVERIFY2(lines.contains(QByteArray(line)), line);
        // A blank command and a program that does not exist are both refused at start, with a
        // reason.
        QVERIFY(!startAlarmCommand("   ", n, &why));
        QVERIFY(!startAlarmCommand(dir.filePath("no-such-program"), n, &why));
        QVERIFY(!why.isEmpty());
    }

    // The freedesktop service on a session bus of the test's own: a service that answers
    // gets the alarm; a bus without one, or no bus, says so at once instead of waiting.
    void desktopNotification()
    {
        // A missing dbus-daemon fails the test rather than skipping it.
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty())
            QFAIL("dbus-daemon is missing: install the package dbus-daemon (scripts/setup.sh)");
        QProcess bus;
        // --print-address=1 writes the bus address to standard output, read as its first line
        // below.
        bus.start(daemon, {"--session", "--nofork", "--print-address=1", "--nopidfile"});
        QVERIFY(bus.waitForReadyRead(10000));
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        QVERIFY(!address.isEmpty());
        {
            // The service and the client use two connections of their own, so on the bus they are
            // separate peers.
            QDBusConnection service = QDBusConnection::connectToBus(address, "alarm-test-service");
            QVERIFY(service.isConnected());
            FakeNotificationService fake;
            QVERIFY(service.registerObject("/org/freedesktop/Notifications", &fake, QDBusConnection::ExportAllSlots));
            QVERIFY(service.registerService("org.freedesktop.Notifications"));

            QDBusConnection client = QDBusConnection::connectToBus(address, "alarm-test-client");
            DesktopNotifier notifier(client);
            QSignalSpy delivered(&notifier, &DesktopNotifier::delivered);
            QSignalSpy failed(&notifier, &DesktopNotifier::failed);
            notifier.notify("QX736 : alarme", "T1 > 180 °C : 183.4 °C");
            QTRY_COMPARE(delivered.count(), 1);
            QCOMPARE(failed.count(), 0);
            QCOMPARE(delivered[0][0].toUInt(), 42u);
            QCOMPARE(fake.calls, QStringList{"QX736|QX736 : alarme|T1 > 180 °C : 183.4 °C"});
            // With the name released, the next notification must fail, and sooner than the
            // notifier's own reply timeout.
            service.unregisterService("org.freedesktop.Notifications");
            QDBusConnection::disconnectFromBus("alarm-test-service");

            QElapsedTimer took;
            took.start();
            notifier.notify("QX736 : alarme", "nobody listens");
            QTRY_COMPARE(failed.count(), 1);
            QVERIFY(took.elapsed() < DesktopNotifier::kReplyTimeoutMs);
            QDBusConnection::disconnectFromBus("alarm-test-client");
        }
        // No bus at this address, so the connection never opens and failed must come from that
        // alone.
        DesktopNotifier nowhere(QDBusConnection::connectToBus(QString("unix:path=/nonexistent/bus"), "alarm-test-none"));
        QSignalSpy failed(&nowhere, &DesktopNotifier::failed);
        nowhere.notify("QX736 : alarme", "no bus");
        QTRY_COMPARE(failed.count(), 1);
        // Stops the private dbus-daemon and waits for it to exit.
        bus.terminate();
        bus.waitForFinished();
    }

};

// A QCoreApplication is enough: these tests use no widgets.
QTEST_GUILESS_MAIN(TestAlarms)
#include "test_alarms.moc"
