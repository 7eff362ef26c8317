// SPDX-License-Identifier: GPL-3.0-or-later
// Connection supervision in virtual time: identity, failure counting, the seconds counter
// that paces real-time samples, the flash timers and the one-exchange-at-a-time rule.
#include "meter/MeterSession.h"
#include "sim/SimulatedMeter.h"

#include <QSignalSpy>
#include <QTest>

using namespace qx;
using Call = SimulatedMeter::Call;

namespace {

// Members are built in declaration order, so the clock exists before the simulated meter and the
// session that are both driven by it.
struct Rig {
    // Starts at a whole second so the seconds field changes every 1000 ms of ticks.
    VirtualClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 30, 0, 0))};
    SimulatedMeter sim{clock};
    MeterSession session{sim, clock};

    // Starts polling and allows one 500 ms disconnected interval for the identity exchange to
    // connect.
    void connect()
    {
        session.mainTimer().start();
        clock.advance(500);
        QVERIFY(session.connected());
    }
    // Counts logged command writes whose second byte is the given letter; a write of one byte or
    // less is skipped, and each match adds 1 through the bool.
    int commands(char c) const
    {
        int n = 0;
        for (const auto &e : sim.log())
            n += e.call == Call::WriteCommand && e.bytes.size() > 1 && e.bytes[1] == std::uint8_t(c);
        return n;
    }
};

} // namespace

class TestSession : public QObject {
    Q_OBJECT
private slots:
    // Model digits 735 are not accepted: the session keeps polling the identity and stays
    // disconnected until they read 736.
    void connectsOnOurModelOnly()
    {
        Rig rig;
        QSignalSpy changed(&rig.session, &MeterSession::connectionChanged);
        rig.sim.setModelDigits("735");
        rig.session.mainTimer().start();
        rig.clock.advance(2000);
        QVERIFY(!rig.session.connected());
        // 2000 ms at 500 ms per poll is four identity commands.
        QCOMPARE(rig.commands('K'), 4); // every 500 ms
        QCOMPARE(rig.session.mainTimer().interval(), 500);

        rig.sim.setModelDigits("736");
        rig.clock.advance(500);
        QVERIFY(rig.session.connected());
        QCOMPARE(changed.count(), 1);
        // Once connected, polling speeds up from 500 ms to 200 ms.
        QCOMPARE(rig.session.mainTimer().interval(), 200);
        rig.sim.clearLog();
        rig.clock.advance(1000);
        // 1000 ms at 200 ms per poll is five reading commands, and no identity commands at all.
        QCOMPARE(rig.commands('A'), 5); // every 200 ms
        QCOMPARE(rig.commands('K'), 0);
    }

    void failureCounting()
    {
        Rig rig;
        rig.connect();
        QSignalSpy changed(&rig.session, &MeterSession::connectionChanged);
        // Three ticks give two failed reads and then a good one; two more failures follow.
        rig.sim.failNext(Call::ReadReply, 2);
        rig.clock.advance(3 * 200); // fail, fail, success
        rig.sim.failNext(Call::ReadReply, 2);
        rig.clock.advance(2 * 200);
        QVERIFY(rig.session.connected());
        // The count is 2, not 4: the good read in between reset it, and two failures in a row do
        // not disconnect.
        QCOMPARE(rig.session.failureCount(), 2);
        QCOMPARE(changed.count(), 0);

        // An unplugged meter disconnects within one 200 ms tick, clears the failure count and
        // slows polling back to 500 ms.
        rig.sim.setUnplugged(true);
        rig.clock.advance(200);
        QVERIFY(!rig.session.connected());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toBool(), false);
        QCOMPARE(rig.session.failureCount(), 0);
        QCOMPARE(rig.session.mainTimer().interval(), 500);

