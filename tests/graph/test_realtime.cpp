// SPDX-License-Identifier: GPL-3.0-or-later
// Real-time recording on the simulated meter in virtual time: Run, the samples of the poll
// tick, Stop, the interval boxes, Clear and the save questions.
#include "graph/RealTimeController.h"
#include "graph/TfrmSetupRealTime.h"
#include "core/DayCount.h"
#include "support/GraphRig.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace qx;
using namespace qx::test;

namespace {

// Every test starts from this rig, so Run always finds a meter that has already been polled once.
// Tests that check saving pass in their own files object so that they can count saves or make them
// fail.
struct Recorder : GraphRig {
    explicit Recorder(RecordingFiles *files = nullptr) : GraphRig(true, true, files)
    {
        h.advance(kPollIntervalDisconnectedMs); // connected
    }

    RealTimeController &rt() { return h.program->realTime(); }
    RealTimeRecording &recording() { return rt().recording(); }
    ChartModel &chart() { return realTime()->model(); }
    QString text(const char *field) { return realTime()->findChild<QLineEdit *>(field)->text(); }
    bool enabled(const char *name) { return h.find<QWidget>(name)->isEnabled(); }

    // By default the run uses the count " 2000" with a leading space, which the dialog reads as
    // 2000 once trimmed. Box indexes equal the minutes and seconds they show, so index 2 means a 2
    // s interval.
    void run(const QString &count = " 2000", int minutes = 0, int seconds = 2)
    {
        // The answer is queued before the click because the setup dialog opens and returns while
        // btnRun is being clicked.
        h.dialogs.answerDialog([=](QDialog &d) {
            auto &s = static_cast<TfrmSetupRealTime &>(d);
            s.countEdit()->setText(count);
            s.minutesBox()->setCurrentIndex(minutes);
            s.secondsBox()->setCurrentIndex(seconds);
            return int(QDialog::Accepted);
        });
        h.find<QToolButton>("btnRun")->click();
    }
    // Advances poll tick by poll tick until the condition holds (or the limit passes).
    template <class F> bool advanceUntil(F done, qint64 limitMs)
    {
        // The clock moves in whole connected poll intervals, so it can pass the limit by less than
        // one tick. The check after the loop tells the caller whether the condition finally held.
        for (qint64 t = 0; t < limitMs && !done(); t += kPollIntervalConnectedMs)
            h.advance(kPollIntervalConnectedMs);
        return done();
    }
    // Chart X values are day counts, so this is the virtual clock's present time in the same unit
    // as getX, getMinX and getMaxX.
    double now() const { return toDayCount(h.clock.now()); }
    // A user picks an item in one of the window's interval boxes.
    void pickInterval(int minutes, int seconds)
    {
        // setCurrentIndex alone does not emit activated. Emitting activated on ComboBox2 only
        // after both boxes are set makes the window react once, as if the user had picked the
        // seconds box, with both new values already in place.
        realTime()->findChild<QComboBox *>("ComboBox1")->setCurrentIndex(minutes);
        realTime()->findChild<QComboBox *>("ComboBox2")->setCurrentIndex(seconds);
        emit realTime()->findChild<QComboBox *>("ComboBox2")->activated(seconds);
    }
};

// One second in day-count units, e.g. start + 100 * kSecond is 100 s after the start.
constexpr double kSecond = 1.0 / 86400.0;

} // namespace

