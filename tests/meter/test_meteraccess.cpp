// SPDX-License-Identifier: GPL-3.0-or-later
// Which meter is opened, and what a user is told when it is there but cannot be had: the
// choice by serial number or node, the lock on the node taken by the real HID transport
// (a held lock and a node the user may not open, made by the test), the lock table's
// reader, and the scan of the meters present.
#include "device/HidDeviceAccess.h"
#include "device/HidTransport.h"
#include "device/MeterChoice.h"
#include "device/MeterScan.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qx;

namespace {

// Two meters on the bus; opens what it is told to, refusing the nodes listed.
class TwoMeters final : public HidTransport {
public:
    // The nodes enumerate reports, in this order, each paired with its serial; with no choice
    // given, the first of them is the one opened, and the scan test appends a third.
    std::vector<HidPort> ports{{"/dev/hidraw7", L"QX7360001"}, {"/dev/hidraw8", L"QX7360002"}};
    // Nodes that open refuses, each with the failure lastFailure then reports; a node not listed
    // here and not one of the two known ones fails with ENOENT instead.
    std::map<std::string, HidOpenFailure> refused;
    // Path of the node the last successful open took; close and release empty it, and serialNumber
    // answers from it.
    std::string opened;
    // Every open, write and release in the order they came; tests compare the whole list to prove
    // that nothing else was done, such as a write to a meter that never opened.
    QStringList calls;

    // The vendor and product ids are ignored: the same ports come back for any query.
    std::vector<HidPort> enumerate(std::uint16_t, std::uint16_t) override { return ports; }
    bool open(const std::string &path) override
    {
        calls << QString::fromStdString("open " + path);
        // Cleared at every open, so a success after a refusal reports no failure left over from
        // before.
        m_failure = {};
        if (auto r = refused.find(path); r != refused.end()) {
            m_failure = r->second;
            return false;
        }
        // Any other path counts as absent, which is how the "no such node" row ends in NotFound
        // and OpenProblem::Absent.
        if (path != "/dev/hidraw7" && path != "/dev/hidraw8") {
            m_failure.systemError = ENOENT;
            return false;
        }
        opened = path;
        return true;
    }
    HidOpenFailure lastFailure() const override { return m_failure; }
    void close() override { opened.clear(); }
    // Only the release is logged, not the close it makes, so calls shows just the release the code
    // under test asked for.
    void release() override { calls << QStringLiteral("release"); close(); }
    int outputLength() override { return 8; }
    // Nothing is sent: the write is logged and reported as complete, with every byte counted.
    int write(const std::uint8_t *, std::size_t length) override
    {
        calls << QStringLiteral("write");
        return int(length);
    }
    // No reply ever arrives: every read returns zero bytes.
    int read(std::uint8_t *, std::size_t, int) override { return 0; }
    // The text is set even when nothing is open; the false return is what tells the caller there
    // is no serial.
    bool serialNumber(std::wstring &text) override
    {
        text = opened == "/dev/hidraw8" ? L"QX7360002" : L"QX7360001";
        return !opened.empty();
    }

private:
    HidOpenFailure m_failure;
};

// A file standing in for a device node, in a folder anyone may enter.
struct FakeNode {
    // The folder, and the node file in it, are deleted when the struct goes.
    QTemporaryDir folder;
    QString path;
    // The default 0644 lets the owner read and write; 0000 makes a node that only root may open.
    explicit FakeNode(mode_t mode = 0644)
    {
        ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
        // The empty file is made by a write-only open; it stays at size 0, so size() later shows
        // whether anything was written to it. Its mode is set only after it exists.
        path = folder.filePath(QStringLiteral("hidraw99"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.close();
        ::chmod(QFile::encodeName(path).constData(), mode);
    }
    // Read afresh each time from the file system, so it reflects writes made through any
    // descriptor.
    qint64 size() const { return QFileInfo(path).size(); }
};

// Root opens anything: while it lives, the process acts as an ordinary user.
struct AsOrdinaryUser {
    // Taken at construction, before any change of identity, so the destructor knows whether to
    // switch back.
    const bool wasRoot = ::geteuid() == 0;
    // A non-root process needs no change and is ok as it is; root switches its effective uid to
    // 65534, and a refused switch leaves ok false so the test can skip.
    const bool ok = !wasRoot || ::seteuid(65534) == 0;
    ~AsOrdinaryUser()
    {
        // Root is restored only if it was given up; failing to get it back aborts the run through
        // qFatal rather than let later tests run as the wrong user.
        if (wasRoot && ok && ::seteuid(0) != 0)
            qFatal("seteuid back to root");
    }
};

// Seven bytes handed to writeCommand only to check that it is refused while nothing is open; its
// length matches the 7 passed with it.
const std::uint8_t kIdentity[7] = {0x02, 0x41, 0x00, 0x00, 0x00, 0x01, 0x03};

} // namespace

class TestMeterAccess : public QObject {
    Q_OBJECT
private slots:
    // An empty argument chooses neither; a serial fills only serial, and a node path fills only
    // path.
    void choiceFromArgument_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("path");
        QTest::newRow("none") << "" << "" << "";
        QTest::newRow("serial") << "QX7360002" << "QX7360002" << "";
        QTest::newRow("node") << "/dev/hidraw3" << "" << "/dev/hidraw3";
    }
    void choiceFromArgument()
    {
        QFETCH(QString, argument);
        const MeterChoice c = MeterChoice::fromArgument(argument);
        QTEST(QString::fromStdString(c.serial), "serial");
        QTEST(QString::fromStdString(c.path), "path");
    }

