// SPDX-License-Identifier: GPL-3.0-or-later
// The USB HID meter link over a scripted transport, the report descriptor parser and the
// trace line format.
#include "device/HidDeviceAccess.h"
#include "device/HidTransport.h"
#include "device/TracingDeviceAccess.h"

#include <QTest>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
// Bytes has to be declared as a metatype to serve as a QTest data column.
Q_DECLARE_METATYPE(Bytes)

namespace {

using qx::kMeterProductId;
using qx::kMeterVendorId;

// The fake stands in for the HID transport. It records written reports, the time-out of each read,
// and opens and closes, and it answers reads from a queue. Setting present to false makes
// enumerate, open, write and read fail, as an unplugged meter would.
class FakeTransport final : public qx::HidTransport {
public:
    bool present = true;
    int reportLength = 8;
    std::deque<Bytes> input; // queued input reports; none left = time-out
    std::vector<Bytes> written;
    std::vector<int> readWaits;
    std::wstring serial = L"QX0123456789";
    int opens = 0;
    int closes = 0;
    bool open_ = false;

    std::vector<qx::HidPort> enumerate(std::uint16_t vendorId, std::uint16_t productId) override
    {
        // Only the meter's vendor and product ids find the single port.
        if (!present || vendorId != kMeterVendorId || productId != kMeterProductId)
            return {};
        return {{"/dev/hidraw7", serial}};
    }
    bool open(const std::string &path) override
    {
        // Only the path that enumerate reports can be opened.
        if (!present || path != "/dev/hidraw7")
            return false;
        ++opens;
        open_ = true;
        return true;
    }
    void close() override
    {
        // A close counts only when the port was open, so repeated closes do not inflate the count.
        if (open_)
            ++closes;
        open_ = false;
    }
    // HidDeviceAccess sizes its output reports from this value. The tests show each written report
    // as reportLength + 1 bytes.
    int outputLength() override { return reportLength; }
    int write(const std::uint8_t *data, std::size_t length) override
    {
        if (!present || !open_)
            return -1;
        written.emplace_back(data, data + length);
        return int(length);
    }
    int read(std::uint8_t *data, std::size_t capacity, int timeoutMs) override
    {
        if (!present || !open_)
            return -1;
        readWaits.push_back(timeoutMs);
        // Returning 0 bytes is how the fake signals a time-out.
        if (input.empty())
            return 0;
        const Bytes report = input.front();
        input.pop_front();
        // A report longer than the caller's capacity is cut to fit.
        const std::size_t n = std::min(capacity, report.size());
        std::copy_n(report.begin(), n, data);
        return int(n);
    }
    bool serialNumber(std::wstring &text) override
    {
        text = serial;
        // The text is filled even when the port is closed, but the call then reports failure.
        return open_;
    }
};

// counting returns n bytes rising from `from`, kept in uint8_t. For example, counting(8, 200)
// gives 200 to 207.
Bytes counting(int n, int from = 0)
{
    Bytes b(static_cast<std::size_t>(n));
    std::iota(b.begin(), b.end(), std::uint8_t(from));
    return b;
}

// Splits `bytes` into input reports of `size` bytes.
void queueReports(FakeTransport &t, const Bytes &bytes, std::size_t size)
{
    // The last report may be shorter. For example, 16 bytes split at 8 give two full reports.
    for (std::size_t i = 0; i < bytes.size(); i += size)
        t.input.emplace_back(bytes.begin() + long(i), bytes.begin() + long(std::min(bytes.size(), i + size)));
}

std::string readAll(std::FILE *f)
{
    // The trace has left the file position at its end, so reading starts again from the beginning
    // until EOF.
    std::rewind(f);
    std::string text;
    char chunk[256];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, f))
        text.append(chunk, n);
    return text;
}

} // namespace

