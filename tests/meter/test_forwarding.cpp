// SPDX-License-Identifier: GPL-3.0-or-later
// The doors in front of the meter's door: what a wrapper does not change reaches the inner
// door with its arguments, and the inner door's result comes back unchanged.
#include "device/TracingDeviceAccess.h"
#include "meter/ScriptedDevice.h"

#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>

using namespace qx;
using namespace qx::test;

// Both wrappers are driven through the same calls, and the inner ScriptedDevice's log and results
// are checked.
class TestForwarding : public QObject {
    Q_OBJECT
private slots:
    void everyCallReachesTheInnerDoor_data()
    {
        QTest::addColumn<QString>("wrapper");
        QTest::newRow("forwarding") << "forwarding";
        QTest::newRow("trace") << "trace";
    }
    void everyCallReachesTheInnerDoor()
    {
        QFETCH(QString, wrapper);
        ScriptedDevice inner;
        // Each result is distinct, from 12 to 15, so a value returned through the wrapper can only
        // have come from the matching inner call.
        inner.timeoutsResult = 12;
        inner.commandResult = 13;
        inner.dataResult = 14;
        inner.readResult = 15;
        // The trace wrapper writes into this temporary file, which the deleter closes when the
        // test ends.
        const std::unique_ptr<std::FILE, int (*)(std::FILE *)> traceFile(std::tmpfile(), &std::fclose);
        QVERIFY(traceFile);
        // Both wrappers are used only through the DeviceAccess interface the program sees.
        std::unique_ptr<DeviceAccess> door;
        if (wrapper == "trace")
            door = std::make_unique<TracingDeviceAccess>(inner, traceFile.get());
        else
            door = std::make_unique<ForwardingDeviceAccess>(inner);

        const std::uint8_t command[7] = {0x02, 0x41, 0x00, 0x00, 0x00, 0x01, 0x03};
        const std::uint8_t data[3] = {0x01, 0x02, 0xFE};
        std::uint8_t reply[36] = {};
        // The buffer starts with 'x', so the check below proves that the inner call's '\0' reached
        // the caller's buffer.
        char serial[8] = {'x'};
        QCOMPARE(door->openDevice(0x04D9, 0xE000), 0);
        QCOMPARE(door->setTimeouts(100, 200), 12);
        QCOMPARE(door->writeCommand(7, command), 13);
        QCOMPARE(door->writeData(3, data), 14);
        QCOMPARE(door->completeWrite(), 0);
        QCOMPARE(door->readReply(36, reply), 15);
        QCOMPARE(door->closeDevice(), 0);
        QCOMPARE(door->readSerialNumber(1, serial, 8), 0);
        QCOMPARE(serial[0], '\0');
        const QStringList expected = {"open 04d9:e000", "timeouts 100 200", "command 02 41 00 00 00 01 03",
                                      "data 01 02 FE", "complete", "read 36", "close", "serial"};
        // The inner log proves that every call arrived once, in order and with its arguments.
        QCOMPARE(inner.calls, expected);
    }
};

// Qt's test main is used without creating a GUI application.
QTEST_GUILESS_MAIN(TestForwarding)
#include "test_forwarding.moc"
