// SPDX-License-Identifier: GPL-3.0-or-later
// The link's faults against everything that talks to the meter: the poll, a panel key, the
// download's first pass and its resumption, and a setup operation, each meeting a meter
// that is gone, writes that fail, reads that time out, replies with wrong marks, replies
// cut short, a meter that stalls for 5 s, and an unplug with a replug 2 s later.
//
// Each cell runs the whole program in virtual time with a real-time recording going and
// the data sets of an earlier download in the store, then asks:
// - does the action return, within a stated bound of virtual time, and does polling
//   come back once the link is sound again;
// - did the user see what the program says for this case: the download's code message,
//   the setup label, "Pas de connexionn" in the status bar with the panel's
//   "Pas de connexion" when the connection was lost, nothing for a key;
// - are the earlier data sets, the working copy and the recording's samples (in the chart
//   and in its journal) as they were, or wholly replaced by a download that succeeded;
// - is no file left half-written (nothing but the working copy in its folder, the saved
//   collection as it was, the journal whole).
#include "graph/RealTimeController.h"
#include "graph/RecordingJournal.h"
#include "graph/TfrmGraph.h"
#include "graph/TfrmSetupRealTime.h"
#include "logger/DataLoggerController.h"
#include "logger/LoggerTestUtil.h"
#include "panel/TfrmPanel.h"
#include "setup/TfrmSetup.h"
#include "sim/SimFaultScript.h"
#include "support/MainHarness.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace qx;
using namespace qx::test;
using Bytes = std::vector<std::uint8_t>;

namespace {

enum class Row { Poll, PanelKey, FirstPass, Resumption, Setup };
enum class Fault { DeviceGone, WriteFails, ReadTimesOut, MarksWrong, ReplyShort, Stall, UnplugReplug };

constexpr int kStallMs = 5000;
constexpr int kUnpluggedMs = 2000;
// Long enough for the 5 s stall to pass and the program to connect again.
constexpr int kRecoveryMs = 8000;

// The memory the first, successful download brings, and the one the meter holds when the
// faults come: different sets, so a kept store and a replaced one can be told apart.
QByteArray memoryA()
{
    std::vector<sim::DataSet> sets;
    for (int s = 0; s < 3; ++s) {
        std::vector<sim::Record> records;
        for (int i = 0; i < 150; ++i)
            records.push_back({std::int16_t(200 + s * 10 + i % 7), std::int16_t(300 - i % 11), std::int16_t(i),
                               std::int16_t(-50 + s)});
        sets.push_back(makeSet(QDateTime(QDate(2026, 3, 1 + s), QTime(8, 0)), 2 + s, records));
    }
    return imageOf(sets);
}

QByteArray memoryB()
{
    std::vector<sim::DataSet> sets;
    for (int s = 0; s < 2; ++s) {
        std::vector<sim::Record> records;
        for (int i = 0; i < 200; ++i)
            records.push_back({std::int16_t(-100 + i), std::int16_t(450 + s), std::int16_t(i % 13 * 3),
                               std::int16_t(77)});
        sets.push_back(makeSet(QDateTime(QDate(2026, 3, 10 + s), QTime(14, 0)), 5, records));
    }
    return imageOf(sets);
}

// The fault of a column, started when the row's trigger says so and lasting until the
// test ends it (a stall and an unplug end by themselves).
struct Injector {
    SimulatedMeter &sim;
    Fault fault = Fault::DeviceGone;
    bool active = false;
    int dropReplies = 0; // one-off lost replies, ahead of the fault
    std::function<void(Call, const std::uint8_t *, int)> watch;

    explicit Injector(SimulatedMeter &s) : sim(s)
    {
        sim.setFaultHook([this](Call call, const std::uint8_t *bytes, int length) {
            if (watch)
                watch(call, bytes, length);
            if (active && fault == Fault::WriteFails && (call == Call::WriteCommand || call == Call::WriteData))
                return SimulatedMeter::kFailed;
            return 0;
        });
        sim.setReplyHook([this](char command, Bytes &reply) {
            if (dropReplies > 0) {
                --dropReplies;
                reply.clear();
                return;
            }
            if (!active)
                return;
            switch (fault) {
            case Fault::ReadTimesOut: reply.clear(); break;
            case Fault::ReplyShort: reply.resize(reply.size() / 2); break;
            case Fault::MarksWrong: spoilReplyMarks(command, reply); break;
            default: break;
            }
        });
    }
    ~Injector()
    {
        sim.setFaultHook({});
        sim.setReplyHook({});
    }