class TestRealTime : public QObject {
    Q_OBJECT
private slots:
    // 2000 samples at 2 s take 4000 s of virtual time, so the 4100 s limit leaves 100 s to spare.
    void defaultRunRecordsThePlannedCountAndStops()
    {
        Recorder r;
        r.run();
        QVERIFY(r.recording().running());
        // While recording, Run and Clear (tbntClr) are disabled and Stop is enabled; the reverse
        // is checked once the run has ended.
        QVERIFY(!r.enabled("btnRun") && r.enabled("btnStop") && !r.enabled("tbntClr"));
        QVERIFY(r.advanceUntil([&] { return r.recording().recordedCount() == 1999; }, 4100 * 1000));
        // The last sample arrives inside a poll tick: the stop it causes must not wait for
        // that very tick to end.
        const qint64 before = r.h.clock.tickMs();
        QVERIFY(r.advanceUntil([&] { return !r.recording().running(); }, 5000));
        QVERIFY(r.h.clock.tickMs() - before < 2500);
        QCOMPARE(r.recording().recordedCount(), 2000);
        QCOMPARE(r.chart().pointCount(), 2000);
        QCOMPARE(r.text("txtDataNo"), QString("2000"));
        QVERIFY(r.enabled("btnRun") && !r.enabled("btnStop") && r.enabled("tbntClr"));
        QVERIFY(r.recording().unsaved());
        for (int ch = 1; ch <= 4; ++ch)
            QVERIFY(!r.text(qPrintable(QString("txtT%1Avg").arg(ch))).isEmpty());
    }

    // A template that cannot be read is reported, and the chart is prepared with the
    // built-in defaults as without one: "Lancer" records all four channels.
    void unreadableTemplateStillRecordsFourChannels()
    {
        Recorder r;
        r.closeRealTime();
        {
            QFile t(r.folder.filePath("template/graph.ghf"));
            QVERIFY(t.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The length of 21 (4 prefix bytes plus 17 characters) is passed explicitly because
            // the literal holds zero bytes, which would otherwise end the string early.
            t.write(QByteArray("\x10\x00\x00\x00" "not a chart state", 21));
        }
        // The message count is taken before the window reopens so that exactly the messages caused
        // by reading the template are compared.
        const int before = int(r.h.dialogs.messages().size());
        r.h.action("RealTimeGraph1")->trigger();
        QVERIFY(r.realTime());
        const QStringList shown = r.h.dialogs.messages().mid(before);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith("Le fichier ") && shown[0].contains(" n'est pas un graphique valide.\n"),
                 qPrintable(shown[0]));
        QCOMPARE(r.chart().seriesCount(), 4);

        r.run();
        QVERIFY(r.advanceUntil([&] { return r.recording().recordedCount() >= 3; }, 20 * 1000));
        QCOMPARE(r.chart().seriesCount(), 4);
        // kDefaultNullY marks a point with no value, so this requires each of the four series to
        // have a real value in each of its first three points.
        for (int s = 0; s < 4; ++s)
            for (int p = 0; p < 3; ++p)
                QVERIFY2(r.chart().getY(s, p) != kDefaultNullY, qPrintable(QStringLiteral("T%1 point %2").arg(s + 1).arg(p)));
    }

    void stopCutsTheChartToTheSamplesTaken()
    {
        Recorder r;
        r.run();
        const double start = r.now();
        QCOMPARE(r.chart().getMinX(), start);
        // Right after Run, the X axis spans 100 s from the start, before any sample exists.
        QCOMPARE(r.chart().getMaxX(), start + 100 * kSecond);
        QVERIFY(r.advanceUntil([&] { return r.recording().recordedCount() == 10; }, 30 * 1000));
        const double lastX = r.chart().getX(3, 9);
        const float lastY = r.chart().getY(3, 9);
        r.h.find<QToolButton>("btnStop")->click();
        QVERIFY(!r.recording().running());
        QCOMPARE(r.chart().pointCount(), 10);
        // Stop cuts the axis end to the stop time while the ten recorded points keep their X and Y
        // values.
        QCOMPARE(r.chart().getMaxX(), r.now());
        QCOMPARE(r.chart().getX(3, 9), lastX);
        QCOMPARE(r.chart().getY(3, 9), lastY);
        double sum = 0;
        for (int p = 0; p < 10; ++p)
            sum += r.chart().getY(0, p);
        // The shown average is the plain mean of channel 1's ten Y values, formatted in the
        // current locale with three decimals.
        QCOMPARE(r.text("txtT1Avg"), QLocale().toString(sum / 10, 'f', 3));
        QCOMPARE(r.text("txtDataNo"), QString("10"));
    }

