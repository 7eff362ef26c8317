// SPDX-License-Identifier: GPL-3.0-or-later
// The front panel on the simulated meter: it shows what the meter shows, and its keys
// operate the meter.
#include "panel/TfrmPanel.h"
#include "support/MainHarness.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QTest>

using namespace qx;
using namespace qx::test;
using Call = SimulatedMeter::Call;

namespace {

// Null once the panel has been closed, and null too if the widget is not a TfrmPanel.
TfrmPanel *panelOf(MainHarness &h) { return qobject_cast<TfrmPanel *>(h.main->panel()); }

// Visibility relative to the panel, so a label can be checked whether or not the main window is on
// screen.
bool shown(TfrmPanel *p, const char *name) { return p->element(name)->isVisibleTo(p); }

// A left click at the element's centre.
void click(TfrmPanel *p, const char *key)
{
    QWidget *w = p->element(key);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Key reports only: seven-byte writes that are neither reading (A) nor identity (K) commands.
std::vector<std::vector<std::uint8_t>> keyReports(const SimulatedMeter &sim)
{
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto &e : sim.log())
        if (e.call == Call::WriteCommand && e.bytes.size() == 7 && e.bytes[1] != 'A' && e.bytes[1] != 'K')
            out.push_back(e.bytes);
    return out;
}

} // namespace

class TestPanel : public QObject {
    Q_OBJECT
private slots:
    void placedAndCaptioned()
    {
        MainHarness h;
        h.main->show();
        TfrmPanel *p = panelOf(h);
        QVERIFY(p);
        auto *sub = qobject_cast<QMdiSubWindow *>(p->parentWidget());
        // The panel's sub-window sits at the top-left corner of the main window's area.
        QCOMPARE(sub->pos(), QPoint(0, 0));
        QCOMPARE(sub->windowTitle(), QString("PANEL"));
        QCOMPARE(p->findChild<QWidget *>("PanelClient")->size(), QSize(314, 713));
        QVERIFY(shown(p, "lblNoConnection"));
        QCOMPARE(static_cast<QLabel *>(p->element("lblNoConnection"))->text(), QString("Pas de connexion"));
        QCOMPARE(p->element("btnClose")->toolTip(), QString("Fermer le panneau de contrôle"));
        QCOMPARE(p->element("btnMMA")->cursor().shape(), Qt::PointingHandCursor);
        // Before the first frame: digits and the TYPE caption shown, flags hidden.
        QVERIFY(shown(p, "T3D2") && shown(p, "imgType") && shown(p, "T1_P"));
        QVERIFY(!shown(p, "imgHOLD") && !shown(p, "imgBat3") && !shown(p, "imgblutooth"));
        // Every picture came from the resources.
        QCOMPARE(int(h.program->context().glyphs.large.size()), 25);
        QCOMPARE(int(h.program->context().glyphs.small.size()), 25);
        QCOMPARE(static_cast<QLabel *>(p->element("imgPanel"))->pixmap().size(), QSize(314, 727));
        for (const char *name : {"imgT1C", "imgBat0", "lblMAX", "imgRecall", "T4_P"}) {
            auto *img = static_cast<QLabel *>(p->element(name));
            // The element's name is the failure message; each picture must be loaded and fill its
            // label exactly.
            QVERIFY2(!img->pixmap().isNull() && img->pixmap().size() == img->size(), name);
        }
    }

    void mirrorsTheMetersDisplay()
    {
        MainHarness h;
        // Automatic readings are off, so the values set below stay fixed across frames.
        h.sim.setAutoReadings(false);
        h.sim.setReading(0, 23.4);
        h.sim.setOverRange(1, true);
        h.sim.setOpen(3, true);
        h.showAndConnect();
        TfrmPanel *p = panelOf(h);
        QVERIFY(!shown(p, "lblNoConnection"));
        h.advance(kPollIntervalConnectedMs);
        // The first frame redraws all 16 digit places, four per display by the indices checked
        // below.
        QCOMPARE(p->lastRedrawCount(), 16); // the first frame draws every digit
        h.advance(kPollIntervalConnectedMs);
        QCOMPARE(p->lastRedrawCount(), 0);  // unchanged display: nothing redrawn

        const std::array<int, 4> t1 = {p->model().cachedDigit(0), p->model().cachedDigit(1),
                                       p->model().cachedDigit(2), p->model().cachedDigit(3)};
        // 23.4 fills the first display as a blank and then 2, 3, 4.
        QCOMPARE(t1, (std::array<int, 4>{kBlankGlyph, 2, 3, 4}));
        // An over-range second display shows OL: glyph 0 for the O at index 5, then the letter L
        // at index 6.
        QCOMPARE(int(p->model().cachedDigit(5)), 0);              // T2 "OL"
        QCOMPARE(int(p->model().cachedDigit(6)), kLetterLGlyph);
        for (int i = 12; i < 16; ++i)
            QCOMPARE(int(p->model().cachedDigit(i)), kMinusGlyph); // T4 "----"
        QVERIFY(shown(p, "imgT1C") && !shown(p, "imgT1F"));

        // The key changes the meter itself; the panel only shows F once the next frame reports it.
        click(p, "btnCF");
        h.advance(kPollIntervalConnectedMs);
        QVERIFY(h.sim.fahrenheit());
        QVERIFY(shown(p, "imgT1F") && !shown(p, "imgT1C"));

        click(p, "btnHOLD");
        h.advance(kPollIntervalConnectedMs);
        QVERIFY(shown(p, "imgHOLD"));
        // The new reading changes nothing on screen while HOLD is on.
        h.sim.setReading(0, 88.8);
        h.advance(3 * kPollIntervalConnectedMs);
        QCOMPARE(p->lastRedrawCount(), 0); // held: the digits stay

        click(p, "btnRec");
        h.advance(kPollIntervalConnectedMs);
        QVERIFY(h.sim.loggerRecording());
        QVERIFY(shown(p, "imgREC"));
    }