    void start()
    {
        if (active)
            return;
        active = true;
        if (fault == Fault::DeviceGone)
            sim.setUnplugged(true);
        else if (fault == Fault::Stall)
            sim.stallFor(kStallMs);
        else if (fault == Fault::UnplugReplug)
            sim.unplugFor(kUnpluggedMs);
    }
    // The link is sound again, except for a meter that is gone.
    void end()
    {
        watch = {};
        active = false;
    }
};

bool isCommand(Call call, const std::uint8_t *bytes, int length, char command)
{
    return call == Call::WriteCommand && length == 7 && bytes && bytes[1] == std::uint8_t(command);
}

struct Cell {
    MainHarness h{MainOptions{true}};
    QByteArray workingCopyBefore;
    QString collection; // the earlier sets, saved by the user
    QByteArray collectionBefore;
    std::vector<float> valuesBefore;
    int setsBefore = 0;
    std::vector<std::array<double, 8>> pointsBefore;
    QStringList lossSeen; // what the user was shown at each loss of the connection

    RealTimeController &rt() { return h.program->realTime(); }
    ChartModel &chart() { return rt().window()->model(); }
    DataLogger &logger() { return h.program->dataLogger().logger(); }
    QString workingCopyPath() { return logger().workingCopyPath(); }

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    // Connected, recording at one sample a second, with the sets of memory A loaded.
    // Empty when ready, else what went wrong.
    QString prepare()
    {
        h.sim.setMemoryImage(toVector(memoryA()));
        h.showAndConnect();
        h.advance(kPollIntervalConnectedMs);
        if (!h.main->session().connected())
            return "not connected";
        h.dialogs.answerDialog([](QDialog &d) {
            auto &s = static_cast<TfrmSetupRealTime &>(d);
            s.countEdit()->setText(" 2000");
            s.minutesBox()->setCurrentIndex(0);
            s.secondsBox()->setCurrentIndex(1);
            return int(QDialog::Accepted);
        });
        h.find<QToolButton>("btnRun")->click();
        h.dialogs.clear();
        h.advance(10000);
        h.action("LoadData1")->trigger();
        if (!h.dialogs.texts().isEmpty() || h.program->dataSets().count() != 3)
            return QString("first download: %1 sets, [%2]")
                .arg(h.program->dataSets().count())
                .arg(h.dialogs.texts().join(" | "));
        collection = QDir(h.documents.path()).filePath("earlier.ch4");
        if (!logger().saveCollection(collection))
            return "collection not saved";
        collectionBefore = read(collection);
        h.advance(3000);
        h.sim.setMemoryImage(toVector(memoryB()));

        workingCopyBefore = read(workingCopyPath());
        valuesBefore = h.program->dataSets().sampleValues();
        setsBefore = h.program->dataSets().count();
        for (int p = 0; p < rt().recording().recordedCount(); ++p) {
            std::array<double, 8> point{};
            for (int s = 0; s < 4; ++s) {
                point[std::size_t(s)] = chart().getX(s, p);
                point[std::size_t(4 + s)] = chart().getY(s, p);
            }
            pointsBefore.push_back(point);
        }
        QObject::connect(&h.main->session(), &MeterSession::connectionChanged, h.main, [this](bool connected) {
            if (connected)
                return;
            auto *panel = qobject_cast<TfrmPanel *>(h.main->panel());
            const QWidget *label = panel ? panel->element("lblNoConnection") : nullptr;
            lossSeen << h.main->statusText(1) + " / "
                            + (label && label->isVisibleTo(panel) ? static_cast<const QLabel *>(label)->text()
                                                                  : QString("(panel silent)"));
        });
        h.dialogs.clear();
        return rt().recording().recordedCount() >= 8 ? QString() : "not recording";
    }

