// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's exchanges on the simulated meter: framing, stale bytes, the sequence
// number, block selection codes, the closing rule and the quit command.
#include "meter/MeterSession.h"
#include "meter/TraceCapture.h"
#include "sim/SimulatedMeter.h"

#include <QTest>

using namespace qx;
using Call = SimulatedMeter::Call;

namespace {

// Gathers the bytes of each WriteCommand entry in the simulator log, in the order they were
// logged. Tests can then index commands by position, where index 0 is the first command since the
// last clearLog.
std::vector<std::vector<std::uint8_t>> commandsSent(const SimulatedMeter &sim)
{
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto &e : sim.log())
        if (e.call == Call::WriteCommand)
            out.push_back(e.bytes);
    return out;
}

// Counts the log entries of one call kind. Each comparison adds 1 when it matches and 0 when it
// does not.
int count(const SimulatedMeter &sim, Call call)
{
    int n = 0;
    for (const auto &e : sim.log())
        n += e.call == call;
    return n;
}

} // namespace

class TestLink : public QObject {
    Q_OBJECT
private slots:
    // Byte 5 of each command frame holds a one-byte sequence number. Commands 'K' and 'P' write
    // only their own fields, so they reuse whatever bytes the last command left in the buffer.
    void sequenceWrapsAndStaysInStaleByte()
    {
        VirtualClock clock;
        SimulatedMeter sim(clock);
        MeterSession session(sim, clock);
        MeterLink &link = session.link();
        // Over 257 live-status reads the number runs 1 to 255 at indices 0 to 254. It then wraps
        // to 0 at index 255 and to 1 at index 256.
        for (int i = 0; i < 257; ++i)
            QVERIFY(link.readLiveStatus());
        auto sent = commandsSent(sim);
        QCOMPARE(int(sent.size()), 257);
        QCOMPARE(int(sent[0][5]), 1);
        QCOMPARE(int(sent[254][5]), 255);
        QCOMPARE(int(sent[255][5]), 0);
        QCOMPARE(int(sent[256][5]), 1);

        // Clearing the log only restarts commandsSent at index 0. The link's command buffer keeps
        // the bytes of the last live-status frame.
        sim.clearLog();
        QVERIFY(link.queryIdentity());
        QCOMPARE(link.selectBlock(3), 0);
        sent = commandsSent(sim);
        // Each frame is STX 0x02, the command letter, bytes 2 to 5, then ETX 0x03. Byte 5 is still
        // the 1 left by the last read. 'P' puts block 3 into bytes 2 and 3.
        const std::vector<std::uint8_t> k = {0x02, 'K', 0x00, 0x00, 0x00, 0x01, 0x03};
        const std::vector<std::uint8_t> p = {0x02, 'P', 0x00, 0x03, 0x00, 0x01, 0x03};
        QCOMPARE(sent[0], k);
        QCOMPARE(sent[1], p);
        // The next identity query still carries the block number of the selection.
        QVERIFY(link.queryIdentity());
        const std::vector<std::uint8_t> k2 = {0x02, 'K', 0x00, 0x03, 0x00, 0x01, 0x03};
        QCOMPARE(commandsSent(sim).back(), k2);
    }

    void liveStatusClearsReplyAndClosesEvenAfterFailedOpen()
    {
        VirtualClock clock;
        SimulatedMeter sim(clock);
        MeterSession session(sim, clock);
        MeterLink &link = session.link();
        // Filling the buffer with 0xEE lets a stale byte be told apart from a zeroed one while the
        // reply read fails.
        link.reply().fill(0xEE);
        sim.failNext(Call::ReadReply);
        QVERIFY(!link.readLiveStatus());
        QCOMPARE(int(link.reply()[10]), 0); // cleared before the read

        // For both exchanges, a failed Open is still followed by exactly one Close. No command is
        // written.
        for (bool identity : {true, false}) {
            sim.clearLog();
            sim.failNext(Call::Open);
            QVERIFY(!(identity ? link.queryIdentity() : link.readLiveStatus()));
            QCOMPARE(count(sim, Call::Close), 1);
            QCOMPARE(count(sim, Call::WriteCommand), 0);
        }
    }

