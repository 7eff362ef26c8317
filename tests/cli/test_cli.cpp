// SPDX-License-Identifier: GPL-3.0-or-later
// qx736-cli as scripts use it: each command against the simulated meter in a child
// process, its output, its exit status and the files it leaves.
#include "device/MeterDevice.h"
#include "chart/ChartFile.h"
#include "chart/ChartModel.h"
#include "meter/DeviceAccess.h"
#include "core/Clock.h"
#include "sim/SimulatedMeter.h"
#include "support/HexFixture.h"
#include "support/WorkbookReader.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/file.h>

using namespace qx;

namespace {

// Outcome of one run of the tool. When the run is cut off at its time bound, exitCode stays −1,
// crashed is true and both outputs are empty.
struct Run {
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

// The simulated meter in virtual time: what it measures and when is the same every run.
QProcessEnvironment simulatedEnvironment()
{
    // Starts from the caller's environment so PATH and the rest stay as they are, then fixes what
    // would make output vary.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QX_SIM_VIRTUAL_TIME", "1");
    // The machine formats must not depend on the user's locale. Tests that need one set LC_ALL
    // again afterwards.
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("TZ", "UTC"); // the machine formats' times carry the zone's offset
    // An inherited fault script is dropped, so only the faults a test inserts itself can reach the
    // simulated meter.
    env.remove("QX_SIM_FAULTS");
    return env;
}

// Runs the built tool, whose path comes from QX736_CLI, with the given arguments, environment and
// working folder. It waits at most boundMs, 120 s by default.
Run cli(const QStringList &arguments, const QProcessEnvironment &env = simulatedEnvironment(),
        const QString &folder = QString(), int boundMs = 120000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(QStringLiteral(QX736_CLI), arguments);
    Run r;
    // waitForFinished also returns false when the tool never started. Both a timeout and a failed
    // start end here, marked as crashed.
    if (!p.waitForFinished(boundMs)) {
        // The tool is killed and waited for, so no child process outlives the test.
        p.kill();
        p.waitForFinished();
        r.crashed = true;
        return r;
    }
    // An exit by signal counts as crashed. The exit code is still read, but it means little in
    // that case.
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// A missing file and an empty file both give an empty array. Comparisons cannot tell them apart.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Splits on '\n' only, so lines with CR LF endings keep their '\r'. The locale rows rely on that.
// Fewer than n lines are returned when the text is shorter.
QList<QByteArray> firstLines(const QByteArray &text, int n)
{
    QList<QByteArray> lines = text.split('\n');
    return lines.mid(0, n);
}

// A collection file of one of the hand-written memory images, in `folder`.
bool collectionOf(const char *image, const QString &path)
{
    QByteArray bytes;
    QString error;
    // The hex fixture becomes raw bytes, written as they are. This gives false for an unreadable
    // fixture, a file that cannot be opened, or a short write.
    if (!test::readHexFile(test::fixturePath(image), bytes, error))
        return false;
    QFile ch4(path);
    return ch4.open(QIODevice::WriteOnly) && ch4.write(bytes) == bytes.size();
}

// Sheet names in workbook order, so the order itself is part of each comparison.
QStringList sheetNames(const test::ReadWorkbook &book)
{
    QStringList names;
    for (const test::ReadSheet &s : book.sheets)
        names << s.name;
    return names;
}

} // namespace

// Each test runs the tool as a separate process, mostly through cli(). Nothing the tool does can
// change the state of this process, apart from file locks and the files left in a test's folder.
class TestCli : public QObject {
    Q_OBJECT

private slots:
    void exitCodes_data();
    void exitCodes();
    void identify();
    void downloadListExport();
    void collectionFixtures_data();
    void collectionFixtures();
    void downloadRepairedByResumption();
    void downloadLinkFaults_data();
    void downloadLinkFaults();
    void liveSamples();
    void liveAlarms();
    void liveExitsOnAlarm();
    void liveStopsCleanlyOnSignal_data();
    void liveStopsCleanlyOnSignal();
    void exportGraphFile_data();
    void exportGraphFile();
    void setupCommands();
    void pandasReadsStandardOutput();
    void jsonAnswers();
    void workbooks();
    void workbookTargets_data();
    void workbookTargets();
    void meterBusy();
    void programWaitsForTheLock();
    void scanAndVersion();
    void failedWritesEndWithOne_data();
    void failedWritesEndWithOne();
};

// Rows give the arguments, a fault script for QX_SIM_FAULTS (empty for none), the exit status, and
// a piece of the error text. Per the help text, 2 is bad usage and 1 is a failing meter or file.
void TestCli::exitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("faults");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrHas");

    QTest::newRow("no command") << QStringList{} << "" << 2 << "qx736-cli: no command given";
    QTest::newRow("unknown command") << QStringList{"fetch"} << "" << 2 << "unknown command \"fetch\"";
    QTest::newRow("unknown option") << QStringList{"identify", "--fast"} << "" << 2 << "Unknown option 'fast'";
    QTest::newRow("interval 0") << QStringList{"--simulate", "live", "--interval", "0"} << "" << 2
                                << "--interval takes whole seconds from 1 to 86400";
    QTest::newRow("device without value") << QStringList{"identify", "--device"} << "" << 2
                                          << "Missing value after '--device'";
    QTest::newRow("download without -o") << QStringList{"--simulate", "download"} << "" << 2
                                         << "download needs -o FILE.ch4";
    QTest::newRow("list without file") << QStringList{"list"} << "" << 2 << "list needs a file";
    QTest::newRow("export of a text file") << QStringList{"export", "a.txt"} << "" << 2
                                           << "a.txt is neither a collection (.ch4) nor a graph file (.ghf)";
    QTest::newRow("export without set") << QStringList{"export", "mem.ch4"} << "" << 2 << "a collection needs --set N";
    QTest::newRow("bad format") << QStringList{"export", "g.ghf", "--format", "xls"} << "" << 2
                                << "--format is csv, tsv, jsonl or xlsx, not \"xls\"";
    QTest::newRow("workbook to the terminal") << QStringList{"export", "g.ghf", "--format", "xlsx"} << "" << 2
                                              << "--format xlsx needs -o FILE (- for standard output)";
    QTest::newRow("--locale in JSON") << QStringList{"export", "g.ghf", "--format", "jsonl", "--locale"} << "" << 2
                                      << "--locale is for csv or tsv";
    QTest::newRow("two outputs on one stream")
        << QStringList{"--simulate", "download", "-o", "-", "--xlsx", "-"} << "" << 2
        << "only one of -o and --xlsx can be standard output";
    QTest::newRow("--json where it has no meaning") << QStringList{"--simulate", "set-clock", "--json"} << "" << 2
                                                    << "Unknown option 'json'";
    QTest::newRow("erase without --yes") << QStringList{"--simulate", "erase"} << "" << 2
                                         << "erase deletes every recording in the meter; add --yes";
    QTest::newRow("interval 61 s") << QStringList{"--simulate", "set-interval", "00:61"} << "" << 2
                                   << "the interval is MM:SS";
    QTest::newRow("interval 0:0") << QStringList{"--simulate", "set-interval", "0:0"} << "" << 2
                                  << "the interval is MM:SS";
    QTest::newRow("missing collection") << QStringList{"list", "missing.ch4"} << "" << 1
                                        << "missing.ch4: cannot open it";
    // "read:1-" makes the reads fail from the first one on, so the identity is never answered.
    QTest::newRow("no meter answers") << QStringList{"--simulate", "identify"} << "read:1-" << 1
                                      << "qx736-cli: identify: no QX736 meter answers";
    QTest::newRow("information fails") << QStringList{"--simulate", "info"} << "read:2-" << 1
                                       << "qx736-cli: info: the meter did not carry out the command (code 204)";
    QTest::newRow("bad fault script") << QStringList{"--simulate", "identify"} << "read:x" << 1
                                      << "QX_SIM_FAULTS: unreadable fault \"read:x\"";
    QTest::newRow("unreadable alarm") << QStringList{"--simulate", "live", "--alarm", "T5>1"} << "" << 2
                                      << "cannot read the alarm \"T5>1\"";
    QTest::newRow("exit on alarm without one") << QStringList{"--simulate", "live", "--exit-on-alarm"} << "" << 2
                                               << "--on-alarm and --exit-on-alarm need an --alarm";
    QTest::newRow("empty alarm command") << QStringList{"--simulate", "live", "--alarm", "T1>1", "--on-alarm", " "} << ""
                                         << 2 << "--on-alarm needs a command";
    // Only the start of the message is fixed. The system's reason for the missing file follows it.
    QTest::newRow("missing profile") << QStringList{"--simulate-profile", "missing.txt", "live"} << "" << 1
                                     << "qx736-cli: live: missing.txt: ";
    QTest::newRow("profile without a file") << QStringList{"live", "--simulate-profile="} << "" << 2
                                            << "--simulate-profile needs a file";
    // A stall needs its length after "+", as in "stall:63+5000". Without it, the whole script is
    // refused before any exchange.
    QTest::newRow("stall without its length") << QStringList{"--simulate", "identify"} << "read:9,stall:5" << 1
                                              << "QX_SIM_FAULTS: unreadable fault \"stall:5\"";
}

// Each row runs in an empty temporary folder. That folder must still be empty afterwards, so a
// refused or failing command leaves no file, whole or partial, and writes nothing to standard
// output.
void TestCli::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, faults);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrHas);
    QTemporaryDir folder;
    QProcessEnvironment env = simulatedEnvironment();
    if (!faults.isEmpty())
        env.insert("QX_SIM_FAULTS", faults);
    const Run r = cli(arguments, env, folder.path());
    QVERIFY(!r.crashed);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(stderrHas.toUtf8()), r.err.constData());
    QVERIFY(r.out.isEmpty());
    QVERIFY(QDir(folder.path()).isEmpty());
}