    void theXAxisFollowsLateSamples()
    {
        Recorder r;
        r.run();
        const double start = r.now();
        // Waiting until the axis end passes the first 100 s span shows that it was extended. After
        // the extension, the end lies 10 s beyond the last sample's time.
        QVERIFY(r.advanceUntil([&] { return r.chart().getMaxX() > start + 100.5 * kSecond; }, 120 * 1000));
        const int last = r.recording().recordedCount() - 1;
        QCOMPARE(r.chart().getMaxX(), r.chart().getX(0, last) + 10 * kSecond);
    }

    void flaggedChannelsAreGapsAndMarks()
    {
        Recorder r;
        // The simulator's channels are 0-based, so these flags show up in the 1-based boxes T2
        // (over-range, shown as "OL") and T3 (open, shown as "----"). Both channels are plotted at
        // 9999, the gap value.
        r.h.sim.setOverRange(1, true);
        r.h.sim.setOpen(2, true);
        r.run();
        QVERIFY(r.advanceUntil([&] { return r.recording().recordedCount() == 1; }, 5000));
        QCOMPARE(r.chart().getY(1, 0), 9999.0f);
        QCOMPARE(r.chart().getY(2, 0), 9999.0f);
        QCOMPARE(r.text("txtT2Max"), QString("OL"));
        QCOMPARE(r.text("txtT3Max"), QString("----"));
        QVERIFY(r.text("txtT1Max").contains('@'));
        r.h.find<QToolButton>("btnStop")->click();
        // After Stop, a channel whose samples include an over-range reading has no average, and
        // "****" is shown instead.
        QCOMPARE(r.text("txtT2Avg"), QString("****"));
    }

    void setupDialog()
    {
        // The period is count times interval. For example, 2000 × 2 s = 4000 s gives 1:6:40, and
        // 1000 × 2 s gives 0:33:20.
        TfrmSetupRealTime s(0, 2, 2);
        QCOMPARE(s.countEdit()->text().trimmed(), QString("2000"));
        QCOMPARE(s.periodEdit()->text(), QString("1:6:40"));
        s.countEdit()->setText("1000");
        QCOMPARE(s.periodEdit()->text(), QString("0:33:20"));
        s.secondsBox()->setCurrentIndex(0); // both at "00": back to 00:02 at once
        QCOMPARE(s.minutesBox()->currentText(), QString("00"));
        QCOMPARE(s.secondsBox()->currentText(), QString("02"));
        s.minutesBox()->setCurrentIndex(1);
        s.secondsBox()->setCurrentIndex(30);
        // 1000 × 90 s = 90000 s gives 25:00:00, so the hours do not wrap at 24.
        QCOMPARE(s.periodEdit()->text(), QString("25:00:00"));

        // A count that is no number: the message, nothing started. The window's boxes
        // took the dialog's 00:05, the interval in use is still 2 s.
        Recorder r;
        r.run("", 0, 5);
        QCOMPARE(r.h.dialogs.messages().last(), QString(" n'est pas valide.\n"));
        QVERIFY(!r.recording().running());
        QCOMPARE(r.realTime()->findChild<QComboBox *>("ComboBox2")->currentText(), QString("05"));
        // A refused count leaves the session's rate at the old 2 s, even though the window's box
        // already shows 05.
        QCOMPARE(r.h.main->session().realTimeRate(), 2);
        // The next dialog starts at the window's boxes, its period at 2000 samples of 2 s.
        QString seconds, period;
        r.h.dialogs.answerDialog([&](QDialog &d) {
            auto &next = static_cast<TfrmSetupRealTime &>(d);
            seconds = next.secondsBox()->currentText();
            period = next.periodEdit()->text();
            return int(QDialog::Rejected);
        });
        r.h.find<QToolButton>("btnRun")->click();
        QCOMPARE(seconds, QString("05"));
        // The seconds shown come from the window's box, but the period is computed from 2000
        // samples at the rate in use (2 s), not from that box.
        QCOMPARE(period, QString("1:6:40"));
        QVERIFY(!r.recording().running());
    }

