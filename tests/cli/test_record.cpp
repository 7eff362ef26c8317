// SPDX-License-Identifier: GPL-3.0-or-later
// `qx736-cli record` as a service runs it: the files it leaves in its folder across days,
// sizes, restarts and an unplugged meter, and what it says on standard error.
#include "cli/CliRecord.h"
#include "support/CliRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

using namespace qx;

namespace {

using Run = CliRun;

// The simulated meter in virtual time from 14 March 2026 09:30, in UTC.
QProcessEnvironment recordEnvironment(const QString &faults = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QX_SIM_VIRTUAL_TIME", "1");
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("TZ", "UTC");
    env.remove("QX_SIM_FAULTS");
    if (!faults.isEmpty())
        env.insert("QX_SIM_FAULTS", faults);
    return env;
}

Run runCli(const QStringList &arguments, const QProcessEnvironment &env = recordEnvironment())
{
    return runCliProgram(QStringLiteral(QX736_CLI), arguments, env);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList csvFiles(const QString &folder) { return QDir(folder).entryList({"*.csv"}, QDir::Files, QDir::Name); }

// Every file starts with the header, holds whole lines only, and each line's date is the
// one in the file's name; across the files in name order the times only go forward.
void checkFiles(const QString &folder, int &samples)
{
    samples = 0;
    QString last;
    const QRegularExpression line(R"(^(\d{4}-\d\d-\d\d)T\d\d:\d\d:\d\d[+-]\d\d:\d\d(,(-?\d+\.\d|)){4}(,(OL|----|)){4}$)");
    for (const QString &name : csvFiles(folder)) {
        const QByteArray bytes = readFile(QDir(folder).filePath(name));
        QVERIFY2(bytes.endsWith('\n'), qPrintable(name));
        QList<QByteArray> lines = bytes.split('\n');
        lines.removeLast();
        QCOMPARE(lines.value(0), QByteArray("time,T1,T2,T3,T4,T1_status,T2_status,T3_status,T4_status"));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString text = QString::fromUtf8(lines[i]);
            const QRegularExpressionMatch m = line.match(text);
            QVERIFY2(m.hasMatch(), qPrintable(name + ": " + text));
            QVERIFY2(name.contains(m.captured(1)), qPrintable(name + ": " + text));
            QVERIFY2(text.left(19) > last, qPrintable(name + ": " + text));
            last = text.left(19);
            ++samples;
        }
    }
}

} // namespace

class TestRecord : public QObject {
    Q_OBJECT

private slots:
    void usage_data();
    void usage();
    void rotation_data();
    void rotation();
    void restartNeverRewrites();
    void unplugAndReplug();
    void fullDiskKeepsWholeLines();
};

void TestRecord::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("stderrHas");
    QTest::newRow("no folder") << QStringList{"--simulate", "record"} << "qx736-cli: record: record needs -o FOLDER";
    QTest::newRow("interval 0") << QStringList{"--simulate", "record", "-o", "d", "--interval", "0"}
                                << "--interval takes seconds from 0.2 to 86400, to the millisecond";
    QTest::newRow("duration text") << QStringList{"--simulate", "record", "-o", "d", "--duration", "1h"}
                                   << "--duration takes whole seconds from 1";
    QTest::newRow("rotate size too small") << QStringList{"--simulate", "record", "-o", "d", "--rotate-size", "100"}
                                           << "--rotate-size takes a size in bytes from 1024";
    QTest::newRow("empty simulated serial") << QStringList{"--simulate=", "record", "-o", "d"}
                                            << "--simulate= takes a serial number of 1 to 31 characters";
}

void TestRecord::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, stderrHas);
    const Run r = runCli(arguments);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(stderrHas.toUtf8()), r.err.constData());
}

void TestRecord::rotation_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("minSamples");
    // 09:30 to 01:30 the next day, hourly: the file changes at midnight.
    QTest::newRow("midnight") << QStringList{"--simulate=LAB/07", "--interval", "3600", "--duration", "57600"}
                              << QStringList{"LAB_07-2026-03-14-001.csv", "LAB_07-2026-03-15-001.csv"} << 15;
    // About 48 bytes a line: a new file after 20 lines or so.
    QTest::newRow("size") << QStringList{"--simulate=QX42", "--interval", "1", "--duration", "100", "--rotate-size", "1024"}
                          << QStringList{"QX42-2026-03-14-001.csv", "QX42-2026-03-14-002.csv", "QX42-2026-03-14-003.csv",
                                         "QX42-2026-03-14-004.csv", "QX42-2026-03-14-005.csv"}
                          << 95;
}