    // While the meter does not answer, the last readings stay dimmed beside "Pas de
    // connexion", so they are not taken for current ones; back at full contrast once
    // it answers again.
    void digitsDimWhileDisconnected()
    {
        MainHarness h;
        h.sim.setAutoReadings(false);
        h.sim.setReading(0, 88.8);
        h.showAndConnect();
        TfrmPanel *p = panelOf(h);
        h.advance(kPollIntervalConnectedMs);
        // Counts pixels with lightness under 90 in the four digit widgets, grabbed from their
        // parent so the count reflects what the window paints there.
        const auto darkPixels = [p] {
            int dark = 0;
            for (const char *name : {"T1D1", "T1D2", "T1D3", "Image17"}) {
                QWidget *digit = p->element(name);
                const QImage image = digit->parentWidget()->grab(digit->geometry()).toImage();
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        dark += QColor(image.pixel(x, y)).lightness() < 90;
            }
            return dark;
        };
        const int connected = darkPixels();
        // More than 100 dark pixels shows the digits are really drawn before dimming is measured.
        QVERIFY(connected > 100);
        h.sim.setUnplugged(true);
        // Three disconnected intervals give the session time to notice the meter is gone.
        h.advance(3 * kPollIntervalDisconnectedMs);
        QVERIFY(shown(p, "lblNoConnection"));
        const int away = darkPixels();
        // Dimmed means fewer than a quarter as many dark pixels as when connected.
        QVERIFY2(away * 4 < connected, qPrintable(QString("%1 dark pixels, %2 connected").arg(away).arg(connected)));
        h.sim.setUnplugged(false);
        h.advance(2 * kPollIntervalDisconnectedMs);
        QVERIFY(!shown(p, "lblNoConnection"));
        // Reconnected, the digits return to exactly their former darkness.
        QCOMPARE(darkPixels(), connected);
    }

    void keyReportsOnTheMeter()
    {
        MainHarness h;
        h.showAndConnect();
        TfrmPanel *p = panelOf(h);
        h.sim.clearLog();
        // Six keys, one report each.
        for (const char *key : {"btnHOLD", "btnCF", "btnRec", "btnRecall", "btnBackLight", "btnMem"})
            click(p, key);
        // A double click as the window system delivers it: a click, then the double click.
        QWidget *mma = p->element("btnMMA");
        QTest::mouseClick(mma, Qt::LeftButton, {}, mma->rect().center());
        QTest::mouseDClick(mma, Qt::LeftButton, {}, mma->rect().center());
        const auto reports = keyReports(h.sim);
        QString letters;
        for (const auto &r : reports) {
            letters += QChar(r[1]);
            // Every report has the same frame; only the letter at index 1 varies.
            const std::vector<std::uint8_t> expected = {0x02, r[1], 0x00, 0x00, 0x00, 0x00, 0x03};
            QCOMPARE(r, expected);
        }
        // H C E R B m from the six keys, then M for the click and N for the double click on
        // MAX/MIN/AVG.
        QCOMPARE(letters, QString("HCERBmMN"));
        // No key caused a dialog.
        QVERIFY(h.dialogs.shown().empty());
    }