    void changingTheIntervalWhileIdleClearsWithoutAsking()
    {
        Recorder r;
        const int asked = int(r.h.dialogs.shown().size());
        r.pickInterval(0, 5);
        // Nothing is recorded yet, so no question is shown before the interval changes.
        QCOMPARE(int(r.h.dialogs.shown().size()), asked);
        QCOMPARE(r.h.main->session().realTimeRate(), 5);
        // At a 5 s rate, the axis grows by 500 s at a time, which is 100 samples.
        QCOMPARE(r.recording().axisExtensionStep(), 500 * kSecond);
        r.pickInterval(0, 0); // no interval: 00:02
        QCOMPARE(r.realTime()->findChild<QComboBox *>("ComboBox2")->currentText(), QString("02"));
        QCOMPARE(r.h.main->session().realTimeRate(), 2);
    }

    // Yes with a save that did not happen counts as Cancel: nothing recorded is lost.
    void saveQuestionsKeepUnsavedSamples_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveWorks");
        QTest::addColumn<bool>("cleared");
        // For each command there are three rows: Yes with a save that works, Yes with a save that
        // fails, and No. Only the failed save keeps the samples.
        for (const char *command : {"run", "interval", "clear"}) {
            QTest::addRow("%s yes saved", command) << QString(command) << int(Dialogs::Yes) << true << true;
            QTest::addRow("%s yes not saved", command) << QString(command) << int(Dialogs::Yes) << false << false;
            QTest::addRow("%s no", command) << QString(command) << int(Dialogs::No) << false << true;
        }
    }
    void saveQuestionsKeepUnsavedSamples()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(bool, saveWorks);
        QFETCH(bool, cleared);
        CountingFiles files;
        files.works = saveWorks;
        Recorder r(&files);
        const int &saves = files.saves;
        r.run();
        QVERIFY(r.advanceUntil([&] { return r.recording().recordedCount() == 3; }, 10 * 1000));
        // The interval boxes are changed while the recording is still running; Run and Clear are
        // reached only after Stop.
        if (command != "interval") // Run and Clear are offered while idle only
            r.h.find<QToolButton>("btnStop")->click();
        r.h.dialogs.answer(Dialogs::Button(answer));
        if (command == "run") {
            r.h.dialogs.answerDialog([](QDialog &) { return int(QDialog::Accepted); });
            r.h.find<QToolButton>("btnRun")->click();
        } else if (command == "interval") {
            r.pickInterval(0, 3);
        } else {
            r.realTime()->findChild<QToolButton *>("tbntClr")->click();
        }
        // files.saves counts save attempts, so a Yes gives exactly one even when the save fails.
        QCOMPARE(saves, answer == Dialogs::Yes ? 1 : 0);
        QCOMPARE(r.recording().recordedCount() == 0, cleared);
        if (!cleared)
            QCOMPARE(r.chart().getY(0, 2) != 9999.0f, true);
    }

    void disconnectionPausesAndReconnectionResumes()
    {
        Recorder r;
        r.run();
        QVERIFY(r.advanceUntil([&] { return r.recording().recordedCount() == 2; }, 10 * 1000));
        r.h.sim.setUnplugged(true);
        r.h.advance(3 * 1000);
        QCOMPARE(r.h.main->statusText(1), QString("Pas de connexionn"));
        QVERIFY(r.recording().running());
        // The recording can still be stopped.
        QVERIFY(!r.enabled("btnRun") && r.enabled("btnStop"));
        // The count held while the meter is away is also the index of the first point added after
        // it comes back.
        const int held = r.recording().recordedCount();
        const double lastBefore = r.chart().getX(0, held - 1);
        r.h.advance(5 * 1000);
        QCOMPARE(r.recording().recordedCount(), held);
        r.h.sim.setUnplugged(false);
        r.h.advance(1000);
        QCOMPARE(r.h.main->statusText(1), QString("Connexion On"));
        QVERIFY(!r.enabled("btnRun") && r.enabled("btnStop") && !r.enabled("tbntClr"));
        // The missed samples are one gap in the curve, not a line across them, and the
        // status bar says how long the meter was away.
        QVERIFY2(r.h.main->statusText(0).startsWith("Connexion perdue pendant "), qPrintable(r.h.main->statusText(0)));
        QVERIFY(r.h.main->statusText(0).endsWith(" s : l'enregistrement Temps-Réel a une lacune."));
        QVERIFY(r.recording().recordedCount() >= held + 1);
        for (int ch = 0; ch < 4; ++ch)
            QCOMPARE(r.chart().getY(ch, held), 9999.0f);
        QVERIFY(r.chart().getX(0, held) > lastBefore);
        QVERIFY(r.advanceUntil([&] { return r.recording().recordedCount() > held + 1; }, 5000));
        // The first real sample after the gap follows it in time and carries a value.
        QVERIFY(r.chart().getX(0, held + 1) > r.chart().getX(0, held));
        QVERIFY(r.chart().getY(0, held + 1) != 9999.0f);
    }

    // Stop while the meter is away ends the recording there; the meter coming back adds
    // nothing to it.
    void stopWhileDisconnected()
    {
        Recorder r;
        r.run();
        QVERIFY(r.advanceUntil([&] { return r.recording().recordedCount() == 3; }, 10 * 1000));
        r.h.sim.setUnplugged(true);
        r.h.advance(3 * 1000);
        r.h.find<QToolButton>("btnStop")->click();
        QVERIFY(!r.recording().running());
        // Once stopped while the meter is away, neither Run nor Stop is offered until the meter
        // comes back.
        QVERIFY(!r.enabled("btnStop") && !r.enabled("btnRun"));
        r.h.sim.setUnplugged(false);
        r.h.advance(5 * 1000);
        QCOMPARE(r.recording().recordedCount(), 3);
        QVERIFY(r.enabled("btnRun") && !r.enabled("btnStop"));
    }

    // A recording's band grows to keep every new point in view while "Ajuster Y
    // automatiquement" is on; off, the template's band stays and the curve leaves it.
    void bandGrowsToKeepNewPoints_data()
    {
        QTest::addColumn<bool>("autoFit");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void bandGrowsToKeepNewPoints()
    {
        QFETCH(bool, autoFit);
        Recorder r;
        r.h.action("AutoFitY1")->setChecked(autoFit);
        // Fixed readings replace the simulated ones. Channels 0 (183) and 2 (-35) lie outside the
        // template's -10 … 50 band, while channels 1 and 3 lie inside it.
        r.h.sim.setAutoReadings(false);
        r.h.sim.setReading(0, 183.0);
        r.h.sim.setReading(1, 21.0);
        r.h.sim.setReading(2, -35.0);
        r.h.sim.setReading(3, 22.0);
        r.run();
        QVERIFY(r.advanceUntil([&] { return r.recording().recordedCount() == 3; }, 10 * 1000));
        const float expected[4] = {183.0f, 21.0f, -35.0f, 22.0f};
        for (int b = 0; b < 4; ++b) {
            const AxisBand &band = r.chart().band(b);
            QCOMPARE(r.chart().getY(b, 2), expected[b]);
            // The comparison is strict, so a value exactly on a band edge counts as out of view.
            // Only channels 0 and 2 depend on autoFit.
            const bool inView = expected[b] > band.minY && expected[b] < band.maxY;
            QVERIFY2(inView == (autoFit || b == 1 || b == 3),
                     qPrintable(QString("band %1: %2 … %3").arg(b).arg(band.minY).arg(band.maxY)));
            // Nothing shrinks: the template's -10 … 50 stays inside.
            QVERIFY(band.minY <= -10 && band.maxY >= 50);
        }
    }

    void closingTheWindowEndsTheRecording()
    {
        Recorder r;
        r.run();
        QVERIFY(r.advanceUntil([&] { return r.recording().recordedCount() == 2; }, 10 * 1000));
        // The queued No answers the save question raised by closing, so the samples are discarded
        // without saving.
        r.h.dialogs.answer(Dialogs::No);
        r.closeRealTime();
        QVERIFY(!r.realTime());
        QVERIFY(!r.recording().running());
        QCOMPARE(r.recording().recordedCount(), 0);
        QVERIFY(r.enabled("btnRun") && !r.enabled("btnStop"));
        // With the window gone, further poll ticks must not try to add samples to it.
        r.h.advance(5000); // no window, no sample, no crash
    }
};

// QTEST_MAIN creates the application object and runs each private slot in order. The moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestRealTime)
#include "test_realtime.moc"