void TestCli::identify()
{
    // The simulated meter always identifies as model 736, firmware 1.05, serial QX7360001. The
    // same values recur in info, scan and the JSON answers.
    const Run r = cli({"--simulate", "identify"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("model: 736\nfirmware: 1.05\nserial: QX7360001\n"));

    // Help for the command, and the overview.
    const Run help = cli({"identify", "--help"});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.startsWith("Usage: qx736-cli [--simulate] [--trace] identify [--json]\n"));
    QCOMPARE(help.out, QByteArray("Usage: qx736-cli [--simulate] [--trace] identify [--json]\n"
                                  "Prints the meter's model, firmware version and serial number.\n"
                                  "Exit 1 when no meter answers.\n"
                                  "  --json         one JSON object: model, firmware, serial\n"));
    // The overview with no command is checked in full, so any change to the help text shows up
    // here.
    const Run overview = cli({"--help"});
    QCOMPARE(overview.exitCode, 0);
    QVERIFY(overview.out.contains("  download -o FILE.ch4 "));
    QCOMPARE(overview.out,
             QByteArray("Usage: qx736-cli [--simulate] [--trace] COMMAND [options]\n"
                        "The QX736 thermometer from a shell.\n"
                        "\n"
                        "Commands:\n"
                        "  identify                 model, firmware version and serial number\n"
                        "  live                     the four readings, one line per sample\n"
                        "  download -o FILE.ch4     the logger memory into a collection file (--csv FOLDER,\n"
                        "                           --xlsx FILE)\n"
                        "  list FILE.ch4            the data sets of a collection file\n"
                        "  export FILE.ch4 --set N  a data set as text or a workbook; export FILE.ghf: a graph file\n"
                        "  info                     the meter's information\n"
                        "  set-clock                the meter's clock to this computer's time\n"
                        "  set-interval MM:SS       the logger's recording interval\n"
                        "  erase --yes              erase the logger memory\n"
                        "  scan                     every meter attached: node, serial, firmware, access\n"
                        "  record -o FOLDER         log unattended into daily CSV files until stopped\n"
                        "\n"
                        "  --simulate   the built-in simulated meter instead of the one on USB\n"
                        "  --trace      print every exchange with the meter in hex on standard error\n"
                        "  --device D   the meter with serial number D, or at device node D (/dev/hidraw3);\n"
                        "               without it, the first meter found\n"
                        "  --simulate-profile FILE\n"
                        "               the simulated meter follows the temperature profile in FILE\n"
                        "               (lines \"SECONDS T1 T2 T3 T4\", readings in °C, ---- or OL; implies --simulate)\n"
                        "  --help       this text; COMMAND --help: the command's own\n"
                        "  --version    the version and licence\n"
                        "  --json       identify, list, info and scan answer in JSON\n"
                        "\n"
                        "Exit status: 0 done, 1 the meter or a file failed, 2 bad usage, 3 live --exit-on-alarm\n"
                        "saw an alarm.\n"));
}

// The download writes the collection and one CSV per data set into out/. Standard output gives the
// name and count of each file written.
void TestCli::downloadListExport()
{
    QTemporaryDir folder;
    const Run d = cli({"--simulate", "download", "-o", "mem.ch4", "--csv", "out"}, simulatedEnvironment(), folder.path());
    QCOMPARE(d.exitCode, 0);
    QCOMPARE(d.out, QByteArray("mem.ch4: 3 data sets\n"
                               "out/set1.csv: 300 records\n"
                               "out/set2.csv: 480 records\n"
                               "out/set3.csv: 240 records\n"));
    // Standard error here is a pipe, not a terminal, so no progress bar appears.
    QVERIFY(d.err.isEmpty()); // no progress bar when standard error is no terminal

    // The collection holds the meter's memory as it is, as far as the program keeps it.
    SystemClock clock;
    // A SimulatedMeter built in this process gives the memory image to compare against. The
    // collection is its first 11040 bytes.
    SimulatedMeter sim(clock);
    const QByteArray ch4 = readFile(folder.filePath("mem.ch4"));
    QCOMPARE(ch4.size(), 11040);
    QCOMPARE(ch4, QByteArray(reinterpret_cast<const char *>(sim.memoryImage().data()), ch4.size()));

    const Run list = cli({"list", "mem.ch4"}, simulatedEnvironment(), folder.path());
    QCOMPARE(list.exitCode, 0);
    QCOMPARE(list.out, QByteArray("set  start                interval  count  unit  type\n"
                                  "1    2026-03-12T18:42:10  00:02     300    C     K\n"
                                  "2    2026-03-13T22:00:00  01:00     480    C     T\n"
                                  "3    2026-03-14T07:15:00  00:30     240    F     J\n"));

    // The CSVs: header, ISO times with their offset, '.' decimals, always one; T4 of the
    // cold room has no probe: no value, and its status says so.
    const QByteArray set1 = readFile(folder.filePath("out/set1.csv"));
    // 301 newlines are the header plus the 300 records that standard output reported for set 1.
    QCOMPARE(set1.count('\n'), 301);
    const QByteArray header = "time,T1,T2,T3,T4,T1_status,T2_status,T3_status,T4_status";
    QCOMPARE(firstLines(set1, 3), (QList<QByteArray>{header, "2026-03-12T18:42:10+00:00,21.3,21.1,6.2,21.4,,,,",
                                                    "2026-03-12T18:42:12+00:00,23.2,21.9,6.2,21.4,,,,"}));
    const QByteArray set2 = readFile(folder.filePath("out/set2.csv"));
    QCOMPARE(firstLines(set2, 3), (QList<QByteArray>{header, "2026-03-13T22:00:00+00:00,3.1,-19.1,5.7,,,,,----",
                                                    "2026-03-13T22:01:00+00:00,3.9,-19.0,6.0,,,,,----"}));
    // Recorded in °F: one decimal of the converted value.
    const QByteArray set3 = readFile(folder.filePath("out/set3.csv"));
    QCOMPARE(firstLines(set3, 2), (QList<QByteArray>{header, "2026-03-14T07:15:00+00:00,108.0,3.4,11.0,48.9,,,,"}));
    // And whole: the simulated meter's demo recordings as the tool wrote them when they were
    // checked (see tests/fixtures/README.md).
    const auto sameAsFixture = [](const QByteArray &written, const char *fixture) {
        // firstLineDifference is empty when the texts match. Otherwise it describes the first line
        // that differs, and the fixture's name is put in front so the message says which file.
        const QString difference = test::firstLineDifference(written, readFile(test::fixturePath(fixture)));
        return difference.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(fixture, difference);
    };
    QCOMPARE(sameAsFixture(set1, "simulated-meter-set1.csv"), QString());
    QCOMPARE(sameAsFixture(set2, "simulated-meter-set2.csv"), QString());
    QCOMPARE(sameAsFixture(set3, "simulated-meter-set3.csv"), QString());

    // export writes the same lines as the download's CSV; tsv with tabs.
    const Run csv = cli({"export", "mem.ch4", "--set", "2"}, simulatedEnvironment(), folder.path());
    QCOMPARE(csv.exitCode, 0);
    QCOMPARE(csv.out, set2);
    // "--set=1" is the same as "--set 1".
    const Run tsv = cli({"export", "mem.ch4", "--set=1", "--format", "tsv", "-o", "set1.tsv"}, simulatedEnvironment(),
                        folder.path());
    QCOMPARE(tsv.exitCode, 0);
    // The TSV equals the CSV with every comma made a tab. That holds because no machine-format
    // field contains a comma.
    QCOMPARE(readFile(folder.filePath("set1.tsv")), QByteArray(set1).replace(',', '\t'));
    // Asking for set 4 of a 3-set collection is bad usage, exit 2, not a file failure.
    const Run noSet = cli({"export", "mem.ch4", "--set", "4"}, simulatedEnvironment(), folder.path());
    QCOMPARE(noSet.exitCode, 2);
    QVERIFY(noSet.err.contains("mem.ch4 holds 3 data sets, there is no set 4"));

    // The program's own comma lines in a French locale, with its line ends.
    QProcessEnvironment french = simulatedEnvironment();
    // In the program's own format, French decimal commas force each value into quotes. The
    // probe-less T4 shows "OL", where the machine format had "----".
    french.insert("LC_ALL", "fr_FR.UTF-8");
    const Run local = cli({"export", "mem.ch4", "--set", "2", "--locale"}, french, folder.path());
    QCOMPARE(local.exitCode, 0);
    QCOMPARE(firstLines(local.out, 2), (QList<QByteArray>{"13/03/2026,22:00:00,\"3,1\",\"-19,1\",\"5,7\",OL\r", "13/03/2026,22:01:00,\"3,9\",\"-19,0\",\"6,0\",OL\r"}));
    QCOMPARE(sameAsFixture(local.out, "simulated-meter-set2-locale-fr.csv"), QString());
}