    void selectBlockCodes_data()
    {
        // Each fault maps to a selectBlock result: 0 on success, otherwise 1002 to 1007 by the
        // step that failed.
        QTest::addColumn<int>("fault"); // 0 none, 1 open, 2 time-outs, 3 write, 4 read, 5 marks, 6 echo
        QTest::addColumn<int>("code");
        QTest::newRow("ok") << 0 << 0;
        QTest::newRow("open") << 1 << 1002;
        QTest::newRow("time-outs") << 2 << 1003;
        QTest::newRow("write") << 3 << 1004;
        QTest::newRow("no reply") << 4 << 1005;
        QTest::newRow("end marks") << 5 << 1006;
        QTest::newRow("echo") << 6 << 1007;
    }
    void selectBlockCodes()
    {
        QFETCH(int, fault);
        QFETCH(int, code);
        VirtualClock clock;
        SimulatedMeter sim(clock);
        MeterSession session(sim, clock);
        // Cases 5 and 6 corrupt only the 'P' reply. Byte 35 is the last byte of the 36-byte reply,
        // so changing it breaks the end-mark check. Clearing byte 32 breaks the echo check.
        switch (fault) {
        case 1: sim.failNext(Call::Open); break;
        case 2: sim.failNext(Call::SetTimeouts); break;
        case 3: sim.failNext(Call::WriteCommand); break;
        case 4: sim.failNext(Call::ReadReply); break;
        case 5: sim.setReplyHook([](char c, std::vector<std::uint8_t> &r) { if (c == 'P') r[35] = 0x06; }); break;
        case 6: sim.setReplyHook([](char c, std::vector<std::uint8_t> &r) { if (c == 'P') r[32] = 0x00; }); break;
        }
        // The timer runs before the call so the test can check that selectBlock leaves it stopped.
        session.mainTimer().start();
        QCOMPARE(session.link().selectBlock(256), code);
        QVERIFY(!session.mainTimer().isActive()); // the caller starts it again
        QCOMPARE(count(sim, Call::Close), 0);     // the device stays open
        // Faults 4 to 6 and the success case all reach the write. The last frame therefore carries
        // block 256 as 0x01 0x00 in bytes 2 and 3, high byte first, with sequence byte 0 on a
        // fresh session.
        if (fault == 0 || fault >= 4) {
            const std::vector<std::uint8_t> p = {0x02, 'P', 0x01, 0x00, 0x00, 0x00, 0x03};
            QCOMPARE(commandsSent(sim).back(), p);
        }
    }

    // What goes to the meter, when, and what comes of it: identity with another model and
    // with ours, two polls (one read lost), then block selections with a wrong echo and
    // with a failed open.
    void goldenTrace()
    {
        VirtualClock clock;
        SimulatedMeter sim(clock);
        test::TraceCapture trace(sim, clock);
        MeterSession session(trace.device(), clock);
        sim.setModelDigits("735");
        session.mainTimer().start();
        // At 500 ms the meter answers with model 735. The trace then shows a second identity query
        // at 1000 ms, after which the session reports connected.
        clock.advance(500);
        sim.setModelDigits("736");
        clock.advance(500);
        QVERIFY(session.connected());
        // Once connected, polls come every 200 ms as live-status frames numbered 1 and 2. The
        // second poll's lost read (-1) is counted as one failure, and the device is still closed
        // afterwards.
        clock.advance(200);
        sim.failNext(Call::ReadReply);
        clock.advance(200);
        QCOMPARE(session.failureCount(), 1);
        // Changing byte 33 of the 'P' reply gives the same code 1007 that byte 32 gave in
        // selectBlockCodes.
        sim.setReplyHook([](char c, std::vector<std::uint8_t> &r) {
            if (c == 'P')
                r[33] = 0x01;
        });
        QCOMPARE(session.link().selectBlock(256), 1007);
        sim.failNext(Call::Open);
        QCOMPARE(session.link().selectBlock(2), 1002);
        // During a selection, open, setTimeouts, writeCommand and readReply are each 101 ms apart
        // (1400, 1501, 1602, 1703), with no closeDevice afterwards. Block 256 is sent as bytes 01
        // 00, and byte 5 keeps the stale 02. The failed open is the last line.
        const QStringList expected = {
            "[500 ms] openDevice 04D9:E000 -> 0",
            "[500 ms] setTimeouts 100 100 -> 0",
            "[500 ms] writeCommand 7: 02 4B 00 00 00 00 03 -> 0",
            "[500 ms] completeWrite -> 0",
            "[500 ms] readReply 32 -> 0",
            "[500 ms] closeDevice -> 0",
            "[1000 ms] openDevice 04D9:E000 -> 0",
            "[1000 ms] setTimeouts 100 100 -> 0",
            "[1000 ms] writeCommand 7: 02 4B 00 00 00 00 03 -> 0",
            "[1000 ms] completeWrite -> 0",
            "[1000 ms] readReply 32 -> 0",
            "[1000 ms] closeDevice -> 0",
            "[1200 ms] openDevice 04D9:E000 -> 0",
            "[1200 ms] setTimeouts 100 100 -> 0",
            "[1200 ms] writeCommand 7: 02 41 00 00 00 01 03 -> 0",
            "[1200 ms] completeWrite -> 0",
            "[1200 ms] readReply 64 -> 0",
            "[1200 ms] closeDevice -> 0",
            "[1400 ms] openDevice 04D9:E000 -> 0",
            "[1400 ms] setTimeouts 100 100 -> 0",
            "[1400 ms] writeCommand 7: 02 41 00 00 00 02 03 -> 0",
            "[1400 ms] completeWrite -> 0",
            "[1400 ms] readReply 64 -> -1",
            "[1400 ms] closeDevice -> 0",
            "[1400 ms] openDevice 04D9:E000 -> 0",
            "[1501 ms] setTimeouts 100 100 -> 0",
            "[1602 ms] writeCommand 7: 02 50 01 00 00 02 03 -> 0",
            "[1602 ms] completeWrite -> 0",
            "[1703 ms] readReply 36 -> 0",
            "[1703 ms] openDevice 04D9:E000 -> -1",
        };
        QCOMPARE(trace.take(), expected);
    }