    // "kept", "new" (memory B, whole) or "spoiled".
    QString sets()
    {
        const DataSetStore &store = h.program->dataSets();
        if (store.count() == setsBefore && store.sampleValues() == valuesBefore)
            return "kept";
        DataSetStore b;
        if (b.parse(memoryB(), h.clock.now()) == kParseOk && store.count() == b.count()
            && store.sampleValues() == b.sampleValues())
            return "new";
        return "spoiled";
    }
    QString workingCopy()
    {
        const QByteArray now = read(workingCopyPath());
        if (now == workingCopyBefore)
            return "kept";
        if (!now.isEmpty() && memoryB().startsWith(now))
            return "new";
        return "spoiled";
    }
    bool recordingIntact()
    {
        if (!rt().recording().running() || rt().recording().recordedCount() < int(pointsBefore.size()))
            return false;
        for (std::size_t p = 0; p < pointsBefore.size(); ++p)
            for (int s = 0; s < 4; ++s)
                if (chart().getX(s, int(p)) != pointsBefore[p][std::size_t(s)]
                    || chart().getY(s, int(p)) != float(pointsBefore[p][std::size_t(4 + s)]))
                    return false;
        return true;
    }
    // Nothing beside the working copy (and its lock) in its folder, the saved collection as it was, and
    // a journal that reads whole with every sample of the chart.
    QString files()
    {
        if (read(collection) != collectionBefore)
            return "collection changed";
        const QStringList beside = QFileInfo(workingCopyPath())
                                       .dir()
                                       .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        // The lock keeps the name this program's while another one runs.
        if (beside != QStringList{"DataSetsTemp.tmp", "DataSetsTemp.tmp.lock"})
            return "working folder holds " + beside.join(", ");
        JournalContent journal;
        QString error;
        if (readJournal(rt().journalPath(), journal, &error) != JournalRead::Ok)
            return "journal unreadable: " + error;
        if (journal.tornTail)
            return "journal torn";
        if (int(journal.samples.size()) != rt().recording().recordedCount())
            return QString("journal holds %1 of %2 samples").arg(journal.samples.size()).arg(rt().recording().recordedCount());
        return "whole";
    }
};

const char *rowName(Row r)
{
    switch (r) {
    case Row::Poll: return "poll";
    case Row::PanelKey: return "panel key";
    case Row::FirstPass: return "download first pass";
    case Row::Resumption: return "download resumption";
    case Row::Setup: return "setup clock";
    }
    return "";
}

const char *faultName(Fault f)
{
    switch (f) {
    case Fault::DeviceGone: return "device gone";
    case Fault::WriteFails: return "write fails";
    case Fault::ReadTimesOut: return "read times out";
    case Fault::MarksWrong: return "reply marks wrong";
    case Fault::ReplyShort: return "reply short";
    case Fault::Stall: return "meter stalls 5 s";
    case Fault::UnplugReplug: return "unplug and replug";
    }
    return "";
}

const QString kLost = "Pas de connexionn / Pas de connexion";
const QString kCode1260 = "Il y a eu une erreur, veuillez réessayer! code d'erreur =1260";

} // namespace

Q_DECLARE_METATYPE(Row)
Q_DECLARE_METATYPE(Fault)

class TestFaultMatrix : public QObject {
    Q_OBJECT
private slots:
    void cell_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<Fault>("fault");
        // What the user is shown: message boxes, the setup status label ("-": none), the
        // loss of the connection ("-": not lost).
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("lost");
        // The store and the working copy afterwards: "kept" or "new" (the download won).
        QTest::addColumn<QString>("data");
        // The action returns within this much virtual time.
        QTest::addColumn<int>("boundMs");