// list and export over collections made from the hand-written memory images: the whole
// standard output of each, as a script reads it.
void TestCli::collectionFixtures_data()
{
    // Rows give the memory image, the arguments with the command first, the LC_ALL locale, and the
    // whole expected standard output.
    QTest::addColumn<QString>("image");
    QTest::addColumn<QStringList>("arguments"); // after the command and the file
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("expected");

    const QString plain = "C.UTF-8";
    QTest::newRow("list, two sets") << "memory-two-sets.hex" << QStringList{"list"} << plain
                                    << QByteArray("set  start                interval  count  unit  type\n"
                                                  "1    2009-07-15T23:59:10  00:30     3      C     K\n"
                                                  "2    2010-01-02T03:04:05  01:30     2      F     J\n");
    // Set 2 starts on 29 February 2024 at 23:59:58. One 2-second interval later it is
    // 2024-03-01T00:00:00, into March of a leap year. Set 1 has no records, which gives the
    // header-only export row below.
    QTest::newRow("list, cut set") << "memory-cut-set.hex" << QStringList{"list"} << plain
                                   << QByteArray("set  start                interval  count  unit  type\n"
                                                 "1    2026-02-28T12:00:00  100:00    0      C     T\n"
                                                 "2    2024-02-29T23:59:58  00:02     2      C     E\n");
    QTest::newRow("list, long image") << "memory-short-copy.hex" << QStringList{"list"} << plain
                                      << QByteArray("set  start                interval  count  unit  type\n"
                                                    "1    2026-03-14T09:30:00  00:02     1      C     K\n");
    // Over range (the 7F FF mark) and no reading (80 00, below -328 °C): no value, and the
    // status says which; 2500 and -328 are readings.
    QTest::newRow("export °C set over midnight")
        << "memory-two-sets.hex" << QStringList{"export", "--set", "1"} << plain
        << QByteArray("time,T1,T2,T3,T4,T1_status,T2_status,T3_status,T4_status\n"
                      "2009-07-15T23:59:10+00:00,23.5,-10.0,,,,,OL,----\n"
                      "2009-07-15T23:59:40+00:00,2500.0,-328.0,,,,,OL,----\n"
                      "2009-07-16T00:00:10+00:00,0.0,-0.1,0.1,1000.0,,,,\n");
    // °F converted to °C, one decimal; the over-range mark is 1802.6 °C once converted.
    QTest::newRow("export °F set, tsv") << "memory-two-sets.hex" << QStringList{"export", "--set", "2", "--format", "tsv"}
                                        << plain
                                        << QByteArray("time\tT1\tT2\tT3\tT4\tT1_status\tT2_status\tT3_status\tT4_status\n"
                                                      "2010-01-02T03:04:05+00:00\t37.8\t0.0\t-17.8\t-28.9\t\t\t\t\n"
                                                      "2010-01-02T03:05:35+00:00\t243.6\t1802.6\t\t398.9\t\t\t----\t\n");
    // JSON Lines: one object per record, keys in the machine order, null where a value or status
    // is absent.
    QTest::newRow("export °C set, jsonl")
        << "memory-two-sets.hex" << QStringList{"export", "--set", "1", "--format", "jsonl"} << plain
        << QByteArray("{\"time\":\"2009-07-15T23:59:10+00:00\",\"T1\":23.5,\"T2\":-10.0,\"T3\":null,\"T4\":null,"
                      "\"T1_status\":null,\"T2_status\":null,\"T3_status\":\"OL\",\"T4_status\":\"----\"}\n"
                      "{\"time\":\"2009-07-15T23:59:40+00:00\",\"T1\":2500.0,\"T2\":-328.0,\"T3\":null,\"T4\":null,"
                      "\"T1_status\":null,\"T2_status\":null,\"T3_status\":\"OL\",\"T4_status\":\"----\"}\n"
                      "{\"time\":\"2009-07-16T00:00:10+00:00\",\"T1\":0.0,\"T2\":-0.1,\"T3\":0.1,\"T4\":1000.0,"
                      "\"T1_status\":null,\"T2_status\":null,\"T3_status\":null,\"T4_status\":null}\n");
    // The over-range and no-reading cases export as an empty value with "OL" or "----" as status.
    QTest::newRow("export cut set") << "memory-cut-set.hex" << QStringList{"export", "--set", "2"} << plain
                                    << QByteArray("time,T1,T2,T3,T4,T1_status,T2_status,T3_status,T4_status\n"
                                                  "2024-02-29T23:59:58+00:00,30.0,20.0,-10.0,,,,,----\n"
                                                  "2024-03-01T00:00:00+00:00,30.1,20.1,-10.1,,,,,----\n");
    QTest::newRow("export set without records") << "memory-cut-set.hex" << QStringList{"export", "--set", "1"} << plain
                                                << QByteArray("time,T1,T2,T3,T4,T1_status,T2_status,T3_status,T4_status\n");
    // QJsonObject keeps keys sorted, so each object lists its keys alphabetically.
    // interval_seconds gives the MM:SS interval in seconds, for example "01:30" is 1 × 60 + 30 =
    // 90.
    QTest::newRow("list as JSON")
        << "memory-two-sets.hex" << QStringList{"list", "--json"} << plain
        << QByteArray("[\n"
                      "    {\n"
                      "        \"count\": 3,\n"
                      "        \"interval\": \"00:30\",\n"
                      "        \"interval_seconds\": 30,\n"
                      "        \"set\": 1,\n"
                      "        \"start\": \"2009-07-15T23:59:10+00:00\",\n"
                      "        \"type\": \"K\",\n"
                      "        \"unit\": \"C\"\n"
                      "    },\n"
                      "    {\n"
                      "        \"count\": 2,\n"
                      "        \"interval\": \"01:30\",\n"
                      "        \"interval_seconds\": 90,\n"
                      "        \"set\": 2,\n"
                      "        \"start\": \"2010-01-02T03:04:05+00:00\",\n"
                      "        \"type\": \"J\",\n"
                      "        \"unit\": \"F\"\n"
                      "    }\n"
                      "]\n");
    // The program's own lines: French numbers quoted in a comma file.
    QTest::newRow("export --locale, French")
        << "memory-two-sets.hex" << QStringList{"export", "--set", "1", "--locale"} << "fr_FR.UTF-8"
        << QByteArray("15/07/2009,23:59:10,\"23,5\",\"-10,0\",OL,OL\r\n"
                      "15/07/2009,23:59:40,\"2500,0\",\"-328,0\",OL,OL\r\n"
                      "16/07/2009,00:00:10,\"0,0\",\"-0,1\",\"0,1\",\"1000,0\"\r\n");
    // In en_US, the program's own lines use a short month/day/year date and a 12-hour time. The
    // decimals are points and need no quotes.
    QTest::newRow("export --locale, tsv") << "memory-two-sets.hex"
                                          << QStringList{"export", "--set", "2", "--locale", "--format", "tsv"}
                                          << "en_US.UTF-8"
                                          << QByteArray("1/2/10\t3:04:05 AM\t37.8\t0.0\t-17.8\t-28.9\r\n"
                                                        "1/2/10\t3:05:35 AM\t243.6\t1802.6\tOL\t398.9\r\n");
}