        rig.sim.setUnplugged(false);
        // One 500 ms identity poll is enough to reconnect once the meter is back.
        rig.clock.advance(500);
        QVERIFY(rig.session.connected());
    }

    void frameWithWrongEndMarkIsDroppedButCountsAsRead()
    {
        Rig rig;
        rig.connect();
        QSignalSpy updated(&rig.session, &MeterSession::liveStateUpdated);
        // Two failures first, so that resetting the counter is what the dropped frame is seen to
        // do.
        rig.sim.failNext(Call::ReadReply, 2);
        rig.clock.advance(2 * 200);
        // Only reading replies are changed: byte 63, the end mark by the test's name, is zeroed.
        rig.sim.setReplyHook([](char c, std::vector<std::uint8_t> &r) { if (c == 'A') r[63] = 0x00; });
        rig.clock.advance(200);
        QCOMPARE(updated.count(), 0);
        // The failure count is back at 0: the bad frame counted as a read, yet no update was
        // emitted.
        QCOMPARE(rig.session.failureCount(), 0);
        rig.sim.setReplyHook({});
        rig.clock.advance(200);
        QCOMPARE(updated.count(), 1);
    }

    void samplesFollowTheSecondsCounter()
    {
        Rig rig;
        std::vector<double> sampleTimes;
        // Sample times are in days, hence the factor 86400 when checking the spacing below.
        QObject::connect(&rig.session, &MeterSession::liveSample,
                         [&](const LiveSample &s) { sampleTimes.push_back(s.time); });
        rig.connect();
        // Counter already above the rate when the recording starts: a sample at once.
        rig.clock.advance(5000);
        // The counter passed 5 before sampling began, so the first sample comes on the very next
        // frame and resets it.
        QVERIFY(rig.session.secondsCounter() >= 5);
        rig.session.setSampling(true);
        rig.clock.advance(200);
        QCOMPARE(int(sampleTimes.size()), 1);
        QCOMPARE(rig.session.secondsCounter(), 0);
        // Then one sample each time the seconds field has changed twice more.
        rig.clock.advance(10000);
        // 10000 ms holds ten whole seconds, so five more samples two seconds apart: six in all.
        QCOMPARE(int(sampleTimes.size()), 6);
        // Starts at index 2, skipping the gap after the first sample, which depends on where the
        // counter stood when sampling began.
        for (std::size_t i = 2; i < sampleTimes.size(); ++i)
            QVERIFY(std::abs((sampleTimes[i] - sampleTimes[i - 1]) * 86400.0 - 2.0) < 0.01);
    }

    void flashTimersFollowTheFrame()
    {
        Rig rig;
        rig.connect();
        // Flag bits set in every reading reply start both flash timers checked below.
        rig.sim.setReplyHook([](char c, std::vector<std::uint8_t> &r) {
            if (c == 'A') {
                r[3] |= 0x40 | 0x10;
                r[4] |= 0x08;
            }
        });
        rig.clock.advance(200);
        QVERIFY(rig.session.maxMinTimer().isActive());
        QVERIFY(rig.session.recFullTimer().isActive());
        QSignalSpy flashes(&rig.session, &MeterSession::recFullFlashTick);
        rig.clock.advance(1000);
        // Two flash ticks in 1000 ms: the reading frames arriving every 200 ms do not restart the
        // timer.
        QCOMPARE(flashes.count(), 2); // running undisturbed across the frames in between

        // Disconnection stops the record-full flashing but not MAX/MIN/AVG.
        rig.sim.setUnplugged(true);
        rig.clock.advance(3 * 200);
        QVERIFY(!rig.session.connected());
        QVERIFY(!rig.session.recFullTimer().isActive());
        QVERIFY(rig.session.maxMinTimer().isActive());
    }

    void oneUserExchangeAtATime()
    {
        Rig rig;
        rig.connect();
        // The gate is shared by the session's polling and every user exchange.
        ExchangeGate &gate = rig.session.gate();
        {
            // Taking the gate stops the main poll timer for as long as the exchange lives.
            UserExchange first(gate);
            QVERIFY(first.ok());
            QVERIFY(!rig.session.mainTimer().isActive());
            rig.sim.clearLog();
            // A second of virtual time passes while the gate is held, and no reading command is
            // sent.
            rig.clock.pumpWait(1000); // no poll while the exchange runs
            QCOMPARE(rig.commands('A'), 0);
            {
                UserExchange second(gate); // e.g. a panel key during a download
                QVERIFY(!second.ok());
            }
            QVERIFY(!rig.session.mainTimer().isActive()); // the refused one restarts nothing
        }
        // Releasing the first exchange restarts polling, and the next tick sends exactly one
        // reading command.
        QVERIFY(rig.session.mainTimer().isActive());
        rig.clock.advance(200);
        QCOMPARE(rig.commands('A'), 1);
    }
};

// Nothing here needs a window, so no GUI application is created.
QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
