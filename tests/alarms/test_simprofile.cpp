// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated meter's temperature profile: what a file says, what the meter then shows,
// and the files it refuses (cut, spoiled, not a file, too large).
#include "sim/SimProfile.h"
#include "sim/SimulatedMeter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace qx;

// Each row's time goes to at(), and its four readings are joined with single spaces; a number is
// printed by QString::number's default format, so 110 shows as "110" and 199.7 as "199.7".
class TestSimProfile : public QObject {
    Q_OBJECT
private slots:
    // Ramps between points, steps at a repeated time, ---- and OL held to the next point,
    // everything held after the last.
    void followsThePoints_data()
    {
        QTest::addColumn<double>("second");
        QTest::addColumn<QString>("expected"); // T1..T4, "----" or "OL"
        QTest::newRow("start") << 0.0 << "20 20 20 20";
        // Channel 1 ramps from 20 at 0 s to 200 at 600 s, so at 300 s it reads 20 + 180 × 300/600
        // = 110.
        QTest::newRow("half way up the ramp") << 300.0 << "110 20 20 20";
        // 20 + 180 × 599/600 = 199.7: the ramp is still one second short of its end.
        QTest::newRow("just before the step") << 599.0 << "199.7 20 20 20";
        // Two points share 600 s; the later one takes effect at once, so ---- shows at the step
        // itself rather than after a ramp.
        QTest::newRow("at the step") << 600.0 << "200 20 ---- 20";
        QTest::newRow("held ----") << 700.0 << "200 20 ---- 20";
        // Channel 2 stays at 20 from 600 s to 900 s because both ends are 20; OL appears only at
        // its own point.
        QTest::newRow("OL from its point") << 900.0 << "200 OL ---- 20";
        QTest::newRow("after the last point") << 5000.0 << "200 OL ---- 20";
    }
    void followsThePoints()
    {
        QFETCH(double, second);
        QFETCH(QString, expected);
        // The text mixes a comment line, a trailing comment, a blank line and uneven spacing,
        // which parse must skip or accept.
        const auto p = SimProfile::parse("# oven\n"
                                         "0    20  20 20   20\n"
                                         "600  200 20 20   20   # ten minutes up\n"
                                         "600  200 20 ---- 20\n"
                                         "\n"
                                         "900  200 OL ---- 20\n");
        QVERIFY(p);
        QStringList shown;
        for (const SimProfile::Channel &c : p->at(second))
            shown << (c.state == SimProfile::State::NoReading   ? QString("----")
                      : c.state == SimProfile::State::OverRange ? QString("OL")
                                                                : QString::number(c.celsius));
        QCOMPARE(shown.join(' '), expected);
    }

    // The simulated meter shows what the profile says, from the moment it was given.
    void meterFollowsIt()
    {
        VirtualClock clock;
        SimulatedMeter sim(clock);
        // The clock has already run 5 s, so profile time has to count from setProfile rather than
        // from the clock's start.
        clock.advance(5000);
        sim.setProfile(SimProfile::parse("0 20 20 20 20\n10 30 20 20 20\n10 30 20 20 OL\n"));
        clock.advance(5000);
        // 5 s into the profile is halfway along the 0→10 s ramp from 20 to 30, which gives 25.
        QCOMPARE(sim.reading(0), 25.0);
        // OL on channel 4 starts at 10 s and has not been reached at 5 s.
        QVERIFY(!sim.channelOverRange(3));
        clock.advance(6000);
        // At 11 s the profile is past its last point and holds 30.
        QCOMPARE(sim.reading(0), 30.0);
        // Once set by hand, channel 2 is no longer driven by the profile.
        sim.setReading(1, 55.5); // a pinned channel stays pinned
        clock.advance(1000);
        QCOMPARE(sim.reading(1), 55.5);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << QByteArray() << "the profile has no point";
        QTest::newRow("comments only") << QByteArray("# nothing\n") << "the profile has no point";
        // The text has no final newline, and its second line has only three fields.
        QTest::newRow("cut in a line") << QByteArray("0 20 20 20 20\n60 30 2") << "line 2: a point is a time and four readings";
        QTest::newRow("time goes back") << QByteArray("10 20 20 20 20\n5 20 20 20 20\n") << "line 2: the time goes back";
        QTest::newRow("negative time") << QByteArray("-1 20 20 20 20\n") << "line 1: \"-1\" is no time";
        QTest::newRow("word for a reading") << QByteArray("0 hot 20 20 20\n") << "line 1: \"hot\" is no reading";
        QTest::newRow("not a number") << QByteArray("0 nan 20 20 20\n") << "line 1: \"nan\" is no reading";
        QTest::newRow("beyond any probe") << QByteArray("0 1e300 20 20 20\n") << "line 1: \"1e300\" is no reading";
        // The explicit length of 13 keeps the embedded NUL from ending the array; only the line
        // prefix is checked.
        QTest::newRow("binary") << QByteArray("\x00\xff\x01 2 3 4 5\n", 13) << "line 1:";
    }
    void refused()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        QString why;
        QVERIFY(!SimProfile::parse(text, &why));
        // startsWith lets the message carry more after the expected prefix; the full text is
        // printed on failure.
        QVERIFY2(why.startsWith(error), qPrintable(why));
    }

    void refusedFiles()
    {
        QTemporaryDir dir;
        QString why;
        // The temporary directory itself is passed as the file.
        QVERIFY(!SimProfile::load(dir.path(), &why));
        QVERIFY2(why.endsWith("is not a regular file"), qPrintable(why));
        const QString fifo = dir.filePath("fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Opening a FIFO for reading normally blocks until a writer appears, and no writer ever
        // comes here.
        QVERIFY(!SimProfile::load(fifo, &why)); // and no hang
        QVERIFY(!SimProfile::load(dir.filePath("missing.txt"), &why));
        QFile big(dir.filePath("big.txt"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        const QByteArray line = "0 20 20 20 20\n";
        // It writes floor(kMaxFileSize / 14) + 1 lines of 14 bytes, which always comes to more
        // than kMaxFileSize.
        for (qint64 n = 0; n <= SimProfile::kMaxFileSize / line.size(); ++n)
            big.write(line);
        big.close();
        QVERIFY(!SimProfile::load(big.fileName(), &why));
        QVERIFY2(why.endsWith("is larger than a profile (1 MiB)"), qPrintable(why));
    }
};

QTEST_GUILESS_MAIN(TestSimProfile)
#include "test_simprofile.moc"