// The image is written as mem.ch4 in a fresh folder, then the tool runs there with the row's
// locale.
void TestCli::collectionFixtures()
{
    QFETCH(QString, image);
    QFETCH(QStringList, arguments);
    QFETCH(QString, locale);
    QFETCH(QByteArray, expected);
    QTemporaryDir folder;
    QByteArray bytes;
    QString error;
    QVERIFY2(test::readHexFile(test::fixturePath(image), bytes, error), qPrintable(error));
    QFile ch4(folder.filePath("mem.ch4"));
    QVERIFY(ch4.open(QIODevice::WriteOnly) && ch4.write(bytes) == bytes.size());
    ch4.close();

    QProcessEnvironment env = simulatedEnvironment();
    env.insert("LC_ALL", locale);
    // The file goes after the command and before its options, so {"export", "--set", "1"} becomes
    // export mem.ch4 --set 1.
    arguments.insert(1, "mem.ch4");
    const Run r = cli(arguments, env, folder.path());
    QCOMPARE(r.exitCode, 0);
    // A successful list or export writes nothing to standard error.
    QCOMPARE(r.err, QByteArray());
    const QString difference = test::firstLineDifference(r.out, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestCli::downloadRepairedByResumption()
{
    QTemporaryDir folder;
    // Reads 1 and 2 are the identity and the live status, 3 the opening block selection;
    // block 60's read fails and so does its repeat: the first pass hands over to resumption.
    QProcessEnvironment env = simulatedEnvironment();
    // Per the comment above, reads 63 and 64 are block 60's first read and its repeat. Both fail,
    // so the first pass gives up and the resumption has to fetch the block.
    env.insert("QX_SIM_FAULTS", "read:63-64");
    const Run r = cli({"--simulate", "--trace", "download", "-o", "mem.ch4"}, env, folder.path());
    QCOMPARE(r.exitCode, 0);
    // The resumption selected the missing block twice after the opening selection.
    const QList<QByteArray> trace = r.err.split('\n');
    // Three block selections in the trace: the opening one plus the two that the resumption made.
    QCOMPARE(std::count_if(trace.begin(), trace.end(),
                           [](const QByteArray &l) { return l.contains("writeCommand 7: 02 50 "); }),
             3);
    QVERIFY(r.err.contains("writeCommand 7: 02 50 00 3C")); // block 60
    SystemClock clock;
    SimulatedMeter sim(clock);
    const QByteArray ch4 = readFile(folder.filePath("mem.ch4"));
    // Despite the failed block, the collection equals the meter's memory.
    QCOMPARE(ch4, QByteArray(reinterpret_cast<const char *>(sim.memoryImage().data()), 11040));
}

// The download against the link's faults, each from block 60 on (command report 63; the
// identity, the live status and the opening selection come first). The tool ends within
// the bound, repaired by the resumption (exit 0, the collection is the meter's memory) or
// failing for good (exit 1, its message on standard error, the earlier collection as it
// was, no CSV folder); and no working file is left behind, here or in the temporary folder.
void TestCli::downloadLinkFaults_data()
{
    // Rows give the fault script, the exit status, and the exact standard error (empty on
    // success). The five faults with no length ("unplug:63", "command:63-" and so on) give the
    // same resumption failure. The two with a length ("+5000", "+2000") are lived through.
    QTest::addColumn<QString>("faults");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // standard error

    const QString failed = "qx736-cli: download: the meter stopped answering: resuming, the block could not be "
                           "selected (code 1260)\n";
    QTest::newRow("device gone") << "unplug:63" << 1 << failed;
    QTest::newRow("write fails") << "command:63-" << 1 << failed;
    QTest::newRow("read times out") << "lose:63-" << 1 << failed;
    QTest::newRow("reply marks wrong") << "marks:63-" << 1 << failed;
    QTest::newRow("reply short") << "short:63-" << 1 << failed;
    QTest::newRow("meter stalls for 5 s") << "stall:63+5000" << 0 << "";
    QTest::newRow("unplug and replug") << "unplug:63+2000" << 0 << "";
}

void TestCli::downloadLinkFaults()
{
    QFETCH(QString, faults);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir folder;
    // TMPDIR points at a folder of the test's own, so any working file the tool leaves in the
    // temporary folder shows up at the end.
    QTemporaryDir temporary;
    QFile old(folder.filePath("mem.ch4"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an earlier collection");
    old.close();
    QProcessEnvironment env = simulatedEnvironment();
    env.insert("QX_SIM_FAULTS", faults);
    env.insert("TMPDIR", temporary.path());
    // The bound is 60 s here, so a download that never ends shows as crashed rather than holding
    // up the run.
    const Run r = cli({"--simulate", "--trace", "download", "-o", "mem.ch4", "--csv", "out"}, env, folder.path(), 60000);
    QVERIFY2(!r.crashed, "the download did not end");
    // The trace's lines ("[12 ms] readReply 36 -> -2") apart from what the tool says.
    QByteArray trace;
    QByteArray said;
    for (const QByteArray &line : r.err.split('\n'))
        (line.startsWith('[') ? trace : said) += line.isEmpty() ? line : line + '\n';
    // For rows that must succeed, a negative result in the trace proves the fault really happened.
    if (exitCode == 0)
        QVERIFY2(trace.contains("-> -"), "the fault did not come");

    SystemClock clock;
    SimulatedMeter sim(clock);
    const QByteArray memory(reinterpret_cast<const char *>(sim.memoryImage().data()), 11040);
    const QByteArray ch4 = readFile(folder.filePath("mem.ch4"));
    // The collection on disk is classed as the earlier one, the full memory, or anything else.
    const QString kept = ch4 == "an earlier collection" ? "earlier" : ch4 == memory ? "memory" : "other";
    const auto entries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    QStringList left;
    // Subfolders are walked too, so the CSVs show up as out/set1.csv and so on. Sorting keeps the
    // list's order stable.
    for (QDirIterator files(folder.path(), entries, QDirIterator::Subdirectories); files.hasNext();)
        left << QDir(folder.path()).relativeFilePath(files.next());
    left.sort();
    // Every outcome goes into one string compared once. A failing row then shows exit status,
    // messages, output, collection and leftovers together.
    const QString seen = QString("exit=%1 err=[%2] out=[%3] ch4=%4 files=[%5] temporary=[%6]")
                             .arg(QString::number(r.exitCode), QString::fromUtf8(said), QString::fromUtf8(r.out),
                                  kept, left.join(' '), QDir(temporary.path()).entryList(entries).join(' '));
    const QString expected =
        exitCode == 0 ? QString("exit=0 err=[] out=[mem.ch4: 3 data sets\nout/set1.csv: 300 records\n"
                                "out/set2.csv: 480 records\nout/set3.csv: 240 records\n] ch4=memory "
                                "files=[mem.ch4 out out/set1.csv out/set2.csv out/set3.csv] temporary=[]")
                      : QString("exit=%1 err=[%2] out=[] ch4=earlier files=[mem.ch4] temporary=[]")
                            .arg(QString::number(exitCode), message);
    // A block whose marks are wrong is stored as data today; that is being mended on its
    // own (it is to be read again as a failed read). Until then this cell writes a spoiled
    // collection.
    QCOMPARE(seen, expected);
}

void TestCli::liveSamples()
{
    QTemporaryDir folder;
    // With the offset from UTC, so lines stay in order across a change of summer time.
    QProcessEnvironment paris = simulatedEnvironment();
    // On 14 March, Paris is at +01:00. The UTC run below prints the same wall time with +00:00, so
    // the simulated clock keeps the same local time in either zone.
    paris.insert("TZ", "Europe/Paris");
    const Run r = cli({"--simulate", "live", "--samples", "3", "--interval", "2"}, paris);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("time,T1,T2,T3,T4,T1_status,T2_status,T3_status,T4_status\n"
                                 "2026-03-14T09:30:02+01:00,22.4,37.6,0.3,4.1,,,,\n"
                                 "2026-03-14T09:30:04+01:00,22.4,38.3,0.3,4.1,,,,\n"
                                 "2026-03-14T09:30:06+01:00,22.5,38.8,0.3,4.2,,,,\n"));
    // The first sample comes one interval after the simulated start of 09:30:00, at 09:30:02.
    QVERIFY(cli({"--simulate", "live", "--samples", "1", "--interval", "2"}).out.endsWith(
        "2026-03-14T09:30:02+00:00,22.4,37.6,0.3,4.1,,,,\n"));
    // With -o, the samples go to the file only: standard output stays empty and the file holds the
    // same bytes.
    const Run f = cli({"--simulate", "live", "--samples", "3", "--interval=2", "-o", "live.csv"}, paris,
                      folder.path());
    QCOMPARE(f.exitCode, 0);
    QVERIFY(f.out.isEmpty());
    QCOMPARE(readFile(folder.filePath("live.csv")), r.out);
    // "-" is standard output, not a file of that name.
    const Run dash = cli({"--simulate", "live", "--samples", "3", "--interval=2", "-o", "-"}, paris, folder.path());
    QCOMPARE(dash.exitCode, 0);
    QCOMPARE(dash.out, r.out);
    QVERIFY(!QFile::exists(folder.filePath("-")));
}

// An oven's profile: T1 up to 120 °C in a minute and down again. Each alarm and return to
// normal is a line on standard error; the samples go on as before.
void TestCli::liveAlarms()
{
    QTemporaryDir folder;
    QFile profile(folder.filePath("oven.txt"));
    QVERIFY(profile.open(QIODevice::WriteOnly));
    // T1 rises from 20 at 0 s to 120 at 60 s and falls back to 20 by 120 s. T2 stays at 20, so the
    // "T2<-5" alarm never fires.
    profile.write("# seconds T1 T2 T3 T4\n0 20 20 20 20\n60 120 20 20 20\n120 20 20 20 20\n");
    profile.close();
    const Run r = cli({"--simulate-profile", "oven.txt", "live", "--samples", "70", "--alarm", "T1>100", "--alarm",
                       "T2<-5"},
                      simulatedEnvironment(), folder.path());
    QCOMPARE(r.exitCode, 0);
    // 71 lines are the header plus the 70 samples asked for.
    QCOMPARE(r.out.count('\n'), 71);
    // One alarm when T1 passes 100 and one return to normal when it drops back. Alarms go to
    // standard error and never into the samples.
    QCOMPARE(r.err, QByteArray("2026-03-14T09:30:48 alarm T1 > 100 °C: 100.8 °C\n"
                               "2026-03-14T09:31:13 normal T1 > 100 °C: 98.3 °C\n"));
}

// --exit-on-alarm ends at the first alarm with exit status 3, after starting the command
// with the alarm's values in its environment.
void TestCli::liveExitsOnAlarm()
{
    QTemporaryDir folder;
    QFile profile(folder.filePath("oven.txt"));
    QVERIFY(profile.open(QIODevice::WriteOnly));
    profile.write("0 20 20 20 20\n60 120 20 20 20\n");
    profile.close();
    const QString env = folder.filePath("alarm-env.txt");
    // The command writes its environment to a ".part" file and then renames it. The test can then
    // never read a half-written file.
    const Run r = cli({"--simulate-profile", "oven.txt", "live", "--alarm", "T1>100", "--on-alarm",
                       QString("/bin/sh -c \"env > %1.part && mv %1.part %1\"").arg(env), "--exit-on-alarm"},
                      simulatedEnvironment(), folder.path());
    // With no --samples, the run continues until the alarm ends it with status 3. The samples
    // header is already on standard output by then.
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err, QByteArray("2026-03-14T09:30:48 alarm T1 > 100 °C: 100.8 °C\n"));
    QVERIFY(r.out.startsWith("time,T1,T2,T3,T4,T1_status,T2_status,T3_status,T4_status\n"));
    // The command may still be finishing after the tool has exited, so the test waits up to 10 s
    // for the file.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(env), 10000);
    const QByteArray seen = readFile(env);
    for (const char *line : {"QX736_EVENT=alarm\n", "QX736_CHANNEL=T1\n", "QX736_RULE=T1 > 100 °C\n",
                             "QX736_VALUE=100.8 °C\n", "QX736_TIME=2026-03-14T09:30:48\n"})
        QVERIFY2(seen.contains(line), line);
}

void TestCli::liveStopsCleanlyOnSignal_data()
{
    // Each signal must end the run with status 0 and a whole last line.
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP); // the terminal closed: no cut line, no exit 129
}

void TestCli::liveStopsCleanlyOnSignal()
{
    QFETCH(int, signal);
    QProcessEnvironment env = simulatedEnvironment();
    // Without virtual time, samples come once a second, so the signal lands while the run is under
    // way.
    env.remove("QX_SIM_VIRTUAL_TIME"); // real time: the signal comes in the middle of the run
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QX736_CLI), {"--simulate", "live", "--interval", "1"});
    QVERIFY(p.waitForStarted());
    QByteArray out;
    // The loop waits for at least three lines, the header and two samples, up to 20 s per read. It
    // stops early if the tool exits on its own.
    while (out.count('\n') < 3 && p.state() == QProcess::Running) {
        p.waitForReadyRead(20000);
        out += p.readAllStandardOutput();
    }
    QVERIFY2(out.count('\n') >= 3, out.constData());
    ::kill(pid_t(p.processId()), signal);
    // After the signal, the tool must exit normally with status 0, not be killed by it.
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    out += p.readAllStandardOutput();
    // Ending in '\n' shows that the last sample was not cut off by the signal.
    QVERIFY(out.endsWith('\n'));
    const QList<QByteArray> lines = out.trimmed().split('\n');
    QCOMPARE(lines.first(), QByteArray("time,T1,T2,T3,T4,T1_status,T2_status,T3_status,T4_status"));
    // A sample line has an ISO time with offset, four values that are either one-decimal numbers
    // or empty, and four statuses that are "OL", "----" or empty.
    static const QRegularExpression sample(
        R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d(,(-?\d+\.\d|)){4}(,(OL|----|)){4}$)");
    for (const QByteArray &line : lines.mid(1))
        QVERIFY2(sample.match(QString::fromUtf8(line)).hasMatch(), line.constData());
    QVERIFY(p.readAllStandardError().isEmpty());
}