    // With no choice the first enumerated port is taken; a serial or a node picks hidraw8; an
    // unknown serial or node opens nothing and yields NotFound with OpenProblem::Absent.
    void opensTheChosenMeter_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<int>("problem");
        QTest::newRow("the first") << "" << 0 << "/dev/hidraw7" << int(OpenProblem::None);
        QTest::newRow("by serial") << "QX7360002" << 0 << "/dev/hidraw8" << int(OpenProblem::None);
        QTest::newRow("by node") << "/dev/hidraw8" << 0 << "/dev/hidraw8" << int(OpenProblem::None);
        QTest::newRow("no such serial") << "QX7369999" << int(HidDeviceAccess::NotFound) << ""
                                        << int(OpenProblem::Absent);
        QTest::newRow("no such node") << "/dev/hidraw9" << int(HidDeviceAccess::NotFound) << ""
                                      << int(OpenProblem::Absent);
    }
    void opensTheChosenMeter()
    {
        QFETCH(QString, argument);
        QFETCH(int, result);
        QFETCH(QString, opened);
        QFETCH(int, problem);
        TwoMeters bus;
        HidDeviceAccess meter(bus, MeterChoice::fromArgument(argument));
        // openDevice returns 0 on success and otherwise one of HidDeviceAccess's codes, compared
        // here as plain ints.
        QCOMPARE(meter.openDevice(kMeterVendorId, kMeterProductId), result);
        QCOMPARE(QString::fromStdString(bus.opened), opened);
        QCOMPARE(int(meter.openProblem().kind), problem);
        // path() is meaningful only after a successful open, so it is checked only then.
        if (result == 0)
            QCOMPARE(QString::fromStdString(meter.path()), opened);
    }

    // What the system says about a meter that is there decides what the user is told.
    void refusedOpenIsExplained_data()
    {
        QTest::addColumn<int>("systemError");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        // EACCES becomes NotPermitted, and the text names the node and points to the udev rule.
        QTest::newRow("not permitted") << EACCES << false << int(HidDeviceAccess::NotPermitted)
                                       << "/dev/hidraw7: permission denied — the udev rule is not installed or not yet "
                                          "applied: replug the meter or see README (code 10)";
        // The pid 4242 in the text is the holder set in the refusal below, given only when busy is
        // true.
        QTest::newRow("held") << EWOULDBLOCK << true << int(HidDeviceAccess::Busy) << "meter busy (held by pid 4242)";
        // ENOTTY becomes a generic OpenFailed, naming the node and the system's own wording.
        QTest::newRow("not a HID node") << ENOTTY << false << int(HidDeviceAccess::OpenFailed)
                                        << "/dev/hidraw7: inappropriate ioctl for device (code 11)";
        // ENODEV counts as the meter having gone between enumeration and open: NotFound, and an
        // empty description.
        QTest::newRow("gone meanwhile") << ENODEV << false << int(HidDeviceAccess::NotFound) << "";
    }
    void refusedOpenIsExplained()
    {
        QFETCH(int, systemError);
        QFETCH(bool, busy);
        QFETCH(int, result);
        TwoMeters bus;
        // The failure's fields, in order: the system error, whether the node is held, and the
        // holder's pid, which is 0 when it is not held.
        bus.refused["/dev/hidraw7"] = {systemError, busy, busy ? 4242 : 0};
        // No choice is given, so the first port, hidraw7, is the one tried.
        HidDeviceAccess meter(bus);
        QCOMPARE(meter.openDevice(kMeterVendorId, kMeterProductId), result);
        QTEST(describeOpenProblem(meter.openProblem()), "text");
        // Nothing goes out to a meter that was not opened.
        QCOMPARE(meter.writeCommand(7, kIdentity), int(HidDeviceAccess::NotOpen));
        // Only the single open was made: no write reached the bus, and no release was logged.
        QCOMPARE(bus.calls, QStringList{"open /dev/hidraw7"});
    }