class TestHid : public QObject {
    Q_OBJECT

private slots:
    // Opening while already open returns 0 and does not reach the transport again. After
    // closeDevice, the next open does.
    void openWhileOpenKeepsTheDevice()
    {
        FakeTransport t;
        qx::HidDeviceAccess hid(t);
        QCOMPARE(hid.openDevice(kMeterVendorId, kMeterProductId), 0);
        // The transport's open count stays at 1 and nothing was closed.
        QCOMPARE(hid.openDevice(kMeterVendorId, kMeterProductId), 0);
        QCOMPARE(t.opens, 1);
        QCOMPARE(t.closes, 0);
        hid.closeDevice();
        QCOMPARE(hid.openDevice(kMeterVendorId, kMeterProductId), 0);
        QCOMPARE(t.opens, 2);
    }

    // Every write becomes one or more reports of reportLength + 1 bytes, report id 0 first, with
    // zeros padding the last. For example, 32 bytes at 12-byte reports need 3 reports of 13 bytes,
    // and the last carries 4 zero bytes.
    void writesArePaddedReports_data()
    {
        QTest::addColumn<int>("reportLength");
        QTest::addColumn<int>("dataLength");
        QTest::addColumn<int>("reports");
        QTest::addColumn<int>("reportSize");
        QTest::newRow("command, 8-byte reports") << 8 << 7 << 1 << 9;
        QTest::newRow("command, 64-byte reports") << 64 << 7 << 1 << 65;
        QTest::newRow("data block, 8-byte reports") << 8 << 32 << 4 << 9;
        QTest::newRow("data block, 64-byte reports") << 64 << 32 << 1 << 65;
        QTest::newRow("data block, 12-byte reports") << 12 << 32 << 3 << 13;
        // A report length of 0 falls back to 64 payload bytes, so each report is 65 bytes.
        QTest::newRow("unusable length falls back") << 0 << 7 << 1 << 65;
        // With 1-byte reports, each of the 7 command bytes travels in its own 2-byte report.
        QTest::newRow("1-byte reports") << 1 << 7 << 7 << 2;
        QTest::newRow("huge length falls back") << 1'000'000 << 7 << 1 << 65;
    }
    void writesArePaddedReports()
    {
        QFETCH(int, reportLength);
        QFETCH(int, dataLength);
        QFETCH(int, reports);
        QFETCH(int, reportSize);
        FakeTransport t;
        t.reportLength = reportLength;
        qx::HidDeviceAccess hid(t);
        QCOMPARE(hid.openDevice(kMeterVendorId, kMeterProductId), 0);
        const Bytes data = counting(dataLength, 1);
        // Rows with 7 bytes go through writeCommand and the others through writeData, and both
        // must pad the same way.
        QCOMPARE(dataLength == 7 ? hid.writeCommand(7, data.data()) : hid.writeData(dataLength, data.data()), 0);

        QCOMPARE(int(t.written.size()), reports);
        Bytes payload;
        for (const Bytes &r : t.written) {
            QCOMPARE(int(r.size()), reportSize);
            QCOMPARE(r[0], std::uint8_t(0)); // report id
            payload.insert(payload.end(), r.begin() + 1, r.end());
        }
        // The payload must be the data followed by zeros up to the total report space.
        Bytes expected = data;
        expected.resize(payload.size(), 0);
        QCOMPARE(payload, expected);
    }

    // The read time-out, 150 and not the write's 100, is passed to every transport read.
    void readGathersInputReports()
    {
        FakeTransport t;
        qx::HidDeviceAccess hid(t);
        QCOMPARE(hid.openDevice(kMeterVendorId, kMeterProductId), 0);
        QCOMPARE(hid.setTimeouts(150, 100), 0);
        // 36 bytes from 8-byte reports need five reports. The 4 bytes beyond 36 in the fifth are
        // dropped.
        queueReports(t, counting(40), 8); // five reports, the last brings 4 bytes too many
        queueReports(t, counting(8, 200), 8);

        Bytes reply(36, 0xEE);
        QCOMPARE(hid.readReply(36, reply.data()), 0);
        QCOMPARE(reply, counting(36));
        // Five reads were made, each waiting the 150 ms read time-out.
        QCOMPARE(t.readWaits, std::vector<int>(5, 150));

        // The dropped excess does not leak into the next reply.
        Bytes next(8);
        // The next read starts with the next queued report, so it sees 200 to 207.
        QCOMPARE(hid.readReply(8, next.data()), 0);
        QCOMPARE(next, counting(8, 200));
    }