void TestCli::exportGraphFile_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("expected");

    // The chart's null value and a value over range both read "OL", as in the program's
    // files: the chart keeps no difference between over range and no reading.
    QTest::newRow("csv") << QStringList{} << "C.UTF-8"
                         << QByteArray("time,T1,T2,T3,T4,T1_status,T2_status,T3_status,T4_status\n"
                                       "2026-03-14T09:30:00+00:00,21.5,-3.3,,,,,OL,OL\n"
                                       "2026-03-14T09:30:02+00:00,22.0,0.0,100.1,,,,,OL\n");
    QTest::newRow("tsv") << QStringList{"--format", "tsv"} << "C.UTF-8"
                         << QByteArray("time\tT1\tT2\tT3\tT4\tT1_status\tT2_status\tT3_status\tT4_status\n"
                                       "2026-03-14T09:30:00+00:00\t21.5\t-3.3\t\t\t\t\tOL\tOL\n"
                                       "2026-03-14T09:30:02+00:00\t22.0\t0.0\t100.1\t\t\t\t\tOL\n");
    // The program's ".csv" lines: its date, time and one-decimal values, "OL" for no value.
    QTest::newRow("locale csv") << QStringList{"--locale"} << "en_US.UTF-8"
                                << QByteArray("3/14/26,9:30:00 AM,21.5,-3.3,OL,OL\r\n"
                                              "3/14/26,9:30:02 AM,22.0,0.0,100.1,OL\r\n");
    QTest::newRow("locale tsv, French") << QStringList{"--locale", "--format", "tsv"} << "fr_FR.UTF-8"
                                        << QByteArray("14/03/2026\t09:30:00\t21,5\t-3,3\tOL\tOL\r\n"
                                                      "14/03/2026\t09:30:02\t22,0\t0,0\t100,1\tOL\r\n");
}

