// SPDX-License-Identifier: GPL-3.0-or-later
// The connection panel of the status bar: the meter in use once connected, and, when a meter
// is there but cannot be opened, which node and why in the system's words; an absent meter
// keeps the panel's own text.
#include "device/MeterChoice.h"
#include "support/MainHarness.h"

#include <QLabel>
#include <QTest>
#include <cerrno>

using namespace qx;
using namespace qx::test;

namespace {

// A stub whose answers the test sets directly; the harness is given it, so the panel's text comes
// from these fields.
struct Report final : MeterAccessReport {
    OpenProblem problem;
    InUse inUse;
    OpenProblem openProblem() const override { return problem; }
    InUse meterInUse() const override { return inUse; }
};

} // namespace

class TestConnectionPanel : public QObject {
    Q_OBJECT
private slots:
    void refusedMeterSaysWhy_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("systemError");
        QTest::addColumn<long long>("pid");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("not permitted")
            << int(OpenProblem::NotPermitted) << EACCES << 0LL << 10
            << "/dev/hidraw3 : permission denied — la règle udev n'est pas installée ou pas encore appliquée : "
               "rebranchez l'appareil ou consultez le README (code 10)";
        // A known pid is named; with pid 0 the holder reads as another program.
        QTest::newRow("held") << int(OpenProblem::Busy) << EWOULDBLOCK << 4242LL << 8
                              << "Appareil occupé (tenu par le pid 4242)";
        QTest::newRow("held, holder unknown") << int(OpenProblem::Busy) << EWOULDBLOCK << 0LL << 8
                                              << "Appareil occupé (tenu par un autre programme)";
        QTest::newRow("not a HID node") << int(OpenProblem::Failed) << ENOTTY << 0LL << 11
                                        << "/dev/hidraw3 : inappropriate ioctl for device (code 11)";
        // Absent leaves the panel's own text, whatever the code is.
        QTest::newRow("absent") << int(OpenProblem::Absent) << 0 << 0LL << 2 << "Connexion Off";
    }
    void refusedMeterSaysWhy()
    {
        QFETCH(int, kind);
        QFETCH(int, systemError);
        QFETCH(long long, pid);
        QFETCH(int, code);
        Report report;
        // The fields, in order: kind, node, system error, holder pid, code.
        report.problem = {OpenProblem::Kind(kind), "/dev/hidraw3", systemError, pid, code};
        MainHarness h({}, nullptr, {}, &report);
        // With the simulated meter unplugged, connecting fails and the panel falls back on the
        // report's problem.
        h.sim.setUnplugged(true);
        h.showAndConnect();
        // One disconnected poll interval gives the program a retry and the panel an update.
        h.advance(kPollIntervalDisconnectedMs);
        QTEST(h.find<QLabel>("StatusPanel1")->text(), "shown");

        // Once it can be had, the panel names it.
        report.problem = {};
        // Fields: not simulated, node, serial number; with the problem cleared and the meter
        // plugged back in, the next poll connects.
        report.inUse = {false, "/dev/hidraw3", "QX7360001"};
        h.sim.setUnplugged(false);
        h.advance(kPollIntervalDisconnectedMs);
        QCOMPARE(h.find<QLabel>("StatusPanel1")->text(), QString("Connexion On — /dev/hidraw3, n° de série QX7360001"));
    }

    void simulatedMeterIsNamed()
    {
        Report report;
        // A simulated meter is named as such, without any node or serial number.
        report.inUse.simulated = true;
        MainHarness h({}, nullptr, {}, &report);
        h.showAndConnect();
        QCOMPARE(h.find<QLabel>("StatusPanel1")->text(), QString("Connexion On — appareil simulé"));
    }
};

QTEST_MAIN(TestConnectionPanel)
#include "test_connectionpanel.moc"