    // The real transport on nodes the test makes: the system's refusal, the lock another
    // program holds, and a file that is not a HID device. Nothing is written to any.
    void realTransportOnMadeNodes()
    {
        {
            // Mode 0000: only root may open it, so the open must be made as an ordinary user.
            FakeNode node(0000);
            HidapiTransport transport;
            HidDeviceAccess meter(transport, MeterChoice::fromArgument(node.path));
            // Declared outside the inner scope so AsOrdinaryUser's destructor gives back root
            // before anything is compared.
            int result = 0;
            {
                AsOrdinaryUser user;
                // QSKIP returns from the test function, and the destructor still runs on the way
                // out.
                if (!user.ok)
                    QSKIP("root cannot act as an ordinary user here, and root opens any node");
                result = meter.openDevice(kMeterVendorId, kMeterProductId);
            }
            QCOMPARE(result, int(HidDeviceAccess::NotPermitted));
            QCOMPARE(describeOpenProblem(meter.openProblem()),
                     node.path + ": permission denied — the udev rule is not installed or not yet applied: replug "
                                 "the meter or see README (code 10)");
            QCOMPARE(meter.writeCommand(7, kIdentity), int(HidDeviceAccess::NotOpen));
            // Size 0: nothing was written to the node.
            QCOMPARE(node.size(), 0);
        }
        {
            FakeNode node;
            // A second, independent open of the node, so its flock conflicts with the one the
            // transport tries to take.
            const int other = ::open(QFile::encodeName(node.path).constData(), O_RDWR);
            QVERIFY(other >= 0);
            QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0); // another program has the meter
            HidapiTransport transport;
            HidDeviceAccess meter(transport, MeterChoice::fromArgument(node.path));
            // The transport's non-blocking lock fails against the one held above, so the open is
            // refused as Busy rather than made.
            QCOMPARE(meter.openDevice(kMeterVendorId, kMeterProductId), int(HidDeviceAccess::Busy));
            QCOMPARE(describeOpenProblem(meter.openProblem()),
                     QStringLiteral("meter busy (held by pid %1)").arg(QCoreApplication::applicationPid()));
            QCOMPARE(meter.writeCommand(7, kIdentity), int(HidDeviceAccess::NotOpen));
            QCOMPARE(node.size(), 0);

            // Once let go, the node can be had; a plain file is no HID device, and a node
            // that fails lets go of the lock it took.
            ::close(other);
            // With the lock released, the open and the lock both succeed, but the HID query on a
            // plain file fails with ENOTTY, giving OpenFailed.
            QCOMPARE(meter.openDevice(kMeterVendorId, kMeterProductId), int(HidDeviceAccess::OpenFailed));
            QCOMPARE(describeOpenProblem(meter.openProblem()), node.path + ": inappropriate ioctl for device (code 11)");
            // A fresh descriptor can take the exclusive lock at once only if the failed open let
            // go of its own.
            const int again = ::open(QFile::encodeName(node.path).constData(), O_RDWR);
            QCOMPARE(::flock(again, LOCK_EX | LOCK_NB), 0);
            ::close(again);
            QCOMPARE(node.size(), 0);
        }
    }

    // Lines in the layout of the Linux /proc/locks table; the query is always for minor 5, inode
    // 1234, with only the major varying per row.
    void lockHolderFromTheLockTable_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<unsigned>("major");
        QTest::addColumn<long long>("pid");
        // A write flock held by pid 4242 on device 00:05, inode 1234: the one the "held" row looks
        // for.
        const QByteArray ours = "2: FLOCK  ADVISORY  WRITE 4242 00:05:1234 0 EOF\n";
        // The holder is found even after a POSIX lock on an unrelated device.
        QTest::newRow("held") << QByteArray("1: POSIX  ADVISORY  WRITE 77 08:01:99 0 EOF\n" + ours) << 0u << 4242LL;
        // The major field is read as hex: 1a is 26, so a query for 26 finds pid 31.
        QTest::newRow("major in hex") << QByteArray("5: FLOCK  ADVISORY  WRITE 31 1a:05:1234 0 EOF\n") << 26u << 31LL;
        // Same line, but the query asks for major 1, so nothing matches and 0 is returned.
        QTest::newRow("another device") << ours << 1u << 0LL;
        // Inode 1235 is not 1234.
        QTest::newRow("another file") << QByteArray("1: FLOCK  ADVISORY  WRITE 88 00:05:1235 0 EOF\n") << 0u << 0LL;
        // A line with "->" is a waiter, not a holder, so on its own it yields 0.
        QTest::newRow("a waiter only") << QByteArray("2: -> FLOCK  ADVISORY  WRITE 99 00:05:1234 0 EOF\n") << 0u << 0LL;
        // A waiter after the holder does not replace it: 4242 is still returned.
        QTest::newRow("waiter after holder")
            << QByteArray(ours + "2: -> FLOCK  ADVISORY  WRITE 99 00:05:1234 0 EOF\n") << 0u << 4242LL;
        // Without its closing newline the line is not counted.
        QTest::newRow("cut line") << ours.left(ours.size() - 1) << 0u << 0LL;
        // A line cut inside the device and inode field matches nothing.
        QTest::newRow("cut id") << QByteArray("2: FLOCK  ADVISORY  WRITE 4242 00:05:\n") << 0u << 0LL;
        QTest::newRow("pid not a number") << QByteArray("2: FLOCK  ADVISORY  WRITE 42x2 00:05:1234 0 EOF\n") << 0u << 0LL;
        // A pid that is out of range gives 0 rather than a truncated value.
        QTest::newRow("pid too large")
            << QByteArray("2: FLOCK  ADVISORY  WRITE 99999999999 00:05:1234 0 EOF\n") << 0u << 0LL;
        // An inode too large to hold gives 0 rather than a wrapped value that might match.
        QTest::newRow("inode overflows")
            << QByteArray("2: FLOCK  ADVISORY  WRITE 4242 00:05:99999999999999999999999 0 EOF\n") << 0u << 0LL;
        QTest::newRow("empty") << QByteArray() << 0u << 0LL;
        // Twelve bytes, counted explicitly so the embedded NUL and the byte after it are kept.
        QTest::newRow("garbage") << QByteArray("\n\n :::: -> \0\n", 12) << 0u << 0LL;
    }
    void lockHolderFromTheLockTable()
    {
        QFETCH(QByteArray, table);
        QFETCH(unsigned, major);
        // The view is built with the array's size, so data past an embedded NUL is still passed
        // in.
        QTEST(lockHolderPid(std::string_view(table.constData(), std::size_t(table.size())), major, 5, 1234), "pid");
    }

    // Three meters: hidraw7 opens, hidraw8 is held by pid 4242, hidraw9 is not permitted.
    void scanListsEveryMeter()
    {
        TwoMeters bus;
        bus.ports.push_back({"/dev/hidraw9", L"QX7360003"});
        bus.refused["/dev/hidraw8"] = {EWOULDBLOCK, true, 4242};
        bus.refused["/dev/hidraw9"] = {EACCES, false, 0};
        QStringList asked;
        // The callback runs with the opened access to fetch the firmware; it records which node
        // was open at that moment.
        const std::vector<ScannedMeter> meters = scanMeters(bus, [&](DeviceAccess &) {
            asked << QString::fromStdString(bus.opened);
            return QStringLiteral("1.05");
        });
        // Refused meters are still listed, each with the problem that kept it closed.
        QCOMPARE(meters.size(), std::size_t(3));
        QCOMPARE(asked, QStringList{"/dev/hidraw7"}); // only the one that opened is asked
        QCOMPARE(meters[0].path, "/dev/hidraw7");
        QCOMPARE(meters[0].serial, "QX7360001");
        QCOMPARE(meters[0].firmware, "1.05");
        QCOMPARE(int(meters[0].problem.kind), int(OpenProblem::None));
        // Its serial comes from enumeration, since the meter never opened.
        QCOMPARE(meters[1].serial, "QX7360002");
        // A meter that did not open has no firmware.
        QCOMPARE(meters[1].firmware, QString());
        QCOMPARE(int(meters[1].problem.kind), int(OpenProblem::Busy));
        QCOMPARE(meters[1].problem.holderPid, 4242LL);
        QCOMPARE(int(meters[2].problem.kind), int(OpenProblem::NotPermitted));
        // Each is let go of before the next, and nothing is written by the scan itself.
        QCOMPARE(bus.calls, (QStringList{"open /dev/hidraw7", "release", "open /dev/hidraw8", "release",
                                         "open /dev/hidraw9", "release"}));
    }
};

// Nothing here needs a window, so no GUI application is created.
QTEST_GUILESS_MAIN(TestMeterAccess)
#include "test_meteraccess.moc"