// The graph file is built in memory and stored the way the program stores it. Export must give the
// same text on standard output as in a file named by -o.
void TestCli::exportGraphFile()
{
    QFETCH(QStringList, options);
    QFETCH(QString, locale);
    QFETCH(QByteArray, expected);
    QTemporaryDir folder;
    // A graph file as the program stores it: four series, two points, then a point the
    // recording has not reached (X 0).
    ChartModel chart;
    // Three points per series; the third keeps X 0 and is left out of the export.
    chart.setSeriesCount(4);
    chart.setPointCount(3);
    const double day = 46095.0 + (9.5 / 24.0); // 14 March 2026 09:30
    // −3.25 comes out as "-3.3" with one decimal. kDefaultNullY and 3000 both become an empty
    // value with status "OL".
    const float rows[2][4] = {{21.5f, -3.25f, kDefaultNullY, 3000.0f}, {22.0f, 0.0f, 100.1f, kDefaultNullY}};
    for (int p = 0; p < 2; ++p) {
        for (int s = 0; s < 4; ++s) {
            // X counts days, so 2.0 / 86400 puts the second point 2 s after the first.
            chart.setX(s, p, day + p * 2.0 / 86400.0);
            chart.setY(s, p, rows[p][s]);
        }
    }
    QString error;
    QVERIFY2(storeChartFile(chart, folder.filePath("rec.ghf"), &error), qPrintable(error));

    QProcessEnvironment env = simulatedEnvironment();
    env.insert("LC_ALL", locale);
    const Run r = cli(QStringList{"export", "rec.ghf"} + options, env, folder.path());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, expected);
    const Run f = cli(QStringList{"export", "rec.ghf", "-o", "rec.txt"} + options, env, folder.path());
    QCOMPARE(f.exitCode, 0);
    QCOMPARE(readFile(folder.filePath("rec.txt")), expected);

    // A truncated graph file is refused, and no output file appears.
    QFile ghf(folder.filePath("rec.ghf"));
    // Cutting 9 bytes leaves a file shorter than the length it gives. Export must refuse it with
    // status 1 and create no output file.
    QVERIFY(ghf.resize(ghf.size() - 9));
    const Run bad = cli({"export", "rec.ghf", "-o", "bad.csv"}, env, folder.path());
    QCOMPARE(bad.exitCode, 1);
    // In English throughout, like every message of the tool.
    QCOMPARE(bad.err, QByteArray("qx736-cli: export: rec.ghf is not a graph file the program can read: it ends before "
                                 "the length it gives\n"));
    QVERIFY(!QFile::exists(folder.filePath("bad.csv")));
}

void TestCli::setupCommands()
{
    const Run info = cli({"--simulate", "info"});
    QCOMPARE(info.exitCode, 0);
    // The info text is checked line by line. jsonAnswers then matches each of its 16 lines to a
    // JSON key.
    QCOMPARE(info.out, QByteArray("FirmWare Version: 1.05\n"
                                  "Meter Time: 03/14/2026   09:30:00\n"
                                  "Recording Interval: 0:2\n"
                                  "Data Sets In Memory: 3\n"
                                  "Memory Available: 14972\n"
                                  "SN: QX7360001\n"
                                  "ALARM: OFF\n"
                                  "Hi: 212\n"
                                  "Lo: -4\n"
                                  "Thermo Type: K\n"
                                  "T1-T2: OFF\n"
                                  "T1 offset: 0\n"
                                  "T2 offset: 0\n"
                                  "T3 offset: 0\n"
                                  "T4 offset: 0\n"
                                  "time to off: 30 minutes\n"));
    // The clock is set from this computer's time, which is the simulated start, 09:30:00, under
    // virtual time.
    const Run clock = cli({"--simulate", "set-clock"});
    QCOMPARE(clock.exitCode, 0);
    QCOMPARE(clock.out, QByteArray("meter clock set to 2026-03-14T09:30:00\n"));
    const Run interval = cli({"--simulate", "set-interval", "01:30"});
    QCOMPARE(interval.exitCode, 0);
    QCOMPARE(interval.out, QByteArray("recording interval set to 01:30\n"));
    const Run erase = cli({"--simulate", "erase", "--yes"});
    QCOMPARE(erase.exitCode, 0);
    QCOMPARE(erase.out, QByteArray("logger memory erased\n"));
    // Setup commands are tried three times; all three fail here.
    QProcessEnvironment env = simulatedEnvironment();
    // With "read:2-", every read after the identity fails. All three tries of the erase fail and
    // the tool exits with status 1.
    env.insert("QX_SIM_FAULTS", "read:2-");
    const Run failed = cli({"--simulate", "erase", "--yes"}, env);
    QCOMPARE(failed.exitCode, 1);
    QCOMPARE(failed.err, QByteArray("qx736-cli: erase: the meter did not carry out the command (code 505)\n"));
}