void TestRecord::rotation()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, files);
    QFETCH(int, minSamples);
    QTemporaryDir dir;
    const QString folder = dir.filePath("logs");
    const Run r = runCli(options.mid(0, 1) + QStringList{"record", "-o", folder} + options.mid(1));
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(csvFiles(folder), files);
    int samples = 0;
    checkFiles(folder, samples);
    QVERIFY2(samples >= minSamples, qPrintable(QString::number(samples)));
    for (const QString &name : files)
        QVERIFY(readFile(QDir(folder).filePath(name)).size() <= 1024 + 64 || !name.startsWith("QX42"));
}

void TestRecord::restartNeverRewrites()
{
    QTemporaryDir dir;
    const QStringList arguments{"--simulate=QX9", "record", "-o", dir.path(), "--interval", "2", "--duration", "20"};
    QCOMPARE(runCli(arguments).exitCode, 0);
    const QByteArray first = readFile(dir.filePath("QX9-2026-03-14-001.csv"));
    QVERIFY(first.count('\n') > 5);
    // The second run starts at the same virtual moment, on the same day.
    QCOMPARE(runCli(arguments).exitCode, 0);
    QCOMPARE(csvFiles(dir.path()), (QStringList{"QX9-2026-03-14-001.csv", "QX9-2026-03-14-002.csv"}));
    QCOMPARE(readFile(dir.filePath("QX9-2026-03-14-001.csv")), first);
    QCOMPARE(readFile(dir.filePath("QX9-2026-03-14-002.csv")).left(57),
             QByteArray("time,T1,T2,T3,T4,T1_status,T2_status,T3_status,T4_status\n"));
}

void TestRecord::unplugAndReplug()
{
    QTemporaryDir dir;
    // Unplugged at the 40th command for 20 s, then plugged in again.
    const Run r = runCli({"--simulate", "record", "-o", dir.path(), "--interval", "1", "--duration", "60"},
                      recordEnvironment("unplug:40+20000"));
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const qsizetype gone = r.err.indexOf("qx736-cli: record: the meter stopped answering (unplugged?); waiting for it\n");
    const qsizetype back = r.err.indexOf("qx736-cli: record: the meter answers again; recording goes on\n");
    QVERIFY2(gone > 0 && back > gone, r.err.constData());
    int samples = 0;
    checkFiles(dir.path(), samples);
    // About 40 of the 60 seconds with the meter there.
    QVERIFY2(samples > 30 && samples < 50, qPrintable(QString::number(samples)));
    QCOMPARE(csvFiles(dir.path()).size(), 1);
}

// A disk that takes only part of a line: the part is taken back, the failure said with the
// file's name, and once there is room the lines go on after the last whole one.
void TestRecord::fullDiskKeepsWholeLines()
{
    QTemporaryDir dir;
    const QString header = QStringLiteral("time,T1,T2,T3,T4");
    const QString line = QStringLiteral("2026-03-14T10:00:00,21.5,22,OL,");
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    {
        cli::RotatingFiles files(dir.path(), QStringLiteral("QX1"), header, 0);
        rlimit small = saved;
        small.rlim_cur = 17 + 32 + 32 + 10; // header, two lines and a third of another
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const QDate day(2026, 3, 14);
        QVERIFY(files.append(day, line, 0));
        QVERIFY(files.append(day, line, 0));
        const bool third = files.append(day, line, 0);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        QVERIFY(!third);
        QVERIFY2(files.error().contains(dir.filePath("QX1-2026-03-14-001.csv")), qPrintable(files.error()));
        QCOMPARE(readFile(dir.filePath("QX1-2026-03-14-001.csv")).count('\n'), 3);
        QVERIFY(files.append(day, line.left(19) + ",1,2,3,4", 0));
        QVERIFY(files.close());
    }
    std::signal(SIGXFSZ, oldHandler);
    const QByteArray expected = "time,T1,T2,T3,T4\n" + line.toUtf8() + '\n' + line.toUtf8() + "\n2026-03-14T10:00:00,1,2,3,4\n";
    QCOMPARE(readFile(dir.filePath("QX1-2026-03-14-001.csv")), expected);
}

QTEST_GUILESS_MAIN(TestRecord)
#include "test_record.moc"
