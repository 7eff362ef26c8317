// SPDX-License-Identifier: GPL-3.0-or-later
// The meter setup window in the running program on the simulated meter, in virtual time:
// opened from "&Réglages", its components, the reports each operation sends and what the
// meter's log shows of them, failures and their texts, the link held while an operation
// runs, the device closed after every operation, Setup All, calibration and EEPROM.
#include "setup/TfrmSetup.h"
#include "support/MainHarness.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace qx;
using namespace qx::test;
using Call = SimulatedMeter::Call;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Renders each byte as two upper-case hex digits and joins them with single spaces, so {0x02,
// 0x74} becomes "02 74"; the expected command strings below are written in this form.
QString hex(const Bytes &bytes)
{
    QStringList out;
    for (std::uint8_t b : bytes)
        out << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return out.join(QLatin1Char(' '));
}

// Turns one simulator log entry into the short text the traces compare against; a successful
// ReadReply shows how many bytes came back ("read 32"), while a failed one shows only "read"
// followed by its result.
QString callText(const SimulatedMeter::LogEntry &e)
{
    QString text;
    switch (e.call) {
    case Call::Open: text = "open"; break;
    case Call::SetTimeouts: text = "timeouts"; break;
    case Call::WriteCommand: text = "command " + hex(e.bytes); break;
    case Call::WriteData: text = "data " + hex(e.bytes); break;
    case Call::CompleteWrite: text = "complete"; break;
    case Call::ReadReply: text = e.result == 0 ? QString("read %1").arg(e.bytes.size()) : QString("read"); break;
    case Call::Close: text = "close"; break;
    case Call::ReadSerial: text = "serial"; break;
    }
    // Any nonzero result is appended, so a failing call reads, for example, "read -> -1" and can
    // never match an expected successful call.
    if (e.result != 0)
        text += QString(" -> %1").arg(e.result);
    return text;
}

// The two status colours the tests compare: green for an "OK" label, red for any "Fail" text.
const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);

// The program with --service, connected, its setup window open.
struct SetupRig {
    // MainOptions{true} starts the program with --service, as the comment on the struct says.
    MainHarness h{MainOptions{true}};
    TfrmSetup *window = nullptr;

    // Automatic readings are switched off before connecting so that the simulator does not add
    // reading traffic. The log is cleared last, so each test starts from an empty log that holds
    // none of the connection's or the window's opening calls.
    SetupRig()
    {
        h.sim.setAutoReadings(false);
        h.showAndConnect();
        h.action("Setup1")->trigger();
        window = qobject_cast<TfrmSetup *>(h.main->setupWindow());
        h.sim.clearLog();
    }
    // Looks a child up by object name inside the setup window only, not anywhere in the main
    // window.
    template <class T = QWidget> T *find(const char *name) const { return window->findChild<T *>(name); }
    // Tries a label first, then a line edit, then a push button, and returns the first match's
    // text; the name must belong to one of these three kinds of widget.
    QString text(const char *name) const
    {
        if (auto *label = find<QLabel>(name))
            return label->text();
        if (auto *edit = find<QLineEdit>(name))
            return edit->text();
        return find<QPushButton>(name)->text();
    }
    // Reads the WindowText colour from the label's palette, which is where the window sets the
    // green or red of a status.
    QColor color(const char *label) const { return find<QLabel>(label)->palette().color(QPalette::WindowText); }
    void set(const char *edit, const QString &text) { find<QLineEdit>(edit)->setText(text); }
    // The buttons that erase the logger memory are answered Yes to their question.
    void click(const char *button)
    {
        // Button3 (erase) and Button6 (Setup All) ask a question before they erase, so a Yes is
        // scripted before the click. Tests that need another answer click through find() directly
        // instead.
        if (QByteArray(button) == "Button3" || QByteArray(button) == "Button6")
            h.dialogs.answer(Dialogs::Yes);
        find<QPushButton>(button)->click();
    }
    // The calls since the log was last cleared.
    QStringList calls() const
    {
        QStringList out;
        for (const auto &e : h.sim.log())
            out << callText(e);
        return out;
    }
    // The commands written since the log was last cleared, as "02 74 ...", polls left out.
    QStringList commands() const
    {
        QStringList out;
        // Byte 1 is the command letter; commands 'A' and 'K' are the polls and are dropped, so
        // only the operation's own commands remain.
        for (const auto &e : h.sim.log())
            if (e.call == Call::WriteCommand && e.bytes[1] != 'A' && e.bytes[1] != 'K')
                out << hex(e.bytes);
        return out;
    }
    int count(Call call) const
    {
        // Counts the log entries of one kind since the last clear, for example the opens an
        // operation made over its attempts.
        return int(std::count_if(h.sim.log().begin(), h.sim.log().end(), [call](const auto &e) { return e.call == call; }));
    }
    // Polling off, so that the log holds the operation's calls alone.
    void quiet() { h.main->session().mainTimer().stop(); }
};

} // namespace