void TestCli::meterBusy()
{
    // A file standing in for the meter's node, locked as the program polling it locks it.
    QTemporaryDir folder;
    // An ordinary file given as the device node. The tool locks the node before opening the meter.
    const QString node = folder.filePath("hidraw99");
    QFile file(node);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Non-blocking exclusive lock held by this process. The lock goes when the file is closed at
    // the end of the test.
    QCOMPARE(::flock(file.handle(), LOCK_EX | LOCK_NB), 0);
    const Run r = cli({"--device", node, "identify"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QString("qx736-cli: identify: meter busy (held by pid %1)\n")
                        .arg(QCoreApplication::applicationPid())
                        .toUtf8());
    // The node is still empty, so the tool sent nothing after finding the lock held.
    QCOMPARE(QFileInfo(node).size(), 0); // nothing was sent
    // The simulated meter is the process's own: no lock.
    QCOMPARE(cli({"--simulate", "identify"}).exitCode, 0);
}

void TestCli::programWaitsForTheLock()
{
    QTemporaryDir folder;
    const QString node = folder.filePath("hidraw99");
    QFile tool(node);
    QVERIFY(tool.open(QIODevice::ReadWrite));
    // This process takes the lock, standing in for the tool in the middle of a command.
    QCOMPARE(::flock(tool.handle(), LOCK_EX | LOCK_NB), 0); // the tool running a command

    // The program's meter is behind the same lock: while another program holds it, an
    // open fails and tells who holds it; the node is not written to.
    SystemClock clock;
    MeterChoice choice;
    choice.path = node.toStdString();
    // The program's meter device, aimed at the node through choice.path.
    MeterDevice program(clock, false, false, nullptr, choice);
    // While the lock is held, the open fails with 8 and names this process as the holder.
    QCOMPARE(program.device().openDevice(kMeterVendorId, kMeterProductId), 8);
    QCOMPARE(int(program.openProblem().kind), int(OpenProblem::Busy));
    QCOMPARE(program.openProblem().holderPid, QCoreApplication::applicationPid());
    const std::uint8_t identity[7] = {0x02, 0x41, 0x00, 0x00, 0x00, 0x01, 0x03};
    // A write on the unopened device returns non-zero and leaves the node unwritten.
    QVERIFY(program.device().writeCommand(7, identity) != 0);
    QCOMPARE(QFileInfo(node).size(), 0);

    // Once free, the open goes as far as the node: a plain file is no meter.
    tool.close();
    // Once the lock is released, the open gets past the lock but fails with 11, since a plain file
    // does not answer as a meter.
    QCOMPARE(program.device().openDevice(kMeterVendorId, kMeterProductId), 11);
    QCOMPARE(int(program.openProblem().kind), int(OpenProblem::Failed));
}

void TestCli::scanAndVersion()
{
    const Run scan = cli({"--simulate", "scan"});
    QCOMPARE(scan.exitCode, 0);
    // Scan output is tab-separated with a header. The simulated meter's node is named "simulated"
    // and its access is "free".
    QCOMPARE(scan.out, QByteArray("node\tserial\tfirmware\taccess\n"
                                  "simulated\tQX7360001\t1.05\tfree\n"));
    QVERIFY(scan.err.isEmpty());
    const Run json = cli({"--simulate", "scan", "--json"});
    QCOMPARE(json.exitCode, 0);
    // The JSON answer is parsed before comparing, so layout and whitespace do not matter, only the
    // array's content.
    QCOMPARE(QJsonDocument::fromJson(json.out).array(),
             QJsonArray({QJsonObject{{"node", "simulated"}, {"serial", "QX7360001"}, {"firmware", "1.05"}, {"access", "free"}}}));

    const Run version = cli({"--version"});
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(version.out, QByteArray("qx736-cli 3.3.0.0\n"
                                     "Copyright (C) 2026 the QX736 developers\n"
                                     "License GPL-3.0-or-later: GNU GPL version 3 or later "
                                     "<https://www.gnu.org/licenses/gpl-3.0.html>.\n"
                                     "This is free software: you are free to change and redistribute it.\n"
                                     "There is NO WARRANTY, to the extent permitted by law.\n"));

    // The meter chosen by a serial number no meter has: nothing answers, and says which.
    const Run none = cli({"--device", "QX7369999", "identify"});
    // A serial number no meter has gives status 1, and the message names the serial that was
    // sought.
    QCOMPARE(none.exitCode, 1);
    QCOMPARE(none.err, QByteArray("qx736-cli: identify: no QX736 meter with serial number QX7369999 answers\n"));
}

// A file the tool cannot write ends the command with 1 and the system's reason; the file
// that was there before stays as it was.
void TestCli::failedWritesEndWithOne_data()
{
    // Rows give the arguments, a QX_WRITE_FAULT script, the file that must survive, and the exact
    // standard error. A name after the count ties the fault to that file, as in test_safefile;
    // with no name it is not tied to one file.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("err");
    QTest::newRow("download -o, disk full at once")
        << QStringList{"--simulate", "download", "-o", "new.ch4"} << "nospace:1:new.ch4" << "new.ch4"
        << "qx736-cli: download: cannot write new.ch4: No space left on device\n";
    QTest::newRow("download -o, write cut short")
        << QStringList{"--simulate", "download", "-o", "new.ch4"} << "short:1:new.ch4" << "new.ch4"
        << "qx736-cli: download: cannot write new.ch4: No space left on device\n";
    QTest::newRow("download --csv, disk that cannot keep it")
        << QStringList{"--simulate", "download", "-o", "new.ch4", "--csv", "out"} << "sync:1:set2.csv"
        << "out/set2.csv" << "qx736-cli: download: cannot write out/set2.csv: Input/output error\n";
    // The refused rename hits the last step, after the content was written in full.
    QTest::newRow("export -o, rename refused")
        << QStringList{"export", "mem.ch4", "--set", "2", "-o", "set2.csv"} << "rename:1:set2.csv" << "set2.csv"
        << "qx736-cli: export: cannot write set2.csv: Permission denied\n";
    QTest::newRow("export -o, disk full at the first write")
        << QStringList{"export", "mem.ch4", "--set", "2", "-o", "set2.csv"} << "nospace:1" << "set2.csv"
        << "qx736-cli: export: cannot write set2.csv: No space left on device\n";
}

// The target file is given known earlier content. After the failed command it must hold that same
// content, with no working file beside it.
void TestCli::failedWritesEndWithOne()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, fault);
    QFETCH(QString, file);
    QFETCH(QString, err);
    QTemporaryDir folder;
    // A clean download first makes the mem.ch4 that the export rows read.
    QCOMPARE(cli({"--simulate", "download", "-o", "mem.ch4"}, simulatedEnvironment(), folder.path()).exitCode, 0);
    const QByteArray old = "what was there before\n";
    // Creates the target's folder, such as out/, so the earlier file can be put in place before
    // the run.
    QDir(folder.path()).mkpath(QFileInfo(folder.filePath(file)).path());
    QFile before(folder.filePath(file));
    QVERIFY(before.open(QIODevice::WriteOnly));
    before.write(old);
    before.close();
    QProcessEnvironment env = simulatedEnvironment();
    env.insert("QX_WRITE_FAULT", fault);
    const Run r = cli(arguments, env, folder.path());
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(QString::fromUtf8(r.err), err);
    QCOMPARE(readFile(folder.filePath(file)), old);
    QStringList beside = QDir(QFileInfo(folder.filePath(file)).path()).entryList(QDir::Files | QDir::Hidden);
    // Files the command could legitimately leave are removed from the list: mem.ch4, and set1.csv,
    // which the --csv row writes before set2.csv fails. Only the target itself may remain.
    beside.removeAll("mem.ch4");
    beside.removeAll("set1.csv");
    QCOMPARE(beside, QStringList{QFileInfo(file).fileName()});
}

// No GUI is needed, only a core application. The functions defined below still belong to TestCli,
// so the generated moc file can be included here.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"