    // Only 16 of the 36 bytes arrive. The third transport read times out, the readReply fails, and
    // three waits are recorded.
    void timeOutMidwayFailsTheRead()
    {
        FakeTransport t;
        qx::HidDeviceAccess hid(t);
        QCOMPARE(hid.openDevice(kMeterVendorId, kMeterProductId), 0);
        queueReports(t, counting(16), 8);
        Bytes reply(36);
        QVERIFY(hid.readReply(36, reply.data()) != 0);
        // The time-out ends the read at the first empty report. No further waits are made.
        QCOMPARE(t.readWaits.size(), std::size_t(3));
        // A silent meter is not a gone meter.
        QVERIFY(hid.isOpen());
        QCOMPARE(t.closes, 0);
    }

    // For both a write and a read, a failure while unplugged closes the device. Reopening fails
    // until the meter returns, the call fails while closed, and after replug a second transport
    // open lets the call succeed.
    void unplugClosesAndReplugReopens()
    {
        const std::vector<std::pair<const char *, std::function<int(qx::HidDeviceAccess &)>>> failing = {
            {"write", [](qx::HidDeviceAccess &h) {
                 const Bytes cmd = {0x02, 0x41, 0, 0, 0, 1, 0x03};
                 return h.writeCommand(7, cmd.data());
             }},
            {"read", [](qx::HidDeviceAccess &h) {
                 Bytes reply(64);
                 return h.readReply(64, reply.data());
             }},
        };
        for (const auto &[what, call] : failing) {
            FakeTransport t;
            qx::HidDeviceAccess hid(t);
            QCOMPARE(hid.openDevice(kMeterVendorId, kMeterProductId), 0);
            // The port was opened while present, so the failing call finds the transport gone.
            t.present = false;
            QVERIFY2(call(hid) != 0, what);
            QVERIFY2(!hid.isOpen() && t.closes == 1, what);
            // An open attempted while unplugged fails and does not count as a transport open.
            QVERIFY2(hid.openDevice(kMeterVendorId, kMeterProductId) != 0, what);
            QVERIFY2(call(hid) != 0, what);
            t.present = true;
            QCOMPARE(hid.openDevice(kMeterVendorId, kMeterProductId), 0);
            QCOMPARE(t.opens, 2);
            // This queues one input report that carries all 64 bytes for the read case. The write
            // case ignores it.
            t.input.push_back(counting(64));
            QVERIFY2(call(hid) == 0, what);
        }
    }