    // The quit command after a transfer: the pending write completed, then 'Q' on the device
    // as the transfer left it, with the bytes the selection left in the buffer; no open, no
    // reply, and a failed write closes nothing.
    void quitTransferCompletesThenSendsQ_data()
    {
        QTest::addColumn<bool>("writeFails");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("sent") << false
                              << QStringList{"[303 ms] completeWrite -> 0",
                                             "[303 ms] writeCommand 7: 02 51 00 03 00 00 03 -> 0"};
        QTest::newRow("write fails") << true
                                     << QStringList{"[303 ms] completeWrite -> 0",
                                                    "[303 ms] writeCommand 7: 02 51 00 03 00 00 03 -> -1"};
    }
    void quitTransferCompletesThenSendsQ()
    {
        QFETCH(bool, writeFails);
        QFETCH(QStringList, expected);
        VirtualClock clock;
        SimulatedMeter sim(clock);
        test::TraceCapture trace(sim, clock);
        MeterSession session(trace.device(), clock);
        // The selection of block 3 leaves 02 'P' 00 03 00 00 03 in the buffer. Its four calls are
        // 101 ms apart (0, 101, 202, 303), which puts the later trace at 303 ms. take() drops
        // these lines.
        QCOMPARE(session.link().selectBlock(3), 0);
        trace.take();
        if (writeFails)
            sim.failNext(Call::WriteCommand);
        // 'Q' overwrites only the letter. Bytes 2 to 5 stay as the selection left them.
        quitTransfer(session.link().exchange());
        QCOMPARE(trace.take(), expected);
    }

    void retryPausesGrow()
    {
        VirtualClock clock;
        SimulatedMeter sim(clock);
        MeterSession session(sim, clock);
        // The first three reply reads fail, so the fourth attempt succeeds. That gives four writes
        // and at least 101 + 111 + 121 + 131 = 464 ms of waiting.
        sim.failNext(Call::ReadReply, 3);
        const qint64 start = clock.tickMs();
        QVERIFY(session.link().readLiveStatusRetry());
        QCOMPARE(count(sim, Call::WriteCommand), 4);
        // Waits of more than 100, 110, 120 and 130 ms before the four attempts.
        QVERIFY(clock.tickMs() - start >= 101 + 111 + 121 + 131);

        sim.clearLog();
        // With the meter unplugged every attempt fails at Open. The count of 10 shows that
        // readLiveStatusRetry stops after ten attempts.
        sim.setUnplugged(true);
        QVERIFY(!session.link().readLiveStatusRetry());
        QCOMPARE(count(sim, Call::Open), 10);
    }
};

QTEST_GUILESS_MAIN(TestLink)
#include "test_link.moc"