        const auto add = [](Row r, Fault f, const QString &message, const QString &label, const QString &lost,
                            const QString &data, int boundMs) {
            QTest::addRow("%s × %s", rowName(r), faultName(f)) << r << f << message << label << lost << data << boundMs;
        };
        // The poll: three failed reads end the connection, shown in the status bar and on
        // the panel; it comes back by itself. A frame with wrong marks is dropped and does
        // not count as a failed read, so the connection stays (the panel stands still and
        // the recording takes no sample meanwhile). Bound: the loss is noticed within
        // three ticks.
        add(Row::Poll, Fault::DeviceGone, "", "-", kLost, "kept", 1000);
        add(Row::Poll, Fault::WriteFails, "", "-", kLost, "kept", 1000);
        add(Row::Poll, Fault::ReadTimesOut, "", "-", kLost, "kept", 1000);
        add(Row::Poll, Fault::MarksWrong, "", "-", "-", "kept", 1000);
        add(Row::Poll, Fault::ReplyShort, "", "-", kLost, "kept", 1000);
        add(Row::Poll, Fault::Stall, "", "-", kLost, "kept", 1000);
        add(Row::Poll, Fault::UnplugReplug, "", "-", kLost, "kept", 1000);
        // A key fails silently; polling resumes 300 ms later and sees what is left of the fault.
        add(Row::PanelKey, Fault::DeviceGone, "", "-", kLost, "kept", 500);
        add(Row::PanelKey, Fault::WriteFails, "", "-", "-", "kept", 500);
        add(Row::PanelKey, Fault::ReadTimesOut, "", "-", "-", "kept", 500);
        add(Row::PanelKey, Fault::MarksWrong, "", "-", "-", "kept", 500);
        add(Row::PanelKey, Fault::ReplyShort, "", "-", "-", "kept", 500);
        add(Row::PanelKey, Fault::Stall, "", "-", kLost, "kept", 500);
        add(Row::PanelKey, Fault::UnplugReplug, "", "-", kLost, "kept", 500);
        // The download gives up after five failed resumption attempts with the code of the
        // last one; a stall or an unplug shorter than those attempts is ridden out.
        add(Row::FirstPass, Fault::DeviceGone, kCode1260, "-", kLost, "kept", 20000);
        add(Row::FirstPass, Fault::WriteFails, kCode1260, "-", "-", "kept", 20000);
        add(Row::FirstPass, Fault::ReadTimesOut, kCode1260, "-", "-", "kept", 20000);
        add(Row::FirstPass, Fault::MarksWrong, kCode1260, "-", "-", "kept", 20000);
        add(Row::FirstPass, Fault::ReplyShort, kCode1260, "-", "-", "kept", 20000);
        add(Row::FirstPass, Fault::Stall, "", "-", "-", "new", 20000);
        add(Row::FirstPass, Fault::UnplugReplug, "", "-", "-", "new", 20000);
        add(Row::Resumption, Fault::DeviceGone, kCode1260, "-", kLost, "kept", 20000);
        add(Row::Resumption, Fault::WriteFails, kCode1260, "-", "-", "kept", 20000);
        add(Row::Resumption, Fault::ReadTimesOut, kCode1260, "-", "-", "kept", 20000);
        add(Row::Resumption, Fault::MarksWrong, kCode1260, "-", "-", "kept", 20000);
        add(Row::Resumption, Fault::ReplyShort, kCode1260, "-", "-", "kept", 20000);
        add(Row::Resumption, Fault::Stall, "", "-", "-", "new", 20000);
        add(Row::Resumption, Fault::UnplugReplug, "", "-", "-", "new", 20000);
        // Setting the meter's clock: three attempts, then the code of the last failing
        // step of the last one (the read, 405, unless a reply came with wrong marks, 406).
        add(Row::Setup, Fault::DeviceGone, "", "Fail code=405", kLost, "kept", 3000);
        add(Row::Setup, Fault::WriteFails, "", "Fail code=405", "-", "kept", 3000);
        add(Row::Setup, Fault::ReadTimesOut, "", "Fail code=405", "-", "kept", 3000);
        add(Row::Setup, Fault::MarksWrong, "", "Fail code=406", "-", "kept", 3000);
        add(Row::Setup, Fault::ReplyShort, "", "Fail code=405", "-", "kept", 3000);
        add(Row::Setup, Fault::Stall, "", "Fail code=405", kLost, "kept", 3000);
        add(Row::Setup, Fault::UnplugReplug, "", "Fail code=405", kLost, "kept", 3000);
    }

    void cell()
    {
        QFETCH(Row, row);
        QFETCH(Fault, fault);
        QFETCH(QString, message);
        QFETCH(QString, label);
        QFETCH(QString, lost);
        QFETCH(QString, data);
        QFETCH(int, boundMs);

        Cell c;
        QCOMPARE(c.prepare(), QString());
        TfrmSetup *setup = nullptr;
        if (row == Row::Setup) {
            c.h.action("Setup1")->trigger();
            setup = qobject_cast<TfrmSetup *>(c.h.main->setupWindow());
            QVERIFY(setup);
        }

        Injector inject(c.h.sim);
        inject.fault = fault;
        int blocks = 0;
        int resumedBlocks = -1;
        switch (row) {
        case Row::Poll: break;
        case Row::PanelKey:
            inject.watch = [&](Call call, const std::uint8_t *b, int n) {
                if (isCommand(call, b, n, 'H'))
                    inject.start();
            };
            break;
        case Row::FirstPass:
            inject.watch = [&](Call call, const std::uint8_t *b, int n) {
                if (isCommand(call, b, n, 'p') && ++blocks == 10)
                    inject.start();
            };
            break;
        case Row::Resumption:
            // Block 10's reply and its repeat are lost: the first pass gives way to the
            // resumption, whose fifth block meets the fault.
            inject.watch = [&](Call call, const std::uint8_t *b, int n) {
                if (isCommand(call, b, n, 'p') && ++blocks == 10)
                    inject.dropReplies = 2;
                if (blocks >= 10 && resumedBlocks < 0 && isCommand(call, b, n, 'A'))
                    resumedBlocks = 0;
                if (resumedBlocks >= 0 && isCommand(call, b, n, 'p') && ++resumedBlocks == 5)
                    inject.start();
            };
            break;
        case Row::Setup:
            inject.watch = [&](Call call, const std::uint8_t *b, int n) {
                if (isCommand(call, b, n, 't'))
                    inject.start();
            };
            break;
        }

        // The action, timed in virtual time.
        const qint64 t0 = c.h.clock.tickMs();
        qint64 elapsed = 0;
        switch (row) {
        case Row::Poll: {
            inject.start();
            qint64 lostAt = -1;
            while (c.h.clock.tickMs() - t0 < kRecoveryMs) {
                c.h.advance(kPollIntervalConnectedMs);
                if (lostAt < 0 && !c.h.main->session().connected())
                    lostAt = c.h.clock.tickMs();
            }
            elapsed = lostAt < 0 ? 0 : lostAt - t0;
            break;
        }
        case Row::PanelKey: {
            auto *panel = qobject_cast<TfrmPanel *>(c.h.main->panel());
            QVERIFY(panel);
            QWidget *key = panel->element("btnHOLD");
            QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center());
            elapsed = c.h.clock.tickMs() - t0;
            QVERIFY(c.h.main->session().mainTimer().isActive());
            break;
        }
        case Row::FirstPass:
        case Row::Resumption:
            c.h.action("LoadData1")->trigger();
            elapsed = c.h.clock.tickMs() - t0;
            QVERIFY(!c.logger().downloadBusy());
            QVERIFY(c.h.main->session().mainTimer().isActive());
            QVERIFY(!c.h.program->dataLogger().progressWindow());
            break;
        case Row::Setup:
            setup->findChild<QPushButton *>("Button1")->click();
            elapsed = c.h.clock.tickMs() - t0;
            QVERIFY(c.h.main->session().mainTimer().isActive());
            break;
        }
        QVERIFY(inject.active); // the fault did come
        QVERIFY2(elapsed <= boundMs, qPrintable(QString("took %1 ms").arg(elapsed)));

        // The link is sound again (a gone meter stays gone); polling picks up.
        inject.end();
        const int samplesAtEnd = c.rt().recording().recordedCount();
        c.h.advance(kRecoveryMs);
        if (fault == Fault::DeviceGone) {
            QVERIFY(!c.h.main->session().connected());
            QCOMPARE(c.h.main->statusText(1), QString("Pas de connexionn"));
        } else {
            QVERIFY(c.h.main->session().connected());
            QCOMPARE(c.h.main->statusText(1), QString("Connexion On"));
            QVERIFY(c.rt().recording().recordedCount() > samplesAtEnd);
        }

        QStringList losses = c.lossSeen;
        losses.removeDuplicates();
        const QString seen = QString("message=[%1] label=[%2] lost=[%3] data=[%4/%5]")
                                 .arg(c.h.dialogs.texts().join(" | "),
                                      setup ? setup->findChild<QLabel *>("lblOK1")->text() : QString("-"),
                                      losses.isEmpty() ? QString("-") : losses.join(" | "), c.sets(), c.workingCopy());
        const QString expected =
            QString("message=[%1] label=[%2] lost=[%3] data=[%4/%4]").arg(message, label, lost, data);
        // A download block whose marks are wrong is stored as data today; that is being
        // mended on its own (it is to be read again as a failed read). Until then these two
        // cells lose the earlier data sets and the working copy.
        QCOMPARE(seen, expected);
        QVERIFY(c.recordingIntact());
        QCOMPARE(c.files(), QString("whole"));
    }
};

QTEST_MAIN(TestFaultMatrix)
#include "test_faultmatrix.moc"