    // size counts the terminator. The expected bytes are the serial cut to size − 1 characters,
    // with characters beyond Latin-1 replaced by '?'.
    void serialNumberFitsTheBuffer_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("fits") << "QX0123" << 32 << QByteArray("QX0123");
        // Six characters plus the terminator need exactly 7 bytes.
        QTest::newRow("exactly fits") << "QX0123" << 7 << QByteArray("QX0123");
        // Size 5 leaves room for four characters, "QX01", and the terminator.
        QTest::newRow("cut") << "QX0123456789" << 5 << QByteArray("QX01");
        QTest::newRow("room for the terminator only") << "QX01" << 1 << QByteArray("");
        // U+00E9 fits Latin-1 and is kept as byte E9. U+20AC does not fit and becomes '?'.
        QTest::newRow("beyond Latin-1") << QString::fromUtf8("A\u00E9\u20AC") << 32 << QByteArray("A\xE9?");
    }
    void serialNumberFitsTheBuffer()
    {
        QFETCH(QString, serial);
        QFETCH(int, size);
        QFETCH(QByteArray, expected);
        FakeTransport t;
        t.serial = serial.toStdWString();
        qx::HidDeviceAccess hid(t);
        QCOMPARE(hid.openDevice(kMeterVendorId, kMeterProductId), 0);
        // The guard byte at index size must remain '#', proving nothing is written past the given
        // size.
        QByteArray buffer(size + 1, '#'); // one guard byte past the given size
        QCOMPARE(hid.readSerialNumber(0, buffer.data(), size), 0);
        // QByteArray(constData) stops at the first NUL, so this compares the terminated text.
        QCOMPARE(QByteArray(buffer.constData()), expected);
        QCOMPARE(buffer.at(size), '#');
    }

    // Calls made before open, and calls with invalid arguments after open, must fail without any
    // report being written or read and without closing the device.
    void badCallsFailWithoutTouchingTheDevice()
    {
        FakeTransport t;
        qx::HidDeviceAccess hid(t);
        Bytes bytes(64, 0x55);
        // The buffer starts as "old", so the check below sees the failed call overwrite it with
        // '\0'.
        char text[32] = "old";

        QVERIFY(hid.writeCommand(7, bytes.data()) != 0); // not open yet
        QVERIFY(hid.readReply(64, bytes.data()) != 0);
        QVERIFY(hid.readSerialNumber(0, text, 32) != 0);
        QCOMPARE(text[0], '\0'); // still terminated on failure
        QVERIFY(hid.openDevice(0, 0) != 0); // would match any HID device
        QCOMPARE(t.opens, 0);

        // After a valid open, each bad argument below must be rejected on its own.
        QCOMPARE(hid.openDevice(kMeterVendorId, kMeterProductId), 0);
        const std::vector<std::pair<const char *, std::function<int()>>> bad = {
            {"write length 0", [&] { return hid.writeCommand(0, bytes.data()); }},
            {"write length -7", [&] { return hid.writeData(-7, bytes.data()); }},
            {"write length absurd", [&] { return hid.writeData(1 << 30, bytes.data()); }},
            {"write null", [&] { return hid.writeCommand(7, nullptr); }},
            {"read length 0", [&] { return hid.readReply(0, bytes.data()); }},
            {"read length -64", [&] { return hid.readReply(-64, bytes.data()); }},
            {"read length absurd", [&] { return hid.readReply(1 << 30, bytes.data()); }},
            {"read null", [&] { return hid.readReply(64, nullptr); }},
            {"serial null", [&] { return hid.readSerialNumber(0, nullptr, 32); }},
            {"serial size 0", [&] { return hid.readSerialNumber(0, text, 0); }},
            {"serial size -1", [&] { return hid.readSerialNumber(0, text, -1); }},
            {"serial index 3", [&] { return hid.readSerialNumber(3, text, 32); }},
            {"negative read time-out", [&] { return hid.setTimeouts(-1, 100); }},
            {"negative write time-out", [&] { return hid.setTimeouts(100, -1); }},
        };
        for (const auto &[what, call] : bad)
            QVERIFY2(call() != 0, what);
        // None of the rejected calls reached the transport's write or read.
        QVERIFY(t.written.empty());
        QVERIFY(t.readWaits.empty());
        // The rejected setTimeouts calls leave the read time-out at 100.
        QCOMPARE(hid.readTimeoutMs(), 100);
        QVERIFY(hid.isOpen());
    }

    // These are raw HID report descriptors. The expected value is the output report length in
    // bytes, or 64 when the descriptor is malformed or out of range.
    void descriptorOutputLength_data()
    {
        QTest::addColumn<Bytes>("descriptor");
        QTest::addColumn<int>("expected");
        // Vendor page, one application collection with an 8-byte input and output report.
        const Bytes meter = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,
                             0x09, 0x02, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x08, 0x81, 0x02,
                             0x09, 0x03, 0x75, 0x08, 0x95, 0x08, 0x91, 0x02, 0xC0};
        // cut keeps the first n bytes to build truncated descriptors.
        const auto cut = [&](std::size_t n) { return Bytes(meter.begin(), meter.begin() + long(n)); };
        const auto wrap = [](const Bytes &body) {
            const Bytes head = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01};
            // The vector is prefilled with 0xC0 and then overwritten, so only its last byte stays
            // End Collection, closing the head's collection.
            Bytes d(head.size() + body.size() + 1, 0xC0); // ends with End Collection
            std::copy(head.begin(), head.end(), d.begin());
            std::copy(body.begin(), body.end(), d.begin() + long(head.size()));
            return d;
        };
        // This matches the 64-byte payload that writes fall back to in writesArePaddedReports.
        const int fallback = 64;

        QTest::newRow("meter") << meter << 8;
        QTest::newRow("32-byte output") << wrap({0x75, 0x08, 0x95, 0x20, 0x91, 0x02}) << 32;
        QTest::newRow("4-byte count item") << wrap({0x75, 0x08, 0x97, 0x24, 0x00, 0x00, 0x00, 0x91, 0x02}) << 36;
        // Output fields measured in bits are rounded up to whole bytes: 12 bits give 2.
        QTest::newRow("bits round up") << wrap({0x75, 0x01, 0x95, 0x0C, 0x91, 0x02}) << 2;
        QTest::newRow("fields add up") << wrap({0x75, 0x08, 0x95, 0x07, 0x91, 0x02, 0x95, 0x19, 0x91, 0x03}) << 32;
        // With several numbered output reports, the longest report sets the length.
        QTest::newRow("numbered, longest wins")
            << wrap({0x85, 0x01, 0x75, 0x08, 0x95, 0x08, 0x91, 0x02, 0x85, 0x02, 0x95, 0x20, 0x91, 0x02}) << 32;
        // A count changed after Push applies only until the matching Pop restores the saved state.
        QTest::newRow("push and pop")
            << wrap({0x75, 0x08, 0x95, 0x08, 0xA4, 0x95, 0x02, 0x91, 0x02, 0xB4, 0x91, 0x02}) << 10;
        // A long item's data is skipped without being read as fields.
        QTest::newRow("long item skipped")
            << wrap({0xFE, 0x02, 0x10, 0x91, 0x02, 0x75, 0x08, 0x95, 0x08, 0x91, 0x02}) << 8;
        QTest::newRow("input only") << wrap({0x75, 0x08, 0x95, 0x08, 0x81, 0x02}) << fallback;
        QTest::newRow("zero-size output") << wrap({0x75, 0x00, 0x95, 0x08, 0x91, 0x02}) << fallback;

        // Each row from here on is rejected as a whole, even where output fields were already
        // seen, and gives the fallback.
        QTest::newRow("empty") << Bytes{} << fallback;
        QTest::newRow("cut inside an item") << cut(13) << fallback;
        QTest::newRow("cut inside the prefix data") << cut(2) << fallback;
        // The descriptor is complete except for its closing End Collection. An unclosed collection
        // alone makes it invalid.
        QTest::newRow("cut before end collection") << cut(meter.size() - 1) << fallback;
        QTest::newRow("4-byte item cut") << Bytes{0x75, 0x08, 0x97, 0x08, 0x00} << fallback;
        QTest::newRow("long item past the end") << Bytes{0xA1, 0x01, 0x91, 0x02, 0xFE, 0x10, 0x10, 0x00, 0xC0} << fallback;
        QTest::newRow("long item header cut") << Bytes{0x75, 0x08, 0x95, 0x08, 0x91, 0x02, 0xFE, 0x01} << fallback;
        // End Collection without an open collection is invalid.
        QTest::newRow("end collection without collection") << Bytes{0x75, 0x08, 0x95, 0x08, 0x91, 0x02, 0xC0} << fallback;
        // Pop without a matching Push is invalid.
        QTest::newRow("pop without push") << wrap({0xB4, 0x75, 0x08, 0x95, 0x08, 0x91, 0x02}) << fallback;
        QTest::newRow("push overflow")
            << wrap({0xA4, 0xA4, 0xA4, 0xA4, 0xA4, 0x75, 0x08, 0x95, 0x08, 0x91, 0x02}) << fallback;
        // Report ids 0 and 256 are both rejected.
        QTest::newRow("report id 0") << wrap({0x85, 0x00, 0x75, 0x08, 0x95, 0x08, 0x91, 0x02}) << fallback;
        QTest::newRow("report id 256") << wrap({0x86, 0x00, 0x01, 0x75, 0x08, 0x95, 0x08, 0x91, 0x02}) << fallback;
        QTest::newRow("report size 257 bits") << wrap({0x76, 0x01, 0x01, 0x95, 0x01, 0x91, 0x02}) << fallback;
        QTest::newRow("count 2^32-1") << wrap({0x75, 0x08, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x91, 0x02}) << fallback;
        QTest::newRow("report too long")
            << wrap({0x76, 0x00, 0x01, 0x96, 0x00, 0x30, 0x91, 0x02}) << fallback;
        QTest::newRow("many outputs overflow")
            << wrap({0x75, 0x80, 0x95, 0xFF, 0x91, 0x02, 0x91, 0x02}) << fallback;
    }
    void descriptorOutputLength()
    {
        QFETCH(Bytes, descriptor);
        QFETCH(int, expected);
        // An exact-size heap copy, so a read past the end is caught by the sanitizer.
        std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[descriptor.size() + 1]);
        std::copy(descriptor.begin(), descriptor.end(), exact.get());
        // An empty descriptor is passed as a null pointer with length 0.
        QCOMPARE(qx::outputReportLength(descriptor.empty() ? nullptr : exact.get(), descriptor.size()), expected);
    }

    // Only "/dev/hidraw" followed by digits alone maps to the sysfs descriptor path. Every other
    // form, including paths with trailing text, yields an empty string.
    void descriptorPathOnlyForHidrawNodes()
    {
        const std::vector<std::pair<std::string, std::string>> cases = {
            {"/dev/hidraw3", "/sys/class/hidraw/hidraw3/device/report_descriptor"},
            {"/dev/hidraw12", "/sys/class/hidraw/hidraw12/device/report_descriptor"},
            {"/dev/hidraw", ""},
            {"/dev/hidraw3x", ""},
            {"/dev/hidraw3/../../etc/passwd", ""},
            {"1-2:1.0", ""},
            {"", ""},
        };
        for (const auto &[device, expected] : cases)
            QCOMPARE(qx::hidrawDescriptorPath(device), expected);
    }

    // Each trace line is the call name, its arguments, the bytes after ": " where there are any,
    // and " -> " with the result. Ids are printed in upper-case hex.
    void traceLines()
    {
        FakeTransport t;
        qx::HidDeviceAccess hid(t);
        std::FILE *out = std::tmpfile();
        QVERIFY(out);
        qx::TracingDeviceAccess trace(hid, out);

        const Bytes cmd = {0x02, 0x41, 0x00, 0x00, 0x00, 0x01, 0x03};
        trace.openDevice(kMeterVendorId, kMeterProductId);
        trace.writeCommand(7, cmd.data());
        Bytes reply(64);
        // The queue is empty, so the read times out. The code is kept because its trace line must
        // show the same value.
        const int failed = trace.readReply(64, reply.data()); // nothing queued: time-out
        QVERIFY(failed != 0);
        t.input.push_back({0x02, 0xAB, 0x03, 0x00});
        // The queued report has four bytes, but only the three requested appear in the trace.
        trace.readReply(3, reply.data());
        char serial[32];
        trace.readSerialNumber(0, serial, 32);
        // A null data pointer is traced as "(null)", and the call's rejection shows as 1.
        trace.writeData(7, nullptr);

        const std::string expected = "openDevice 04D9:E000 -> 0\n"
                                     "writeCommand 7: 02 41 00 00 00 01 03 -> 0\n"
                                     "readReply 64 -> " + std::to_string(failed) + "\n"
                                     "readReply 3: 02 AB 03 -> 0\n"
                                     "readSerialNumber 0 32: \"QX0123456789\" -> 0\n"
                                     "writeData 7: (null) -> 1\n";
        // The whole trace must match byte for byte, newlines included.
        QCOMPARE(readAll(out), expected);
        std::fclose(out);
    }
};

QTEST_APPLESS_MAIN(TestHid)
#include "test_hid.moc"
