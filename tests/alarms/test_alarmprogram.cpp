// SPDX-License-Identifier: GPL-3.0-or-later
// Alarms in the whole program on the simulated meter, an oven's profile and virtual time:
// a rule "T1 > 180 °C" marks the real-time curve, lists the alarm, notifies, sounds until
// the indicator is clicked, runs its command, writes the log; the marks come back with an
// interrupted recording; the dialog keeps nothing that is not a number.
#include "alarms/AlarmController.h"
#include "alarms/TfrmAlarmRules.h"
#include "graph/RealTimeController.h"
#include "graph/TfrmGraph.h"
#include "graph/TfrmSetupRealTime.h"
#include "support/MainHarness.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace qx;
using namespace qx::test;

namespace {

// 1 °C a second from 20 °C: T1 passes 180 °C at 160.5 s, 09:32:40.5 on the harness clock.
const QByteArray kOven = "0 20 20 20 20\n300 320 20 20 20\n";

AlarmRule ovenRule(int actions)
{
    AlarmRule r;
    r.kind = AlarmKind::Above;
    r.limit = 180;
    r.hysteresis = 2;
    r.actions = actions;
    r.color = 0x00FF8000; // 0x00BBGGRR
    r.command = "/usr/bin/true --oven";
    return r;
}

struct OvenRun {
    std::unique_ptr<MainHarness> h;
    std::vector<AlarmNotice> seen;

    explicit OvenRun(int actions, const QString &recovery = {})
    {
        h = std::make_unique<MainHarness>(MainOptions{}, nullptr, recovery);
        h->sim.setProfile(SimProfile::parse(kOven));
        h->program->alarms().setRules({ovenRule(actions)});
        QObject::connect(&h->program->alarms().monitor(), &AlarmMonitor::alarm, &h->program->alarms(),
                         [this](const AlarmNotice &n) { seen.push_back(n); });
        h->showAndConnect();
    }
    void runRecording()
    {
        h->dialogs.answerDialog([](QDialog &d) {
            static_cast<TfrmSetupRealTime &>(d).countEdit()->setText("2000");
            return int(QDialog::Accepted);
        });
        h->find<QToolButton>("btnRun")->click();
    }
    void runUntil(double seconds)
    {
        while (h->clock.tickMs() < qint64(seconds * 1000))
            h->advance(kPollIntervalConnectedMs);
    }
    AlarmController &alarms() { return h->program->alarms(); }
};

std::vector<Annotation> textAnnotations(const ChartModel &m, const QString &text)
{
    std::vector<Annotation> out;
    for (int slot = 0; slot < m.annotationCount(); ++slot)
        if (m.annotation(slot).text == text)
            out.push_back(m.annotation(slot));
    return out;
}

} // namespace