// What a script does with the machine format: pandas reads times as date-times with their
// offset and the readings as numbers, also where a channel is over range.
void TestCli::pandasReadsStandardOutput()
{
    QTemporaryDir folder;
    QVERIFY(collectionOf("memory-two-sets.hex", folder.filePath("mem.ch4")));
    QProcess tool, python;
    QProcessEnvironment env = simulatedEnvironment();
    env.insert("TZ", "Europe/Paris");
    tool.setProcessEnvironment(env);
    tool.setWorkingDirectory(folder.path());
    // The tool's standard output is fed straight to python's standard input, the way a shell pipe
    // would.
    tool.setStandardOutputProcess(&python);
    // Without pandas, the script exits with a message. The exit-code check below then fails,
    // showing that message.
    python.start(QX_PYTHON, {"-c", "import sys\n"
                                   "try:\n"
                                   "    import pandas\n"
                                   "except ImportError:\n"
                                   "    sys.exit('python3-pandas is not installed (scripts/setup.sh installs it)')\n"
                                   "f = pandas.read_csv(sys.stdin, parse_dates=[0])\n"
                                   "print(';'.join('%s:%s' % (c, f[c].dtype) for c in f.columns[:5]))\n"
                                   "print(f['time'][0].isoformat(), f['T1'].mean(), f['T3'].isna().sum())\n"});
    // The set starts at 23:59:10 local time in summer. In Paris, pandas reads it as
    // 2009-07-15T23:59:10+02:00.
    tool.start(QStringLiteral(QX736_CLI), {"export", "mem.ch4", "--set", "1", "--format", "csv", "-o", "-"});
    QVERIFY(tool.waitForFinished(60000) && python.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    const QByteArray err = python.readAllStandardError();
    QVERIFY2(python.exitCode() == 0, err.constData());
    const QList<QByteArray> out = python.readAllStandardOutput().split('\n');
    // The time column must come out as a zone-aware datetime, and T1 to T4 as floats even where
    // values are missing.
    QVERIFY2(out.value(0).startsWith("time:datetime64[ns, ") &&
                 out.value(0).endsWith("];T1:float64;T2:float64;T3:float64;T4:float64"),
             out.value(0).constData());
    // (23.5 + 2500 + 0) / 3; T3 over range twice.
    QCOMPARE(out.value(1), QByteArray("2009-07-15T23:59:10+02:00 841.1666666666666 2"));
    QVERIFY(!QFile::exists(folder.filePath("-")));
}

// identify --json is a single object with the same three values as the text.
void TestCli::jsonAnswers()
{
    const Run identify = cli({"--simulate", "identify", "--json"});
    QCOMPARE(identify.exitCode, 0);
    QJsonParseError error;
    const QJsonObject id = QJsonDocument::fromJson(identify.out, &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QCOMPARE(id, (QJsonObject{{"model", "736"}, {"firmware", "1.05"}, {"serial", "QX7360001"}}));

    // The fields of the text, each under its key.
    const Run text = cli({"--simulate", "info"});
    const Run json = cli({"--simulate", "info", "--json"});
    QCOMPARE(json.exitCode, 0);
    const QJsonObject info = QJsonDocument::fromJson(json.out, &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    // The key order matches the text's line order, so line i goes with key i.
    const QStringList keys{"firmware", "meter_time", "interval", "data_sets", "memory_available", "serial", "alarm",
                           "high", "low", "thermocouple", "t1_minus_t2", "t1_offset", "t2_offset", "t3_offset",
                           "t4_offset", "power_off"};
    QCOMPARE(info.size(), keys.size());
    const QList<QByteArray> lines = text.out.split('\n');
    // Each value must be a JSON string, because toString() gives an empty string for a number. For
    // example, memory_available must be the string "14972" to match "Memory Available: 14972".
    for (int i = 0; i < keys.size(); ++i)
        QVERIFY2(lines[i].endsWith(": " + info.value(keys[i]).toString().toUtf8()), qPrintable(keys[i]));
    QCOMPARE(info.value("serial").toString(), QString("QX7360001"));
    QCOMPARE(info.value("meter_time").toString(), QString("03/14/2026   09:30:00"));
}

// The workbook from export and from download, read back by openpyxl.
void TestCli::workbooks()
{
    // readWorkbookBack labels each cell: "s:" for text, "n:" for a number, "d:" for a date-time,
    // and empty for a blank cell.
    QTemporaryDir folder;
    QVERIFY(collectionOf("memory-two-sets.hex", folder.filePath("mem.ch4")));
    const Run e = cli({"export", "mem.ch4", "--set", "1", "--format", "xlsx", "-o", "set1.xlsx"}, simulatedEnvironment(),
                      folder.path());
    QCOMPARE(e.exitCode, 0);
    QVERIFY(e.out.isEmpty());
    test::ReadWorkbook book = test::readWorkbookBack(folder.filePath("set1.xlsx"));
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(sheetNames(book), QStringList({"Set 1", "Information"}));
    // Blank values and statuses are blank cells. A row with no status ends after T4, so the last
    // row has five cells.
    QCOMPARE(book.sheets[0].rows,
             (QList<QStringList>{{"s:Date and time", "s:T1", "s:T2", "s:T3", "s:T4", "s:T1 status", "s:T2 status",
                                  "s:T3 status", "s:T4 status"},
                                 {"d:2009-07-15 23:59:10.000", "n:23.5", "n:-10.0", "", "", "", "", "s:OL", "s:----"},
                                 {"d:2009-07-15 23:59:40.000", "n:2500.0", "n:-328.0", "", "", "", "", "s:OL", "s:----"},
                                 {"d:2009-07-16 00:00:10.000", "n:0.0", "n:-0.1", "n:0.1", "n:1000.0"}}));
    QCOMPARE(book.sheets[1].rows.mid(0, 6), (QList<QStringList>{{"s:Set 1"},
                                                                {"s:Start", "d:2009-07-15 23:59:10.000"},
                                                                {"s:Interval (s)", "n:30.0"},
                                                                {"s:Samples", "n:3.0"},
                                                                {"s:Unit as recorded", "s:C"},
                                                                {"s:Thermocouple type", "s:K"}}));
    // To standard output: the same workbook, no file named "-".
    const Run out = cli({"export", "mem.ch4", "--set", "1", "--format", "xlsx", "-o", "-"}, simulatedEnvironment(),
                        folder.path());
    QCOMPARE(out.exitCode, 0);
    // An xlsx workbook is a zip archive, so standard output starts with the zip signature.
    QVERIFY(out.out.startsWith("PK\x03\x04"));
    QVERIFY(!QFile::exists(folder.filePath("-")));

    // Every data set of a download, with the meter's serial number; the collection on
    // standard output, what the tool tells on standard error.
    const Run d = cli({"--simulate", "download", "-o", "-", "--xlsx", "all.xlsx"}, simulatedEnvironment(), folder.path());
    // With -o -, the collection (11040 bytes) goes to standard output, so what the tool says moves
    // to standard error.
    QCOMPARE(d.exitCode, 0);
    QCOMPARE(d.out.size(), 11040);
    QCOMPARE(d.err, QByteArray("-: 3 data sets\nall.xlsx: 3 sheets of data sets\n"));
    book = test::readWorkbookBack(folder.filePath("all.xlsx"));
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(sheetNames(book), QStringList({"Set 1", "Set 2", "Set 3", "Information"}));
    // Each data sheet has a header row plus its records: 300, 480 and 240.
    QCOMPARE(book.sheets[0].rows.size(), 301);
    QCOMPARE(book.sheets[1].rows.size(), 481);
    QCOMPARE(book.sheets[2].rows.size(), 241);
    QCOMPARE(book.sheets[1].rows[1], QStringList({"d:2026-03-13 22:00:00.000", "n:3.1", "n:-19.1", "n:5.7", "", "", "",
                                                  "", "s:----"}));
    const QList<QStringList> &facts = book.sheets[3].rows;
    // The Information sheet starts with set 1's facts and adds the serial number, which a
    // collection file alone does not provide.
    QCOMPARE(facts.mid(0, 8), (QList<QStringList>{{"s:Set 1"},
                                                  {"s:Serial number", "s:QX7360001"},
                                                  {"s:Start", "d:2026-03-12 18:42:10.000"},
                                                  {"s:Interval (s)", "n:2.0"},
                                                  {"s:Samples", "n:300.0"},
                                                  {"s:Unit as recorded", "s:C"},
                                                  {"s:Thermocouple type", "s:K"},
                                                  {"s:Channel", "s:MAX", "s:MAX at", "s:MIN", "s:MIN at", "s:AVG"}}));
    QVERIFY(facts.contains(QStringList{"s:Set 3"}));
}

// A workbook that cannot be written: nothing under the name but what was there, nothing
// left beside it, and the reason. The file systems are small ones of the test's own, in a
// mount namespace of their own.
void TestCli::workbookTargets_data()
{
    // Rows give the tmpfs mount options (empty: no mount), the target, and the message with DIR
    // standing for the folder.
    QTest::addColumn<QString>("mount");    // tmpfs options; empty: the test's folder
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing folder") << "" << "none/out.xlsx" << "cannot create none/out.xlsx: ";
    QTest::newRow("read-only file system") << "ro" << "kept.xlsx" << "cannot create DIR/kept.xlsx: ";
    QTest::newRow("full file system") << "size=4k" << "kept.xlsx"
                                      << "cannot write DIR/kept.xlsx: No space left on device; nothing written";
}

// The script runs the export, prints "exit N" on standard error, then lists the folder and prints
// kept.xlsx. Standard output then shows what was left and whether the user's file changed.
void TestCli::workbookTargets()
{
    QFETCH(QString, mount);
    QFETCH(QString, target);
    QFETCH(QString, message);
    QTemporaryDir folder;
    QVERIFY(collectionOf("memory-two-sets.hex", folder.filePath("mem.ch4")));
    const QString dir = folder.filePath("fs");
    QVERIFY(QDir().mkdir(dir));
    {
        QFile kept(dir + "/kept.xlsx");
        // kept.xlsx is written in the folder itself for the row without a mount. The mounted rows
        // hide it and write a new one on the tmpfs.
        QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write("the user's workbook") > 0);
    }
    // The tool's output is not redirected, so its message also lands on standard error after the
    // "exit" line.
    QString script = QStringLiteral("\"$CLI\" export mem.ch4 --set 1 --format xlsx -o \"$OUT\"; echo \"exit $?\" >&2; "
                                    "ls -A \"$DIR\"; cat \"$DIR/kept.xlsx\"");
    QStringList command{"sh", "-c", script};
    if (!mount.isEmpty()) {
        // The existing file first, then the file system made read-only or left full.
        const QString prepare = mount == "ro" ? "mount -t tmpfs none \"$DIR\" && printf \"the user's workbook\" > "
                                                "\"$DIR/kept.xlsx\" && mount -o remount,ro \"$DIR\" && "
                                              : "mount -t tmpfs -o " + mount + " none \"$DIR\" && printf \"the user's "
                                                "workbook\" > \"$DIR/kept.xlsx\" && ";
        // unshare -rm gives a user and mount namespace of the test's own, where mounting a tmpfs
        // needs no root.
        command = {"unshare", "-rm", "sh", "-c", prepare + script};
    }
    QProcess p;
    QProcessEnvironment env = simulatedEnvironment();
    env.insert("CLI", QX736_CLI);
    env.insert("DIR", dir);
    // For the missing-folder row, OUT stays relative, so it resolves inside the working folder.
    env.insert("OUT", target.startsWith("none") ? target : dir + "/" + target);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder.path());
    p.start(command.takeFirst(), command);
    QVERIFY(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    // No "exit" line under a mount means the script never ran the tool, because the namespace or
    // the mount was refused. The row is skipped rather than failed.
    if (!mount.isEmpty() && !err.contains("exit "))
        QSKIP(qPrintable("no mount namespace for a small file system here (unshare -rm): " + QString::fromUtf8(err)));
    QVERIFY2(err.contains("exit 1\n"), err.constData());
    QVERIFY2(err.contains("qx736-cli: export: " + message.replace("DIR", dir).toUtf8()), err.constData());
    // The folder holds only kept.xlsx, still with its content: nothing under the target name, and
    // nothing left beside it.
    QCOMPARE(p.readAllStandardOutput(), QByteArray("kept.xlsx\nthe user's workbook"));
    // The tool must not have created the missing folder to write into it.
    QVERIFY(!QFileInfo::exists(folder.filePath("none")));
}