    // MAX/MIN/AVG: a double click is a click and then the double click, M then N, whether
    // the window system delivers the first click itself or only the double click.
    void maxMinDoubleClickSendsMThenN_data()
    {
        QTest::addColumn<QString>("gestures"); // c click, p press, r release, d double click
        QTest::addColumn<QString>("letters");
        QTest::newRow("press release press double release") << "prpdr" << "MN";
        QTest::newRow("double click alone") << "d" << "MN";
        QTest::newRow("click then double click") << "cd" << "MN";
        // A click after a double click starts over with a fresh M.
        QTest::newRow("double click then click") << "dc" << "MNM";
        QTest::newRow("two double clicks") << "prpdrprpdr" << "MNMN";
        // A HOLD click in between breaks the pair: the double click then sends its own M before N.
        QTest::newRow("click elsewhere between") << "cHd" << "MHMN";
    }
    void maxMinDoubleClickSendsMThenN()
    {
        QFETCH(QString, gestures);
        QFETCH(QString, letters);
        MainHarness h;
        h.showAndConnect();
        TfrmPanel *p = panelOf(h);
        QWidget *mma = p->element("btnMMA");
        const QPoint at = mma->rect().center();
        h.sim.clearLog();
        // Gestures are played in order on the MAX/MIN/AVG key, except H, which clicks HOLD.
        for (QChar g : gestures) {
            switch (g.toLatin1()) {
            case 'c': QTest::mouseClick(mma, Qt::LeftButton, {}, at); break;
            case 'p': QTest::mousePress(mma, Qt::LeftButton, {}, at); break;
            case 'r': QTest::mouseRelease(mma, Qt::LeftButton, {}, at); break;
            case 'd': QTest::mouseDClick(mma, Qt::LeftButton, {}, at); break;
            case 'H': click(p, "btnHOLD"); break;
            }
        }
        QString sent;
        for (const auto &r : keyReports(h.sim))
            sent += QChar(r[1]);
        QCOMPARE(sent, letters);
    }

    void keyWhileUnpluggedPausesPollingSilently()
    {
        MainHarness h;
        h.showAndConnect();
        TfrmPanel *p = panelOf(h);
        h.sim.setUnplugged(true);
        h.sim.clearLog();
        Timer &mainTimer = h.main->session().mainTimer();
        bool stoppedDuring = false;
        // Called on each simulated call; on every open it notes whether polling had been stopped
        // by then.
        h.sim.setFaultHook([&](Call c, const std::uint8_t *, int) {
            if (c == Call::Open)
                stoppedDuring = stoppedDuring || !mainTimer.isActive();
            return 0;
        });
        const qint64 before = h.clock.tickMs();
        // The unplugged meter does not answer the key, and nothing is shown to the user about it.
        QCOMPARE(p->keys().press('H'), int(kKeyNoReply));
        QVERIFY(stoppedDuring);
        // The key waited longer than the failure pause in virtual time before returning.
        QVERIFY(h.clock.tickMs() - before > kKeyFailurePauseMs);
        // Polling is running again after the pause.
        QVERIFY(mainTimer.isActive());
        // No poll ran during the pause.
        for (const auto &e : h.sim.log())
            QVERIFY(!(e.call == Call::WriteCommand && e.bytes[1] == 'A'));
        // Silent: no dialog was shown.
        QVERIFY(h.dialogs.shown().empty());
    }

    void recordFullFlashesRecAndFullTogether()
    {
        MainHarness h;
        h.showAndConnect();
        TfrmPanel *p = panelOf(h);
        // Record full is set while the REC and FULL bits say otherwise; only the record-full flag
        // is expected to drive the flashing.
        h.sim.setReplyHook([](char c, std::vector<std::uint8_t> &r) {
            if (c == 'A') {
                r[3] |= 0x10;   // record full
                r[56] &= 0xFE;  // REC bit off: must not matter
                r[55] |= 0x01;  // FULL bit on: must not matter
            }
        });
        h.advance(kPollIntervalConnectedMs);
        QVERIFY(h.main->session().recFullTimer().isActive());
        // Before the first flash tick REC is hidden, although the meter is recording full.
        const bool before = shown(p, "imgREC");
        QVERIFY(!before);
        // Flash ticks come every 500 ms and switch REC and FULL on and off together.
        h.advance(500); // first flash tick: on
        QVERIFY(shown(p, "imgREC") && shown(p, "imgFULL"));
        h.advance(500);
        QVERIFY(!shown(p, "imgREC") && !shown(p, "imgFULL"));
    }

    void closingForgetsAndMenuRecreates()
    {
        MainHarness h;
        h.main->show();
        TfrmPanel *p = panelOf(h);
        click(p, "btnClose");
        // Closing deletes the panel later; the deferred delete is forced here so its absence can
        // be checked at once.
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!h.main->panel());
        QVERIFY(!h.action("ControlPanel1")->isChecked());
        // A second of ticks and flashes passes with no panel, which must be tolerated.
        h.advance(1000); // ticks and flashes skip the missing panel
        // The menu action builds a new panel and checks itself again.
        h.action("ControlPanel1")->trigger();
        QVERIFY(h.main->panel());
        QVERIFY(h.action("ControlPanel1")->isChecked());
    }
};

// Widgets are shown, so a full application object is needed.
QTEST_MAIN(TestPanel)
#include "test_panel.moc"