class TestAlarmProgram : public QObject {
    Q_OBJECT
private slots:
    void everyActionOfAnAlarm()
    {
        OvenRun run(kAlarmActionsAll);
        QStringList commands;
        run.alarms().setCommandRunner([&](const QString &command, const AlarmNotice &n, QString *) {
            commands << command + " " + n.ruleText() + " " + n.valueText(false);
            return true;
        });
        run.runRecording();
        run.runUntil(150);
        QVERIFY(run.seen.empty());
        QVERIFY(!run.h->action("AlarmIndicator1")->isChecked());
        run.runUntil(170);
        QCOMPARE(run.seen.size(), std::size_t(1));
        const AlarmNotice &n = run.seen[0];

        // The mark: at the reading's time and value, in the rule's colour, with its text.
        const ChartModel &m = run.h->program->realTime().window()->model();
        const std::vector<Annotation> marks = textAnnotations(m, "T1 > 180 °C");
        QCOMPARE(marks.size(), std::size_t(1));
        QCOMPARE(marks[0].x, n.event.time);
        QCOMPARE(marks[0].y, 180.5);
        QCOMPARE(marks[0].color, 0x00FF8000);
        QCOMPARE(marks[0].type, int(kAnnotationText));

        // The window's line.
        TfrmAlarms *w = run.alarms().window();
        QVERIFY(w);
        QCOMPARE(w->rowCount(), 1);
        QCOMPARE(w->text(0, TfrmAlarms::ColTime), QString("09:32:40"));
        QCOMPARE(w->text(0, TfrmAlarms::ColChannel), QString("T1"));
        QCOMPARE(w->text(0, TfrmAlarms::ColRule), QString("T1 > 180 °C"));
        QCOMPARE(w->text(0, TfrmAlarms::ColValue), QString("180.5 °C"));
        QCOMPARE(w->text(0, TfrmAlarms::ColNormal), QString());
        QCOMPARE(w->text(0, TfrmAlarms::ColAcknowledged), QString());

        // Notification, status bar, sound, command, indicator.
        QCOMPARE(run.h->notifier.seen, QStringList{"QX736 : alarme|T1 > 180 °C : 180.5 °C — 09:32:40"});
        QCOMPARE(run.h->main->statusText(0), QString("Alarme T1 > 180 °C : 180.5 °C"));
        QCOMPARE(run.h->sound.starts, 1);
        QVERIFY(run.h->sound.playing);
        QCOMPARE(commands, QStringList{"/usr/bin/true --oven T1 > 180 °C 180.5 °C"});
        QVERIFY(run.h->action("AlarmIndicator1")->isChecked());
        QVERIFY(run.h->action("AlarmIndicator1")->isEnabled());

        // The sound goes on until the indicator is clicked; the alarm stays listed, acknowledged.
        run.runUntil(180);
        QVERIFY(run.h->sound.playing);
        run.h->find<QToolButton>("btnAlarmIndicator")->click();
        QVERIFY(!run.h->sound.playing);
        QCOMPARE(w->text(0, TfrmAlarms::ColAcknowledged), QString("oui"));
        QCOMPARE(run.h->sound.starts, 1);

        QFile log(run.h->documents.filePath("QX736/alarms.csv"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = log.readAll().split('\n');
        QCOMPARE(lines.value(0), QByteArray("time,channel,rule,value,event"));
        QCOMPARE(lines.value(1), QByteArray("2026-03-14T09:32:40,T1,T1 > 180 °C,180.5 °C,alarm"));
        QVERIFY(lines.value(2).endsWith(",,,,acknowledged"));
    }

    // Actions not chosen are not taken: a rule with only the window action neither marks,
    // notifies nor sounds; alarms come without a recording too.
    void onlyTheChosenActions()
    {
        OvenRun run(kAlarmWindow);
        run.runUntil(170); // no recording runs
        QCOMPARE(run.seen.size(), std::size_t(1));
        QVERIFY(run.alarms().window());
        QCOMPARE(run.alarms().window()->rowCount(), 1);
        QVERIFY(run.h->notifier.seen.isEmpty());
        QCOMPARE(run.h->sound.starts, 0);
    }

    // A recording interrupted after its alarm comes back with the alarm's mark.
    void restoredRecordingBringsTheMarksBack()
    {
        QTemporaryDir recovery;
        double markX = 0;
        {
            OvenRun run(kAlarmMark, recovery.path());
            run.runRecording();
            run.runUntil(170);
            QCOMPARE(run.seen.size(), std::size_t(1));
            markX = run.seen[0].event.time;
            QCOMPARE(textAnnotations(run.h->program->realTime().window()->model(), "T1 > 180 °C").size(), std::size_t(1));
        } // gone as in a crash: the journal stays
        MainHarness again({}, nullptr, recovery.path());
        again.dialogs.answer(Dialogs::Yes);
        again.main->show();
        TfrmGraph *restored = nullptr;
        for (QMdiSubWindow *w : again.main->mdiArea()->subWindowList())
            if (auto *g = qobject_cast<TfrmGraph *>(w->widget()); g && g->kind() == GraphKind::Single)
                restored = g;
        QVERIFY(restored);
        const std::vector<Annotation> marks = textAnnotations(restored->model(), "T1 > 180 °C");
        QCOMPARE(marks.size(), std::size_t(1));
        QCOMPARE(marks[0].x, markX);
        QCOMPARE(marks[0].y, 180.5);
        QCOMPARE(marks[0].color, 0x00FF8000);
    }

    // The dialog: a limit that is not a number says so and nothing is kept; a good one is
    // kept in the settings and at work at once.
    void dialogChecksAsTyped_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("problem");
        QTest::newRow("letters") << "18O" << "0" << "Ligne 1 : « 18O » n'est pas un nombre.";
        QTest::newRow("empty") << "" << "0" << "Ligne 1 : «  » n'est pas un nombre.";
        QTest::newRow("negative duration") << "180" << "-5" << "Ligne 1 : « -5 » : une valeur négative n'a pas de sens ici.";
        QTest::newRow("good") << "150.5" << "3" << "";
    }
    void dialogChecksAsTyped()
    {
        QFETCH(QString, limit);
        QFETCH(QString, duration);
        QFETCH(QString, problem);
        MainHarness h;
        h.showAndConnect();
        const QStringList before = h.settings.load().alarmRules;
        QString shown;
        bool okEnabled = true;
        h.dialogs.answerDialog([&](QDialog &d) {
            auto &rules = static_cast<TfrmAlarmRules &>(d);
            rules.findChild<QPushButton *>("btnAdd")->click();
            rules.findChild<QLineEdit *>("edit0_2")->setText(limit);
            rules.findChild<QLineEdit *>("edit0_4")->setText(duration);
            shown = rules.findChild<QLabel *>("lblCheck")->text();
            okEnabled = rules.findChild<QPushButton *>("btnOK")->isEnabled();
            return int(QDialog::Accepted);
        });
        h.action("Alarms1")->trigger();
        QCOMPARE(shown, problem);
        QCOMPARE(okEnabled, problem.isEmpty());
        const QStringList after = h.settings.load().alarmRules;
        if (!problem.isEmpty()) {
            QCOMPARE(after, before);
            QVERIFY(h.program->alarms().monitor().rules().empty());
            return;
        }
        QCOMPARE(after.size(), 1);
        const std::optional<AlarmRule> kept = loadAlarmRule(after[0]);
        QVERIFY(kept);
        QCOMPARE(kept->limit, 150.5);
        QCOMPARE(kept->duration, 3.0);
        QCOMPARE(h.program->alarms().monitor().rules(), std::vector<AlarmRule>{*kept});
    }
};

QTEST_MAIN(TestAlarmProgram)
#include "test_alarmprogram.moc"