class TestSetupWindow : public QObject {
    Q_OBJECT
private slots:
    // The C locale fixes number formatting, so texts such as "1.00000000" or "16000" do not depend
    // on the machine running the tests.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // "&Réglages" makes one window and restores it; closing it switches polling on and
    // the next choice makes a new one.
    void opensOnceAndCloses()
    {
        SetupRig rig;
        TfrmSetup *w = rig.window;
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("Data Logger Setup"));
        QMdiSubWindow *frame = childFrame(w);
        QCOMPARE(frame->windowTitle(), QString("Data Logger Setup"));
        const QSize client = rig.h.main->clientSize();
        // The frame must be centred horizontally in the MDI client area to within one pixel, or
        // else pinned at the left edge.
        QVERIFY(std::abs(frame->geometry().center().x() - client.width() / 2) <= 1 || frame->x() == 0);
        // Minimising the frame and choosing "&Réglages" again must give back the same window,
        // restored, rather than a second one.
        frame->showMinimized();
        rig.h.action("Setup1")->trigger();
        QCOMPARE(rig.h.main->setupWindow(), w);
        QVERIFY(!frame->isMinimized());

        // Polling is stopped first, so the isActive check after the close shows that closing the
        // window is what switched it back on.
        rig.h.main->session().mainTimer().stop();
        const QPointer<TfrmSetup> closed(w);
        frame->close();
        // Runs the pending deleteLater calls, so the QPointer has gone null if the window was
        // destroyed.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(rig.h.main->session().mainTimer().isActive());
        QVERIFY(!closed);
        QVERIFY(!rig.h.main->setupWindow());
        rig.h.action("Setup1")->trigger();
        QVERIFY(rig.h.main->setupWindow());
    }

    void components()
    {
        SetupRig rig;
        // Exact captions and initial edit texts; Button4 and Button7 end with two spaces and
        // Button2 with one, and each is compared exactly.
        const std::pair<const char *, const char *> texts[] = {
            {"Button1", "Adjust Meter Time To Computer Time"},
            {"Button2", "Adjust Meter Recording Interval "},
            {"Button3", "Erase Meter Memory"},
            {"Button4", "Read  "},
            {"Button5", "setup Other"},
            {"Button6", "Setup All"},
            {"Button7", "Read  "},
            {"Button8", "Write EEProm"},
            {"Button9", "Read EEProm"},
            {"edtInt1", "00"},
            {"edtInt2", "02"},
            {"txtWAddress", "0"},
            {"txtWData", "0"},
            {"edtPassword", "0"},
            {"txtRAddress", "0"},
            {"txtRData", "0"},
        };
        for (const auto &[name, text] : texts)
            QCOMPARE(rig.text(name), QString(text));
        // Every status label starts as a bold green "OK".
        for (const char *label : {"lblOK1", "lblOK2", "lblOK3", "lblOK4", "lblOK5", "lblOK6", "lblWriteOK", "lblReadOK"}) {
            QCOMPARE(rig.text(label), QString("OK"));
            QCOMPARE(rig.color(label), kGreen);
            QVERIFY(rig.find<QLabel>(label)->font().bold());
        }
        for (const char *ch : {"T1", "T2", "T3", "T4"}) {
            QCOMPARE(rig.text(qPrintable(QString("edt%1Gain").arg(ch))), QString("1"));
            QCOMPARE(rig.text(qPrintable(QString("edt%1_EXT_offset").arg(ch))), QString("0"));
            QCOMPARE(rig.text(qPrintable(QString("edt%1_CJC_offset").arg(ch))), QString("0"));
        }
        // The information fields are read-only and start empty until a read fills them.
        const char *fields[] = {"txtVer", "txtMeterTime", "txtInt", "txtDataSets", "txtMemoryAvailable",
                                "txtSN", "txtAlarm", "txtHi", "txtLo", "txtThermoType", "txtT1_T2",
                                "txtT1offset", "txtT2offset", "txtT3offset", "txtT4offset", "txtSleepTime"};
        for (const char *field : fields) {
            QVERIFY2(rig.find<QLineEdit>(field)->isReadOnly(), field);
            QVERIFY(rig.text(field).isEmpty());
        }
        // Two digits, with '_' shown for blanks.
        QCOMPARE(rig.find<QLineEdit>("edtInt1")->inputMask(), QString("99;_"));
        QVERIFY(rig.find<QPushButton>("Button6")->font().bold());
        QStringList captions;
        for (QLabel *l : rig.window->findChildren<QLabel *>())
            captions << l->text();
        for (const char *caption : {"mm:ss(00:01~59:59)", "MM/DD/YY   hh:mm:ss", "FirmWare Version:", "Meter Time:",
                                    "Recording Interval:", "Data Sets In Memory:", "Memory Available:", "SN:",
                                    "ALARM:", "Hi:", "Lo:", "Thermo Type:", "T1-T2:", "T1 offset:", "T4 offset:",
                                    "time to off:", "Gain", "EXT offset", "CJC offset", "T1", "T4"})
            QVERIFY2(captions.contains(caption), caption);
        QStringList groups;
        for (QGroupBox *g : rig.window->findChildren<QGroupBox *>())
            groups << g->title();
        // Compared in the order findChildren returns the group boxes, so their order is checked as
        // well.
        QCOMPARE(groups, (QStringList{"Meter Recording Interval ", "set default value", "Meter DataLogger Information",
                                      "Adjust value"}));
    }

    // The clock set at 2009-07-15 13:05:59 after an EEPROM write and read: the frame's
    // pauses, every call, and the bytes the commands and the block do not set coming
    // from the previous command and the previous reply.
    void clockTrace()
    {
        SetupRig rig;
        rig.quiet();
        // Every EEPROM read reply gets 0x5A at index 20. That byte turns up at the same position
        // in the clock's data block, which shows that the block is built over the previous reply.
        rig.h.sim.setReplyHook([](char command, Bytes &reply) {
            if (command == 'r')
                reply[20] = 0x5A;
        });
        // The write of 171 (0xAB) to address 5, then the read of address 5, leave bytes 4 and 5 of
        // the last command at 05 and AB. The clock command below carries them unchanged.
        rig.set("txtWAddress", "5");
        rig.set("txtWData", "171");
        rig.set("edtPassword", "9264");
        rig.click("Button8");
        rig.set("txtRAddress", "5");
        rig.click("Button9");
        QCOMPARE(rig.text("txtRData"), QString("171"));
        // Each operation switches polling back on at its end, so polling has to be stopped again
        // before the traced operation.
        rig.quiet();
        rig.h.sim.clearLog();

        rig.h.clock.setNow(QDateTime(QDate(2009, 7, 15), QTime(13, 5, 59)));
        // Every offset in the trace is measured from this tick. The command goes out at +501, and
        // the data block and the read each follow 101 ms after the step before them.
        const qint64 t0 = rig.h.clock.tickMs();
        rig.click("Button1");
        QStringList trace;
        for (const auto &e : rig.h.sim.log())
            trace << QString("+%1 %2").arg(e.atMs - t0).arg(callText(e));
        // The data block begins with the seconds, minutes, hour, day and month digits of 13:05:59
        // on 07/15, and 0x5A sits at index 20.
        const QStringList expected = {
            "+501 open",
            "+501 timeouts",
            "+501 command 02 74 00 00 05 AB 03",
            "+501 complete",
            "+602 data 59 05 13 15 07 AB 09 00 72 74 63 00 00 00 00 00 00 00 00 00 5A 00 00 00 00 00 00 00 00 00 00 00",
            "+602 complete",
            "+703 read 32",
            "+703 close",
        };
        QCOMPARE(trace, expected);
        QCOMPARE(rig.text("lblOK1"), QString("OK"));
        QCOMPARE(rig.color("lblOK1"), kGreen);
        QCOMPARE(rig.h.sim.meterTime().toString(Qt::ISODate), QString("2009-07-15T13:05:59"));

        // The interval after it keeps bytes 4 and 5 of the clock command.
        rig.h.sim.clearLog();
        // The interval command writes only bytes 2 and 3, the digits "01" and "30"; bytes 4 and 5
        // stay 05 AB from the clock command. One minute thirty seconds gives the meter 90 seconds.
        rig.set("edtInt1", "01");
        rig.set("edtInt2", "30");
        rig.click("Button2");
        QCOMPARE(rig.commands(), QStringList{"02 49 01 30 05 AB 03"});
        QCOMPARE(rig.h.sim.intervalSeconds(), 90);
    }

    // What each operation sends from a fresh window, and the inputs it refuses before
    // sending anything.
    void reports_data()
    {
        // Each row names the button, edit=text pairs to type first, the non-poll commands expected
        // in order, the messages shown, and the status label with its expected text.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("inputs"); // edit=text
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("status");
        // Minutes and seconds go into bytes 2 and 3 as the digits entered, so "59" and "59" give
        // "59 59". The trailing bytes are zero because the window is fresh.
        QTest::newRow("interval 00:01") << "Button2" << QStringList{"edtInt1=00", "edtInt2=01"}
                                        << QStringList{"02 49 00 01 00 00 03"} << QStringList{} << "lblOK2" << "OK";
        QTest::newRow("interval 59:59") << "Button2" << QStringList{"edtInt1=59", "edtInt2=59"}
                                        << QStringList{"02 49 59 59 00 00 03"} << QStringList{} << "lblOK2" << "OK";
        // Sixty minutes with zero seconds is accepted and sent as "60 00", while 00:00 and a
        // seconds value of 61 are refused before anything is sent.
        QTest::newRow("interval 60:00") << "Button2" << QStringList{"edtInt1=60", "edtInt2=00"}
                                        << QStringList{"02 49 60 00 00 00 03"} << QStringList{} << "lblOK2" << "OK";
        QTest::newRow("interval 00:00") << "Button2" << QStringList{"edtInt1=00", "edtInt2=00"} << QStringList{}
                                        << QStringList{"Invalid Input"} << "lblOK2" << "OK";
        QTest::newRow("interval 61") << "Button2" << QStringList{"edtInt1=00", "edtInt2=61"} << QStringList{}
                                     << QStringList{"Invalid Input"} << "lblOK2" << "OK";
        QTest::newRow("erase") << "Button3" << QStringList{} << QStringList{"02 65 00 00 00 00 03"} << QStringList{}
                               << "lblOK3" << "OK";
        QTest::newRow("defaults") << "Button5" << QStringList{} << QStringList{"02 73 00 00 00 00 03"}
                                  << QStringList{} << "lblOK4" << "OK";
        QTest::newRow("information") << "Button4" << QStringList{} << QStringList{"02 58 00 00 00 00 03"}
                                     << QStringList{} << "lblOK5" << "OK";
        QTest::newRow("calibration") << "Button7" << QStringList{}
                                     << QStringList{"02 59 00 00 00 00 03", "02 5A 00 00 00 00 03"} << QStringList{}
                                     << "lblOK6" << "OK";
        // Address 1000 is 0x03E8 and goes into bytes 2 to 4 as "00 03 E8". The data 300 keeps only
        // its low byte, 300 − 256 = 44 = 0x2C.
        QTest::newRow("EEPROM write") << "Button8"
                                      << QStringList{"txtWAddress=1000", "txtWData=300", "edtPassword=9264"}
                                      << QStringList{"02 57 00 03 E8 2C 03"} << QStringList{} << "lblWriteOK" << "OK";
        // Address 65536 = 0x010000 fills bytes 2 to 4 as "01 00 00".
        QTest::newRow("EEPROM read") << "Button9" << QStringList{"txtRAddress=65536"}
                                     << QStringList{"02 72 01 00 00 00 03"} << QStringList{} << "lblReadOK" << "OK";
        // A trailing space makes the access code fail, and so does the edit's initial "0". The
        // status label is then blanked rather than set to a failure text.
        QTest::newRow("access code with a space")
            << "Button8" << QStringList{"edtPassword=9264 "} << QStringList{} << QStringList{"Password error !!"}
            << "lblWriteOK" << "";
        QTest::newRow("access code 0") << "Button8" << QStringList{} << QStringList{}
                                       << QStringList{"Password error !!"} << "lblWriteOK" << "";
        // Non-integer addresses or data, including an empty field and hex notation, are refused
        // with the conversion message that quotes the text, and nothing is sent.
        QTest::newRow("address not an integer")
            << "Button8" << QStringList{"txtWAddress=12a", "edtPassword=9264"} << QStringList{}
            << QStringList{"'12a' is not a valid integer value"} << "lblWriteOK" << "";
        QTest::newRow("data not an integer")
            << "Button8" << QStringList{"txtWData=", "edtPassword=9264"} << QStringList{}
            << QStringList{"'' is not a valid integer value"} << "lblWriteOK" << "";
        QTest::newRow("read address not an integer")
            << "Button9" << QStringList{"txtRAddress=0x10"} << QStringList{}
            << QStringList{"'0x10' is not a valid integer value"} << "lblReadOK" << "";
    }
    void reports()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, commands);
        QFETCH(QStringList, messages);
        QFETCH(QString, label);
        QFETCH(QString, status);
        SetupRig rig;
        for (const QString &input : inputs)
            rig.set(qPrintable(input.section('=', 0, 0)), input.section('=', 1));
        rig.click(qPrintable(button));
        QCOMPARE(rig.commands(), commands);
        QCOMPARE(rig.h.dialogs.messages(), messages);
        QCOMPARE(rig.text(qPrintable(label)), status);
        // After every row, refused or sent, the busy cursor has been removed and polling runs
        // again.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(rig.h.main->session().mainTimer().isActive());
    }

    // Unplugged, and meters whose replies go wrong: the code of the last failing step of
    // the last attempt, in red.
    void failures_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("opens");
        // The opens column fixes how many times each operation opens the device over all its
        // attempts: three for most, five for the EEPROM operations and six for calibration.
        QTest::newRow("clock, no meter") << "Button1" << "unplugged" << "lblOK1" << "Fail code=405" << 3;
        QTest::newRow("interval, no meter") << "Button2" << "unplugged" << "lblOK2" << "Fail" << 3;
        QTest::newRow("erase, no meter") << "Button3" << "unplugged" << "lblOK3" << "Fail code=505" << 3;
        QTest::newRow("defaults, no meter") << "Button5" << "unplugged" << "lblOK4" << "Fail code=405" << 3;
        QTest::newRow("information, no meter") << "Button4" << "unplugged" << "lblOK5" << "Fail code=204" << 3;
        QTest::newRow("calibration, no meter") << "Button7" << "unplugged" << "lblOK6" << "Fail code=708" << 6;
        QTest::newRow("EEPROM write, no meter") << "Button8" << "unplugged" << "lblWriteOK" << "Fail" << 5;
        QTest::newRow("EEPROM read, no meter") << "Button9" << "unplugged" << "lblReadOK" << "Fail" << 5;
        QTest::newRow("clock, not OK") << "Button1" << "not OK" << "lblOK1" << "Fail code=406" << 3;
        QTest::newRow("erase, not OK") << "Button3" << "not OK" << "lblOK3" << "Fail code=506" << 3;
        QTest::newRow("defaults, not OK") << "Button5" << "not OK" << "lblOK4" << "Fail code=406" << 3;
        QTest::newRow("interval, not OK") << "Button2" << "not OK" << "lblOK2" << "Fail" << 3;
        QTest::newRow("clock, write fails") << "Button1" << "write fails" << "lblOK1" << "Fail code=405" << 3;
        // Any complete information reply is taken, whatever its first bytes.
        QTest::newRow("information, no mark") << "Button4" << "not OK" << "lblOK5" << "OK" << 1;
        QTest::newRow("calibration, second without OK")
            << "Button7" << "Z not OK" << "lblOK6" << "Fail code=705" << 6;
        QTest::newRow("calibration, first without OK")
            << "Button7" << "Y not OK" << "lblOK6" << "Fail code=705" << 6;
        QTest::newRow("calibration, no first reply") << "Button7" << "Y lost" << "lblOK6" << "Fail code=704" << 6;
        QTest::newRow("EEPROM read, echo wrong") << "Button9" << "not OK" << "lblReadOK" << "Fail" << 5;
    }
    void failures()
    {
        QFETCH(QString, button);
        QFETCH(QString, fault);
        QFETCH(QString, label);
        QFETCH(QString, status);
        QFETCH(int, opens);
        SetupRig rig;
        rig.quiet();
        rig.set("edtPassword", "9264");
        SimulatedMeter &sim = rig.h.sim;
        // "unplugged" disconnects the meter. "write fails" makes only the data-block write return
        // -1, so the command itself goes through.
        if (fault == "unplugged")
            sim.setUnplugged(true);
        if (fault == "write fails")
            sim.setFaultHook([](Call call, const std::uint8_t *, int) { return call == Call::WriteData ? -1 : 0; });
        sim.setReplyHook([fault](char command, Bytes &reply) {
            // "not OK" spoils every reply except the polls', while "Z not OK" and "Y not OK" spoil
            // only the reply to that calibration command. In each case the reply's first four
            // bytes and everything from index 28 on are zeroed, and the comma operator runs both
            // fills.
            if ((fault == "not OK" && command != 'A' && command != 'K') || (fault == "Z not OK" && command == 'Z')
                || (fault == "Y not OK" && command == 'Y'))
                std::fill_n(reply.begin(), 4, 0x00), std::fill(reply.begin() + 28, reply.end(), 0x00);
            // An emptied reply means nothing comes back for the first calibration command.
            if (fault == "Y lost" && command == 'Y')
                reply.clear();
        });
        rig.click(qPrintable(button));
        QCOMPARE(rig.text(qPrintable(label)), status);
        QCOMPARE(rig.color(qPrintable(label)), status == "OK" ? kGreen : kRed);
        // Polling stayed off through the operation: only its own opens.
        QCOMPARE(rig.count(Call::Open), opens);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(rig.h.main->session().mainTimer().isActive());
        // A failed information read leaves the fields empty. A failed calibration leaves the gain
        // and offset edits empty, even though a fresh window shows "1" and "0" there.
        if (button == "Button4" && status != "OK")
            QVERIFY(rig.text("txtSN").isEmpty() && rig.text("txtVer").isEmpty());
        if (button == "Button7" && status != "OK")
            QVERIFY(rig.text("edtT1Gain").isEmpty() && rig.text("edtT4_CJC_offset").isEmpty());
        // Every Button9 row in the table fails, so the read-data edit is cleared each time.
        if (button == "Button9")
            QVERIFY(rig.text("txtRData").isEmpty());
    }

    // Whatever the operation and however many attempts it took, the device is closed at
    // its end and no handle is left.
    void closesTheDevice_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("firstReadFails");
        // Button4 reports in lblOK5 and Button5 in lblOK4; the numbering of buttons and labels
        // does not match.
        const std::pair<const char *, const char *> operations[] = {
            {"Button1", "lblOK1"}, {"Button2", "lblOK2"}, {"Button3", "lblOK3"},     {"Button4", "lblOK5"},
            {"Button5", "lblOK4"}, {"Button7", "lblOK6"}, {"Button8", "lblWriteOK"}, {"Button9", "lblReadOK"}};
        for (const auto &[button, label] : operations) {
            QTest::addRow("%s", button) << QString(button) << QString(label) << false;
            // Each operation also runs with one failed reply read, which forces a retry that must
            // still end with OK and with the device closed.
            QTest::addRow("%s, first read fails", button) << QString(button) << QString(label) << true;
        }
    }
    void closesTheDevice()
    {
        QFETCH(QString, button);
        QFETCH(QString, label);
        QFETCH(bool, firstReadFails);
        SetupRig rig;
        rig.set("edtPassword", "9264");
        rig.quiet();
        if (firstReadFails)
            rig.h.sim.failNext(Call::ReadReply);
        rig.click(qPrintable(button));
        QCOMPARE(rig.text(qPrintable(label)), QString("OK"));
        QCOMPARE(rig.h.sim.openHandles(), 0);
        QVERIFY(!rig.h.sim.isOpen());
        QCOMPARE(rig.calls().last(), QString("close"));
    }

    // While an operation runs the buttons are disabled, polling waits and a click made
    // during its pauses starts nothing; a close asked meanwhile waits for its end.
    void holdsTheLink()
    {
        SetupRig rig;
        MeterSession &session = rig.h.main->session();
        QList<bool> buttonsEnabled;
        QList<bool> timerActive;
        // The fault hook serves here only as a spy. At each non-poll command it records whether
        // any button in the window is enabled and whether polling runs, and it returns 0 so that
        // no call fails.
        rig.h.sim.setFaultHook([&](Call call, const std::uint8_t *bytes, int) {
            if (call == Call::WriteCommand && bytes && bytes[1] != 'A' && bytes[1] != 'K') {
                bool any = false;
                for (QPushButton *b : rig.window->findChildren<QPushButton *>())
                    any = any || b->isEnabled();
                buttonsEnabled << any;
                timerActive << session.mainTimer().isActive();
            }
            return 0;
        });
        // Asked during the first pause, when input is handled.
        QMetaObject::invokeMethod(
            rig.window, [&rig] { QTest::mouseClick(rig.find<QPushButton>("Button3"), Qt::LeftButton); },
            Qt::QueuedConnection);
        QMetaObject::invokeMethod(rig.window, [&rig] { childFrame(rig.window)->close(); }, Qt::QueuedConnection);
        // Only the information command is written, so each list holds exactly one entry. A second
        // entry would mean the erase click had started an operation.
        rig.click("Button4");
        QCOMPARE(buttonsEnabled, QList<bool>{false});
        QCOMPARE(timerActive, QList<bool>{false});
        // No erase, and no poll between the information's open and its close.
        QStringList commands = rig.commands();
        QVERIFY(!commands.contains("02 65 00 00 00 00 03"));
        const QStringList calls = rig.calls();
        // Taking seven calls from two before the command checks the whole exchange from open to
        // close, with no poll between them.
        const auto first = calls.indexOf("command 02 58 00 00 00 00 03");
        QCOMPARE(calls.mid(first - 2, 7), (QStringList{"open", "timeouts", "command 02 58 00 00 00 00 03", "complete",
                                                       "read 64", "serial", "close"}));
        // The close asked during the operation is carried out once it ends; after deferred
        // deletion the window is gone and polling has resumed.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!rig.h.main->setupWindow());
        QVERIFY(session.mainTimer().isActive());
        QVERIFY(!QApplication::overrideCursor());
    }

    // Erasing, alone or by Setup All, asks first; the count of sets is the one last read
    // into the information group. No sends nothing at all and leaves the statuses.
    void eraseAsksFirst_data()
    {
        QTest::addColumn<QString>("button");
        // A count of -1 means no information is read first, so the question cannot give a number
        // of data sets.
        QTest::addColumn<int>("sets"); // in the meter, read first when >= 0
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("commands");
        const QString unknown =
            QString::fromUtf8("Effacer la mémoire de l'appareil ? Les jeux de données qu'elle contient seront perdus.");
        QTest::newRow("erase, no") << "Button3" << -1 << int(Dialogs::No) << unknown << QStringList{};
        // Closing the question (Cancel) is treated like No: nothing is sent.
        QTest::newRow("erase, closed") << "Button3" << -1 << int(Dialogs::Cancel) << unknown << QStringList{};
        QTest::newRow("erase, three read, no")
            << "Button3" << 3 << int(Dialogs::No)
            << QString::fromUtf8("Effacer la mémoire de l'appareil ? Les 3 jeux de données seront perdus.") << QStringList{};
        // One set uses the singular sentence; two or more put the count into the plural sentence.
        QTest::newRow("erase, one read, yes")
            << "Button3" << 1 << int(Dialogs::Yes)
            << QString::fromUtf8("Effacer la mémoire de l'appareil ? Le jeu de données sera perdu.")
            << QStringList{"02 65 00 00 00 00 03"};
        QTest::newRow("setup all, no") << "Button6" << -1 << int(Dialogs::No) << unknown << QStringList{};
        QTest::newRow("setup all, two read, no")
            << "Button6" << 2 << int(Dialogs::No)
            << QString::fromUtf8("Effacer la mémoire de l'appareil ? Les 2 jeux de données seront perdus.") << QStringList{};
    }
    void eraseAsksFirst()
    {
        QFETCH(QString, button);
        QFETCH(int, sets);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QStringList, commands);
        SetupRig rig;
        rig.quiet();
        // Stores that many data sets, each with one record of four values, then reads the
        // information directly so txtDataSets holds the count the question will quote.
        if (sets >= 0) {
            std::vector<sim::DataSet> stored;
            stored.resize(std::size_t(sets));
            for (sim::DataSet &set : stored) {
                set.header.start = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
                set.records = {{215, 220, 225, 230}};
            }
            rig.h.sim.setMemoryImage(SimulatedMeter::buildMemoryImage(stored));
            rig.find<QPushButton>("Button4")->click();
            QCOMPARE(rig.text("txtDataSets"), QString::number(sets));
        }
        rig.h.sim.clearLog();
        rig.h.dialogs.clear();
        rig.h.dialogs.answer(Dialogs::Button(answer));
        // Clicked through find() so that rig.click's automatic Yes does not override the answer
        // scripted for this row.
        rig.find<QPushButton>(qPrintable(button))->click();
        // value(0) is the first dialog's text, or an empty string if no dialog appeared.
        QCOMPARE(rig.h.dialogs.texts().value(0), question);
        QCOMPARE(rig.commands(), commands);
        // Both after No and after a successful Yes the erase status stays "OK".
        QCOMPARE(rig.text("lblOK3"), QString("OK"));
        QCOMPARE(rig.h.dialogs.unscripted(), 0);
    }

    // Another exchange holds the link (a download, a key): nothing is sent.
    void linkBusy()
    {
        SetupRig rig;
        // The exchange holds the session's gate for the rest of the test, and ok() confirms it got
        // the gate. The erase, whose question rig.click answers Yes, then finds the link busy and
        // fails without sending anything.
        UserExchange other(rig.h.main->session().gate());
        QVERIFY(other.ok());
        rig.click("Button3");
        QCOMPARE(rig.text("lblOK3"), QString("Fail"));
        QCOMPARE(rig.color("lblOK3"), kRed);
        QVERIFY(rig.commands().isEmpty());
    }

    // An invalid interval does not stop Setup All: the erase, the defaults and the read
    // follow 500 ms apart, and the read and the next download show their effects.
    void setupAll()
    {
        SetupRig rig;
        SimulatedMeter &sim = rig.h.sim;
        // 00:00 is the interval that reports refuse with "Invalid Input".
        rig.set("edtInt1", "00");
        rig.set("edtInt2", "00");
        QList<std::pair<char, qint64>> sent;
        // Records the letter and virtual time of each non-poll command, then returns 0, so no call
        // fails.
        sim.setFaultHook([&](Call call, const std::uint8_t *bytes, int) {
            if (call == Call::WriteCommand && bytes && bytes[1] != 'A' && bytes[1] != 'K')
                sent << std::pair{char(bytes[1]), rig.h.clock.tickMs()};
            return 0;
        });
        rig.h.clock.setNow(QDateTime(QDate(2009, 7, 15), QTime(13, 5, 59)));
        rig.click("Button6");
        QCOMPARE(rig.h.dialogs.messages(), QStringList{"Invalid Input"});
        QString order;
        for (const auto &[command, at] : sent)
            order += command;
        // The clock ('t'), the erase ('e'), the defaults ('s') and the information read ('X'). No
        // interval command appears, because the refused interval sends none.
        QCOMPARE(order, QString("tesX"));
        // The clock's read ends 202 ms after its command; then 500 ms, the refused interval,
        // 500 ms, and the erase's own 500.
        QCOMPARE(sent[1].second - sent[0].second, 202 + 501 + 501 + 501);
        for (const char *label : {"lblOK1", "lblOK2", "lblOK3", "lblOK4", "lblOK5"})
            QCOMPARE(rig.text(label), QString("OK"));
        const std::pair<const char *, const char *> fields[] = {
            {"txtVer", "1.05"},         {"txtMeterTime", "07/15/2009   13:05:59"},
            {"txtInt", "0:2"},          {"txtDataSets", "0"},
            {"txtMemoryAvailable", "16000"}, {"txtSN", "QX7360001"},
            {"txtAlarm", "OFF"},        {"txtHi", "212"},
            {"txtLo", "-4"},            {"txtThermoType", "K"},
            {"txtT1_T2", "OFF"},        {"txtT1offset", "0"},
            {"txtT4offset", "0"},       {"txtSleepTime", "30 minutes"},
        };
        // The meter's clock has run on by the time it is read.
        const QString meterTime = rig.text("txtMeterTime");
        // Only the minute and the first digit of the seconds are fixed, because the meter's clock
        // has run on through the pauses since 13:05:59.
        QVERIFY2(meterTime.startsWith("07/15/2009   13:06:0"), qPrintable(meterTime));
        for (const auto &[name, text] : fields)
            if (QString(name) != "txtMeterTime")
                QCOMPARE(rig.text(name), QString(text));

        // With the spy removed and time moved on a second, the download finds no data, which shows
        // that Setup All's erase really emptied the memory.
        sim.setFaultHook({});
        rig.h.advance(1000);
        rig.h.dialogs.clear();
        rig.h.action("LoadData1")->trigger();
        QCOMPARE(rig.h.dialogs.messages(), QStringList{QString::fromUtf8("Pas de données enregistrées dans l'appareil !")});
    }

    void calibration()
    {
        SetupRig rig;
        SimulatedMeter::Calibration cal;
        // Negative, zero and fractional values are included; 123.455078125f is expected as
        // "123.45507810", so the exact digits kept in the text are pinned.
        cal.gain = {1.0f, -1.0f, 0.0f, 123.455078125f};
        cal.extOffset = {0.125f, -0.5f, 2.0f, 0.0f};
        cal.cjcOffset = {-0.25f, 0.0f, 10.0f, 1.00210571f};
        rig.h.sim.setCalibration(cal);
        rig.click("Button7");
        QCOMPARE(rig.text("lblOK6"), QString("OK"));
        const QStringList expected = {"1.00000000",  "-1.00000000", "0.00000000",  "123.45507810",
                                      "0.12500000",  "-0.50000000", "2.00000000",  "0.00000000",
                                      "-0.25000000", "0.00000000",  "10.00000000", "1.00210571"};
        QStringList shown;
        // Kind is the outer loop and channel the inner one, which matches the order of the
        // expected list: all gains, then all EXT offsets, then all CJC offsets.
        for (const char *kind : {"Gain", "_EXT_offset", "_CJC_offset"})
            for (const char *ch : {"T1", "T2", "T3", "T4"})
                shown << rig.text(qPrintable(QString("edt%1%2").arg(ch, kind)));
        QCOMPARE(shown, expected);
    }

    // A write whose first reply does not repeat the command: two pauses, the quit command
    // with the failed command's bytes, a pause, and a second attempt that succeeds. A
    // read after a lost reply: the quit command, then the byte.
    void eepromRetries()
    {
        SetupRig rig;
        rig.quiet();
        SimulatedMeter &sim = rig.h.sim;
        // Captured by reference, so later assignments change what the hook does. Each W or r reply
        // consumes one unit through the post-decrement; at zero or below replies are left alone,
        // and the counter keeps going negative.
        int spoiled = 1;
        sim.setReplyHook([&](char command, Bytes &reply) {
            // Byte 1 of a reply echoes the command letter; putting 'X' there is what makes the
            // echo wrong.
            if ((command == 'W' || command == 'r') && spoiled-- > 0)
                reply[1] = 'X';
        });
        rig.set("txtWAddress", "1000");
        rig.set("txtWData", "300");
        rig.set("edtPassword", "9264");
        const qint64 t0 = rig.h.clock.tickMs();
        rig.click("Button8");
        QStringList trace;
        for (const auto &e : sim.log())
            trace << QString("+%1 %2").arg(e.atMs - t0).arg(callText(e));
        // The first attempt's read comes at +501. Two pauses later, at +1103, comes a complete
        // followed by the quit command 0x51 with the same address and data bytes. Three hundred
        // and one ms after that the device is closed, reopened, and the second attempt succeeds.
        const QStringList expected = {
            "+501 open",     "+501 timeouts", "+501 command 02 57 00 03 E8 2C 03", "+501 complete", "+501 read 32",
            "+1103 complete", "+1103 command 02 51 00 03 E8 2C 03",               "+1404 close",   "+1404 open",
            "+1404 timeouts", "+1404 command 02 57 00 03 E8 2C 03", "+1404 complete", "+1404 read 32", "+1404 close",
        };
        QCOMPARE(trace, expected);
        QCOMPARE(rig.text("lblWriteOK"), QString("OK"));
        // The cell holds 0x2C, the low byte of 300.
        QCOMPARE(int(sim.eepromCell(1000)), 0x2C);

        sim.clearLog();
        // Only the first read reply is spoiled. The sequence is read, quit, read, and the value
        // shown is 0x2C = 44.
        spoiled = 1;
        rig.set("txtRAddress", "1000");
        rig.click("Button9");
        QCOMPARE(rig.commands(), (QStringList{"02 72 00 03 E8 2C 03", "02 51 00 03 E8 2C 03", "02 72 00 03 E8 2C 03"}));
        QCOMPARE(rig.text("txtRData"), QString("44"));
        QCOMPARE(rig.text("lblReadOK"), QString("OK"));

        // A cell never written reads 255; a meter that keeps the echo wrong fails after
        // five attempts, each followed by the quit command.
        rig.set("txtRAddress", "70000");
        rig.click("Button9");
        QCOMPARE(rig.text("txtRData"), QString("255"));
        // Clearing here means the counts below cover only the write that follows.
        sim.clearLog();
        // A hundred spoiled replies are more than five attempts use, so every attempt fails. Each
        // is followed by the quit command, and no handle stays open.
        spoiled = 100;
        rig.click("Button8");
        QCOMPARE(rig.text("lblWriteOK"), QString("Fail"));
        QCOMPARE(rig.commands().count("02 51 00 03 E8 2C 03"), 5);
        QCOMPARE(rig.commands().count("02 57 00 03 E8 2C 03"), 5);
        QCOMPARE(sim.openHandles(), 0);
    }
};

QTEST_MAIN(TestSetupWindow)
#include "test_setupwindow.moc"
