// SPDX-License-Identifier: GPL-3.0-or-later
// The data logger's windows in the running program: the progress and choice dialogs, the
// table window and the table-to-graph button's enabling, and the load command from the
// main window with its progress window, hourglass and messages.
#include "LoggerTestUtil.h"
#include "logger/DataLoggerController.h"
#include "logger/TfrmList.h"
#include "logger/TfrmOpenSave.h"
#include "logger/LoggerProgress.h"
#include "logger/DataSetGrid.h"
#include "core/DayCount.h"
#include "core/Formats.h"
#include "support/GraphRig.h"

#include <QDir>
#include <QFile>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

using namespace qx;
using namespace qx::test;

namespace {

// A connected program whose meter holds `sets`.
void connectWith(MainHarness &h, const std::vector<sim::DataSet> &sets)
{
    // The meter's memory is replaced before the program polls, so the first connection already
    // sees these sets. Advancing one disconnected poll interval is expected to be enough to
    // connect, and the check below makes sure of it.
    h.sim.setMemoryImage(SimulatedMeter::buildMemoryImage(sets));
    h.advance(kPollIntervalDisconnectedMs);
    QVERIFY(h.main->session().connected());
    // Messages shown while connecting are dropped, so a test's later look at h.dialogs.messages()
    // holds only what its own command showed.
    h.dialogs.clear();
}

// Null when no data logger window exists; openingACollectionSaysWhatHappened relies on that to
// prove that no empty window was left behind.
TfrmGraph *dataLoggerWindow(MainHarness &h) { return h.program->dataLogger().window(); }
bool unsavedDataSets(MainHarness &h) { return h.program->dataLogger().logger().unsavedDataSets(); }

// Collects every cell's text row by row, in column order, with an empty string for a cell that has
// no item. Two grids then compare equal only when they have the same shape and the same texts.
QList<QStringList> gridTexts(const QTableWidget &grid)
{
    QList<QStringList> rows;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.columnCount(); ++c)
            row << (grid.item(r, c) ? grid.item(r, c)->text() : QString());
        rows << row;
    }
    return rows;
}

// Clicks the centre of the row's first cell as a user would, so the selection change takes the
// same path as a mouse click. The row must have an item in column 0.
void clickRow(QTableWidget &grid, int row)
{
    // visualItemRect is in viewport coordinates, which is why the click goes to the viewport and
    // not to the table widget itself.
    const QRect cell = grid.visualItemRect(grid.item(row, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
}

// What the chart holds: every X and Y of every series.
struct ChartData {
    int series = 0;
    int points = 0;
    // Point-major order: for 4 series and 2 points, x holds (s0,p0), (s1,p0), (s2,p0), (s3,p0),
    // then (s0,p1) to (s3,p1). This is the same order as the store's samples.
    std::vector<double> x;
    std::vector<float> y;
    // The defaulted comparison checks both counts and every X and Y exactly, so downloadSaveOpen
    // passes only when a saved and reopened collection gives identical values.
    bool operator==(const ChartData &) const = default;
};
// Reads the chart one point at a time across all its series, so two charts that hold the same
// values in the same order give equal ChartData.
ChartData chartData(ChartModel &m)
{
    ChartData d{m.seriesCount(), m.pointCount(), {}, {}};
    for (int p = 0; p < d.points; ++p)
        for (int s = 0; s < d.series; ++s) {
            d.x.push_back(m.getX(s, p));
            d.y.push_back(m.getY(s, p));
        }
    return d;
}

// The start shared by the sets built in several tests; chart X values and the txtStartTime text
// are checked against it.
const QDateTime kSetStart(QDate(2025, 11, 3), QTime(14, 0, 0));

// Every TfrmScope among the top-level widgets. An empty list is the tests' proof that no progress
// window was left open, and a single visible scope marks the progress being shown.
QList<TfrmScope *> scopes()
{
    QList<TfrmScope *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *s = qobject_cast<TfrmScope *>(w))
            out << s;
    return out;
}

// Columns too narrow for a text of theirs, as "column row: text" (row -1: the heading). A
// cell shows its text whole when the column holds the text in the grid's font, the item's
// margin (focus frame margin + 1) on both sides and the grid line.
QStringList clippedCells(const QTableView &grid, const std::vector<int> &laidOut)
{
    QStringList clipped;
    const QAbstractItemModel *m = grid.model();
    const QFontMetrics fm(grid.font());
    // Both item margins plus the grid line. If the style's focus frame margin were 2, this would
    // give 2 × (2 + 1) + 1 = 7 pixels added to each text's advance.
    const int margins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 1;
    for (int c = 0; c < m->columnCount(); ++c) {
        const int width = grid.columnWidth(c);
        // laidOut holds the designed width of each column and needs an entry for every model
        // column. A column narrower than designed is reported even when its texts fit.
        if (width < laidOut[std::size_t(c)])
            clipped << QString("%1: narrower than laid out (%2)").arg(c).arg(width);
        // The header's size hint is what the heading text needs, so a heading that would be cut is
        // reported as row -1.
        if (width < grid.horizontalHeader()->sectionSizeHint(c))
            clipped << QString("%1 -1: %2").arg(c).arg(m->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < m->rowCount(); ++r) {
            // Every row is measured, not only those on screen, so a long value in the last row
            // counts as much as one in the first.
            const QString text = m->data(m->index(r, c)).toString();
            if (width < fm.horizontalAdvance(text) + margins)
                clipped << QString("%1 %2: %3").arg(c).arg(r).arg(text);
        }
    }
    // An empty list means every column holds its heading and all of its texts.
    return clipped;
}

} // namespace

class TestLoggerWindows : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    // Points HOME, the XDG config folder and QSettings' user scope into a temporary folder before
    // any test builds the program. The settings each program run reads and writes then start fresh
    // and stay out of the user's own; the AutoFitY1 check in dataSetsAreFittedWhenShown rests on
    // this.
    void initTestCase()
    {
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/.config").toUtf8());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.path() + "/settings");
    }
    // Several tests change the default locale. Setting it back to C after each test keeps one
    // test's date and number notation out of the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void scopeStartsHidden()
    {
        // A scope built without a show call has none of its controls visible; each show function
        // below is expected to reveal its own set.
        TfrmScope scope;
        QVERIFY(scope.visibleControls().isEmpty());
        QVERIFY(scope.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(scope.windowFlags() & Qt::WindowMinimizeButtonHint));
        QCOMPARE(scope.bitBtn2()->text(), "Annuler");
        QVERIFY(scope.radAll()->isChecked());
    }

    void scopeForms()
    {
        // The byte total becomes both the label text and the bar's maximum. The download progress
        // is shown without its cancel button and is not modal. The unique_ptr owns the window
        // because it has no parent.
        std::unique_ptr<TfrmScope> download(showDownloadProgress(nullptr, 1024));
        QCOMPARE(download->windowTitle(), "Récupération des données en cours");
        QCOMPARE(download->visibleControls(),
                 (QStringList{"SText1", "lblBytesReceived", "SText2", "lblTotalBytes", "Progress1"}));
        QCOMPARE(download->sText1()->text(), "octet reçus");
        QCOMPARE(download->sText2()->text(), "Octets totaux ");
        QCOMPARE(download->lblTotalBytes()->text(), "1024");
        QCOMPARE(download->lblBytesReceived()->text(), "0");
        QCOMPARE(download->progress()->maximum(), 1024);
        QCOMPARE(download->progress()->value(), 0);
        QVERIFY(download->isVisible());
        QVERIFY(!download->isModal());

        // The graph progress takes its step count as the bar's maximum and, unlike the download,
        // shows BitBtn2 so the user can cancel.
        std::unique_ptr<TfrmScope> graph(showGraphProgress(nullptr, 7));
        QCOMPARE(graph->windowTitle(), "Graphique en cours");
        QCOMPARE(graph->visibleControls(), (QStringList{"SText1", "Progress1", "BitBtn2"}));
        QCOMPARE(graph->sText1()->text(), "Graphique.....");
        QCOMPARE(graph->progress()->maximum(), 7);

        // In a progress, Annuler only marks the dialog; the loop decides.
        graph->bitBtn2()->click();
        // The click sets the cancelled flag and the Rejected result, yet the window stays shown;
        // closing it is left to the code running the progress.
        QVERIFY(graph->cancelled());
        QCOMPARE(graph->result(), int(QDialog::Rejected));
        QVERIFY(graph->isVisible());
    }

    void openSaveTexts_data()
    {
        QTest::addColumn<int>("use");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("sets");
        QTest::addColumn<QString>("single");
        const int save = int(TfrmOpenSave::Use::Save);
        const int open = int(TfrmOpenSave::Use::Open);
        // addRow formats the row name with the locale, giving "save, fr_FR" and "save, en_US"; the
        // save texts are expected to be the same in both.
        for (const char *loc : {"fr_FR", "en_US"})
            QTest::addRow("save, %s", loc) << save << loc << "Sauvegarder fichier"
                                           << "Enregistrer l'ensemble des acquisitions en fichier collection(*.ch4)"
                                           << "Enregistrer l'acquisition selectionnée en un fichier";
        // The open dialog's single-file text depends on the locale: the fr_FR row expects no CSV
        // pattern, while the en_US row lists *.CSV.
        QTest::newRow("open, comma") << open << "fr_FR" << "Ouvrir fichier" << "Ouvrir un fichier collection (*CH4)"
                                     << "Ouvrir un seul fichier (*TXT,*GHF)";
        QTest::newRow("open, point") << open << "en_US" << "Ouvrir fichier" << "Ouvrir un fichier collection (*CH4)"
                                     << "Ouvrir un seul fichier(*.TXT,*.CSV,*.GHF)";
    }
    void openSaveTexts()
    {
        QFETCH(int, use);
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        // The dialog takes its use at construction, so its captions follow the default locale in
        // force at that moment.
        TfrmOpenSave d{TfrmOpenSave::Use(use)};
        // QTEST compares the value with the data column of the given name.
        QTEST(d.windowTitle(), "caption");
        QTEST(d.btnOpenSets()->text(), "sets");
        QTEST(d.btnOpenSingleSet()->text(), "single");
        QCOMPARE(d.cancelButton()->text(), "Annuler");
        // openSaveResults finds the cancel button by this object name.
        QCOMPARE(d.cancelButton()->objectName(), "Button1");
        QVERIFY(d.windowFlags() & Qt::WindowStaysOnTopHint);
    }

    // The collection dialogs' filters as Qt's file dialogs read them.
    void collectionFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        QTest::newRow("save") << collectionSaveFilter()
                              << "Data Set Collection file(*.ch4,only for QX736) (*.CH4)";
        QTest::newRow("open") << collectionOpenFilter() << "Data Sets Collection (*.CH4)";
        // Worked example: each description|patterns pair becomes "description (patterns)", with
        // ';' turned into a space, and the pairs are joined by ";;". "Graph (*.ghf)" already ends
        // with its pattern, so the pattern is not added a second time.
        QTest::newRow("two, patterns by ';'") << "Texte|*.txt;*.csv|Graph (*.ghf)|*.ghf"
                                              << "Texte (*.txt *.csv);;Graph (*.ghf)";
        // A filter without '|' is taken as already in Qt's form and comes back unchanged.
        QTest::newRow("Qt's own") << "Fichier graphique (*.ghf)" << "Fichier graphique (*.ghf)";
    }
    void collectionFilters()
    {
        QFETCH(QString, filter);
        QTEST(qtFileFilter(filter), "qt");
    }

    // Each button ends the question with its own result; closing the box is Cancel.
    void openSaveResults_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("sets") << "btnOpenSets" << int(TfrmOpenSave::Sets);
        QTest::newRow("single") << "btnOpenSingleSet" << int(TfrmOpenSave::SingleSet);
        QTest::newRow("cancel") << "Button1" << int(TfrmOpenSave::Cancel);
        QTest::newRow("closed") << "" << int(TfrmOpenSave::Cancel);
    }
    void openSaveResults()
    {
        QFETCH(QString, button);
        ScriptedDialogs dialogs;
        // The scripted answer receives the shown dialog and returns its result, so askOpenSave
        // gets whatever code the button ended the dialog with. An empty button name stands for
        // closing the box, done here with reject().
        dialogs.answerDialog([&](QDialog &d) {
            if (button.isEmpty()) {
                d.reject();
                return d.result();
            }
            // Buttons are found by the object names that openSaveTexts checks.
            d.findChild<QPushButton *>(button)->click();
            return d.result();
        });
        // Each row expects askOpenSave to return the TfrmOpenSave code matching its button, and
        // expects a rejected dialog to give Cancel.
        QTEST(askOpenSave(dialogs, TfrmOpenSave::Use::Open, nullptr), "result");
    }

    // The table window's grid, and the main window's table-to-graph button following
    // which kind of window is active.
    void tableWindow()
    {
        GraphRig rig(true);
        // The window's caption is the file name it was created with, and its grid is found by the
        // object name Grid1.
        TfrmList *list = createTableWindow(*rig.h.main, "/data/values.txt");
        QTableView *grid = list->findChild<QTableView *>("Grid1");
        QVERIFY(grid);
        QCOMPARE(list->windowTitle(), "/data/values.txt");
        QStringList headings;
        for (int c = 0; c < 7; ++c)
            headings << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headings, (QStringList{"No", "Date", "Time", "T1 (°C)", "T2 (°C)", "T3 (°C)", "T4 (°C)"}));
        // Rows are expected to be 18 pixels high by default.
        QCOMPARE(grid->verticalHeader()->defaultSectionSize(), 18);
        QVERIFY(grid->showGrid());

        auto *toGraph = rig.h.find<QToolButton>("btnOutputToGraph");
        QMdiArea *mdi = rig.h.main->mdiArea();
        QMdiSubWindow *tableSub = qobject_cast<QMdiSubWindow *>(list->parentWidget());
        // The button's state is checked after each change of active subwindow: the table, then the
        // realtime graph, then the table again. It must therefore follow every activation, not
        // only the first.
        mdi->setActiveSubWindow(tableSub);
        QVERIFY(toGraph->isEnabled());
        mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(rig.realTime()->parentWidget()));
        QVERIFY(!toGraph->isEnabled());
        mdi->setActiveSubWindow(tableSub);
        QVERIFY(toGraph->isEnabled());

        // The window frees itself when closed.
        QPointer<TfrmList> gone(list);
        // Closing the frame only schedules the deletion. Delivering the posted DeferredDelete
        // events runs it now, after which the QPointer reads null.
        tableSub->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);
    }

    // "Enregsitreur": the progress window from the length to the end, the hourglass over
    // the opening exchange only, the poll timer off meanwhile, and the working copy.
    void loadFromTheToolBar()
    {
        GraphRig rig(true);
        MainHarness &h = rig.h;
        // The expected byte total is derived from the simulated image's fill pointer plus one; the
        // progress window must show this value as its total.
        const int target = downloadTargetLength(fillPointerOf(toBytes(h.sim.memoryImage())) + 1);
        h.advance(kPollIntervalDisconnectedMs);
        QVERIFY(h.main->session().connected());
        h.dialogs.clear();

        bool busyAtOpening = false;
        QString totalShown;
        int progressSeen = 0;
        bool timerOff = true;
        // The hook sees every call the program makes to the simulated meter. For written commands
        // bytes[1] is the command letter: 'P' is the opening command, whose reply loadMessages
        // alters, and each 'p' command is counted as a download step.
        h.sim.setFaultHook([&](SimulatedMeter::Call call, const std::uint8_t *bytes, int) {
            if (call == SimulatedMeter::Call::WriteCommand && bytes && bytes[1] == 'P')
                busyAtOpening = QApplication::overrideCursor() &&
                                QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            if (call == SimulatedMeter::Call::WriteCommand && bytes && bytes[1] == 'p') {
                const auto all = scopes();
                // The window is counted only when it is the single scope and is visible, so a
                // hidden scope or a second window does not count.
                if (all.size() == 1 && all[0]->isVisible()) {
                    ++progressSeen;
                    totalShown = all[0]->lblTotalBytes()->text();
                }
                // Accumulates with AND: a single 'p' command seen while the main timer runs makes
                // timerOff false for the rest of the load.
                timerOff = timerOff && !h.main->session().mainTimer().isActive();
            }
            return 0;
        });
        h.find<QToolButton>("btnDataLogger")->click();

        QVERIFY(busyAtOpening);
        // Worked number: a target of 4096 bytes would expect 4096 / 32 - 1 = 127 'p' commands seen
        // with the progress window up.
        QCOMPARE(progressSeen, target / 32 - 1);
        QCOMPARE(totalShown, QString::number(target));
        QVERIFY(timerOff);
        // Once the load returns, the hourglass and the progress window are gone and the poll timer
        // runs again.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(scopes().isEmpty());
        QVERIFY(h.main->session().mainTimer().isActive());
        QVERIFY(h.dialogs.messages().isEmpty());
        // A fresh download counts as unsaved until it is saved as a collection.
        QVERIFY(unsavedDataSets(h));
        DataLoggerController *logger = &h.program->dataLogger();
        QVERIFY(logger);
        // The rig's simulated image is expected to yield three sets.
        QCOMPARE(logger->store().count(), 3);
        // The download is also kept on disk at the working copy path.
        QVERIFY(QFile::exists(logger->logger().workingCopyPath()));
    }

    // Refusals and failures reach the user as the load's messages; a failed opening
    // never shows the progress window and leaves no hourglass.
    void loadMessages_data()
    {
        QTest::addColumn<int>("fault"); // 0 not connected, 1 wrong opening marks, 2 no data set
        QTest::addColumn<QString>("text");
        QTest::newRow("not connected") << 0 << loggerText::notConnected();
        QTest::newRow("bad opening marks") << 1 << loggerText::errorCode(1006);
        QTest::newRow("no data set") << 2 << loggerText::noDataSets();
    }
    void loadMessages()
    {
        QFETCH(int, fault);
        QFETCH(QString, text);
        GraphRig rig(true);
        MainHarness &h = rig.h;
        // For fault 0 the clock never advances, so the program is still disconnected when the load
        // starts.
        if (fault != 0) {
            h.advance(kPollIntervalDisconnectedMs);
            QVERIFY(h.main->session().connected());
        }
        if (fault == 1)
            h.sim.setReplyHook([](char c, std::vector<std::uint8_t> &r) {
                if (c == 'P')
                    r[35] = 0x00;
            });
        if (fault == 2)
            h.sim.setMemoryImage(toVector(imageOf({})));
        bool progressShown = false;
        // Watching every meter call records whether any scope existed at any point while the load
        // talked to the meter.
        h.sim.setFaultHook([&](SimulatedMeter::Call, const std::uint8_t *, int) {
            progressShown = progressShown || !scopes().isEmpty();
            return 0;
        });
        h.dialogs.clear();
        h.action("LoadData1")->trigger();
        QCOMPARE(h.dialogs.messages(), QStringList{text});
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(scopes().isEmpty());
        // Only fault 2 gets past the opening exchange, so only it shows the progress window before
        // its message; the other two faults fail before the window appears.
        QCOMPARE(progressShown, fault == 2);
        // A refused load leaves no data sets marked unsaved.
        QVERIFY(!unsavedDataSets(h));
    }

    // After a load the window lists the sets with the first selected and draws set 0;
    // a click on row 3 draws set 2 from its place in the store.
    void dataLoggerWindowAfterLoad()
    {
        // French notation is set before the rig is built, so the grid and the start time come out
        // as the expected strings.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        GraphRig rig(true);
        MainHarness &h = rig.h;
        // makeSet's second argument is the step in seconds: set a's point 1 lies 2 s after the
        // start, as checked below. Readings are in tenths, so 213 shows as 21.3.
        const auto a = makeSet(kSetStart, 2, {{200, 201, 202, 203}, {210, 211, 212, 213}});
        const auto b = makeSet(kSetStart.addSecs(3600), 90, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}, 1);
        const auto c = makeSet(kSetStart.addDays(1), 4500, {{-50, 0x7FFF, 30, 40}, {-60, 20, 30, 40}}, 2, true);
        connectWith(h, {a, b, c});
        h.action("LoadData1")->trigger();
        QVERIFY(h.dialogs.messages().isEmpty());

        TfrmGraph *g = dataLoggerWindow(h);
        QVERIFY(g);
        QCOMPARE(g->windowTitle(), "DataLogger");
        QVERIFY(g->findChild<QWidget *>("pnlDataSets")->isVisible());
        QTableWidget *grid = g->findChild<QTableWidget *>("Grid2");
        DataLoggerController *logger = &h.program->dataLogger();
        const DataSetStore &store = logger->store();
        QList<QStringList> expected;
        for (const QStringList &row : dataSetGridRows(store))
            expected << row;
        // The grid must show exactly the rows that dataSetGridRows builds from the store.
        QCOMPARE(gridTexts(*grid), expected);
        QCOMPARE(grid->rowCount(), 3); // below the headings
        QCOMPARE(grid->selectedRanges().size(), 1);
        QCOMPARE(grid->selectedRanges().first().topRow(), 0);

        ChartModel &chart = g->model();
        QCOMPARE(chart.seriesCount(), 4);
        QCOMPARE(chart.pointCount(), 2);
        // Series 3 at point 1 is set a's reading 213, shown as 21.3.
        QCOMPARE(chart.getY(3, 1), 21.3f);
        QCOMPARE(chart.getX(0, 1), toDayCount(kSetStart.addSecs(2)));
        QCOMPARE(g->findChild<QLineEdit *>("txtStartTime")->text(), "03/11/2025 14:00:00");
        QCOMPARE(g->findChild<QLineEdit *>("txtDataNo")->text(), "2");
        // ComboBox1 shows the step's minutes and ComboBox2 its seconds. Set a's 2 s gives 00 and
        // 02, set b's 90 s gives 01 and 30, and set c's 4500 s gives 75 minutes, which ComboBox1
        // has no item for, and 00.
        QCOMPARE(g->findChild<QComboBox *>("ComboBox2")->currentText(), "02");
        QCOMPARE(g->findChild<QComboBox *>("ComboBox1")->currentText(), "00");

        clickRow(*grid, 2);
        QCOMPARE(chart.pointCount(), 2);
        // Set c's samples start after set a's 2 records and set b's 3, with four samples per
        // record: 4 × (2 + 3) = 20.
        const int first = 4 * (2 + 3);
        for (int p = 0; p < 2; ++p)
            for (int s = 0; s < 4; ++s) {
                // The chart must hold the store's own values at index first + 4 × p + s, which is
                // the store's point-major order.
                QCOMPARE(chart.getY(s, p), store.sampleValues()[std::size_t(first + 4 * p + s)]);
                QCOMPARE(chart.getX(s, p), store.sampleTimes()[std::size_t(first + 4 * p + s)]);
            }
        QCOMPARE(chart.getMinX(), toDayCount(kSetStart.addDays(1)));
        QCOMPARE(chart.getMaxX(), toDayCount(kSetStart.addDays(1).addSecs(2 * 4500)));
        QCOMPARE(g->findChild<QComboBox *>("ComboBox1")->currentIndex(), -1); // 75 minutes: no such item
        QCOMPARE(g->findChild<QComboBox *>("ComboBox2")->currentText(), "00");
        QCOMPARE(g->findChild<QLineEdit *>("txtDataNo")->text(), "2");

        clickRow(*grid, 1);
        QCOMPARE(chart.pointCount(), 3);
        QCOMPARE(g->findChild<QComboBox *>("ComboBox1")->currentText(), "01");
        QCOMPARE(g->findChild<QComboBox *>("ComboBox2")->currentText(), "30");

        // A second load reuses the window.
        QMdiSubWindow *frame = qobject_cast<QMdiSubWindow *>(g->parentWidget());
        // Minimizing the frame first shows that a second load brings the same window back up and
        // redraws the first set.
        frame->showMinimized();
        h.action("LoadData1")->trigger();
        QCOMPARE(dataLoggerWindow(h), g);
        QVERIFY(!frame->isMinimized());
        QCOMPARE(chart.pointCount(), 2);
        // Counting frames captioned DataLogger proves that the second load added no window.
        int loggers = 0;
        for (QMdiSubWindow *w : h.main->mdiArea()->subWindowList())
            loggers += w->widget() && w->widget()->windowTitle() == "DataLogger";
        QCOMPARE(loggers, 1);
    }

    void gridColumnsFitTheirTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("date");
        QTest::newRow("en_US") << "en_US" << "12/28/26";
        QTest::newRow("fr_FR") << "fr_FR" << "28/12/2026";
    }

    void gridColumnsFitTheirTexts()
    {
        QFETCH(QString, locale);
        QFETCH(QString, date);
        QLocale::setDefault(QLocale(locale));
        GraphRig rig(true);
        MainHarness &h = rig.h;
        const QDateTime start(QDate(2026, 12, 28), QTime(18, 42, 7));
        // 1200 records with readings of -1999 and 1999, a long step and nonzero offsets make long
        // texts in the grid's columns.
        std::vector<sim::Record> many(1200, sim::Record{-1999, 1999, 250, 0});
        const auto a = makeSet(start, 4500, many, 2, true, {-99, 99, -50, 50});
        const auto b = makeSet(start.addDays(1), 1, {{1, 2, 3, 4}}, 0, false, {0, 0, 0, 0});
        connectWith(h, {a, b});
        h.action("LoadData1")->trigger();
        QApplication::processEvents();
        QTableWidget *grid = dataLoggerWindow(h)->findChild<QTableWidget *>("Grid2");
        QCOMPARE(grid->item(0, 1)->text(), date); // the short date: one line
        QVERIFY(!grid->wordWrap());
        // The designed width of each of the grid's 11 columns, compared with each column's actual
        // width.
        const std::vector<int> laidOut{25, 60, 60, 65, 40, 40, 40, 60, 60, 60, 60};
        QCOMPARE(clippedCells(*grid, laidOut), QStringList());

        // A table window: the numbers grow to the last row, long readings at both ends.
        TfrmList *list = createTableWindow(*h.main, "/data/values.txt");
        QTableView *table = list->grid();
        // The table window's designed width is the header's default section size for all 7
        // columns.
        const std::vector<int> tableLaidOut(7, table->horizontalHeader()->defaultSectionSize());
        // The appends are wrapped in suspendUpdates and resumeUpdates, and processEvents then lets
        // the view lay out before the columns are measured.
        list->model().suspendUpdates();
        // The row number grows to 5000, and the longest readings sit in the first and last rows,
        // so a width set from only part of the rows would clip one of them.
        for (int r = 0; r < 5000; ++r)
            list->model().appendRow({QString::number(r + 1), date, "18:42:07", r == 4999 ? "-123456789.5" : "21.5",
                                     "22.5", r == 0 ? "1000000000000000.25" : "23.5", "OL"});
        list->model().resumeUpdates();
        QApplication::processEvents();
        QCOMPARE(clippedCells(*table, tableLaidOut), QStringList());
    }

    // A set of no records draws an empty chart from its start to its start.
    void emptySet()
    {
        GraphRig rig(true);
        MainHarness &h = rig.h;
        connectWith(h, {makeSet(kSetStart, 2, {})});
        h.action("LoadData1")->trigger();
        TfrmGraph *g = dataLoggerWindow(h);
        QVERIFY(g);
        // A set with no records gives zero points, and the X range shrinks to the start alone.
        QCOMPARE(g->model().pointCount(), 0);
        QCOMPARE(g->model().getMinX(), toDayCount(kSetStart));
        QCOMPARE(g->model().getMaxX(), toDayCount(kSetStart));
        QCOMPARE(g->findChild<QLineEdit *>("txtDataNo")->text(), "0");
    }

    // Download, save the collection, open it again: the same grid and the same chart.
    void downloadSaveOpen()
    {
        GraphRig rig(true);
        MainHarness &h = rig.h;
        connectWith(h, sim::demoDataSets());
        h.find<QToolButton>("btnDataLogger")->click();
        TfrmGraph *g = dataLoggerWindow(h);
        QVERIFY(g);
        QTableWidget *grid = g->findChild<QTableWidget *>("Grid2");
        // Row 1 shows the second set, whose record count the chart's points must match.
        clickRow(*grid, 1);
        const QList<QStringList> gridBefore = gridTexts(*grid);
        const ChartData chartBefore = chartData(g->model());
        QCOMPARE(chartBefore.points, int(sim::demoDataSets()[1].records.size()));

        DataLoggerController *logger = &h.program->dataLogger();
        const QString file = rig.folder.filePath("collection.ch4");
        // The scripted answer stands for the file that the save dialog returns.
        h.dialogs.answerFile(file);
        // Before saving, the caption names no file, since the sets came from the meter.
        QCOMPARE(g->windowTitle(), QString("DataLogger")); // from the meter: no file yet
        logger->saveCollection();
        QVERIFY(QFile::exists(file));
        // Saving clears the unsaved mark.
        QVERIFY(!unsavedDataSets(h));
        // The caption names the collection the sets are kept in.
        QCOMPARE(g->windowTitle(), QString("DataLogger - collection.ch4"));
        QCOMPARE(childFrame(g)->windowTitle(), QString("DataLogger - collection.ch4"));

        // Another program run: a fresh main window opens the file.
        GraphRig second(true);
        DataLoggerController *other = &second.h.program->dataLogger();
        second.h.dialogs.answerFile(file);
        other->openCollection();
        TfrmGraph *g2 = dataLoggerWindow(second.h);
        QVERIFY(g2);
        QCOMPARE(g2->windowTitle(), QString("DataLogger - collection.ch4"));
        QTableWidget *grid2 = g2->findChild<QTableWidget *>("Grid2");
        QCOMPARE(gridTexts(*grid2), gridBefore);
        clickRow(*grid2, 1);
        // Exact comparison: the counts and every X and Y must come back unchanged from the file.
        QVERIFY(chartData(g2->model()) == chartBefore);
        // Sets opened from a collection are not counted as unsaved.
        QVERIFY(!unsavedDataSets(second.h));
        QVERIFY(second.h.dialogs.messages().isEmpty());
    }

    // A data set is fitted when shown while "Ajuster Y automatiquement" is on (its band
    // holds every reading, none on the frame); off, the template's band stays.
    void dataSetsAreFittedWhenShown_data()
    {
        QTest::addColumn<bool>("autoFit");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void dataSetsAreFittedWhenShown()
    {
        QFETCH(bool, autoFit);
        GraphRig rig(true);
        MainHarness &h = rig.h;
        // Checked by default on a fresh rig; this rests on the settings folder set up in
        // initTestCase.
        QVERIFY(h.action("AutoFitY1")->isChecked()); // on unless the user switched it off
        h.action("AutoFitY1")->setChecked(autoFit);
        sim::DataSet set;
        set.header.start = kSetStart;
        for (int r = 0; r < 50; ++r)
            set.records.push_back({std::int16_t(1030 + 2 * (r % 46)), 1830, -55, 215});
        connectWith(h, {set});
        h.find<QToolButton>("btnDataLogger")->click();
        TfrmGraph *g = dataLoggerWindow(h);
        QVERIFY(g);
        const ChartModel &m = g->model();
        QCOMPARE(m.pointCount(), 50);
        for (int b = 0; b < 4; ++b) {
            const AxisBand &band = m.band(b);
            if (!autoFit) {
                // With fitting off, every band keeps the template's -10 to 50.
                QCOMPARE(band.minY, -10.0);
                QCOMPARE(band.maxY, 50.0);
                continue;
            }
            // Strict inequality: a reading equal to a band limit would sit on the frame and fail
            // the check.
            for (int p = 0; p < m.pointCount(); ++p)
                QVERIFY2(m.getY(b, p) > band.minY && m.getY(b, p) < band.maxY,
                         qPrintable(QString("band %1: %2 in %3 … %4").arg(b).arg(m.getY(b, p)).arg(band.minY).arg(band.maxY)));
        }
        if (autoFit) // 103 … 112: a band that shows the curve, not 0 … 200
            QVERIFY(m.band(0).maxY - m.band(0).minY <= 20);
    }

    // Opening a collection says what went wrong with a file it cannot take, and neither a
    // cancelled choice nor a refused file leaves an empty data logger window behind.
    void openingACollectionSaysWhatHappened_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // the file's; "cancel": no file chosen
        QTest::addColumn<QString>("message");
        // "cancel" is a marker: no file is written and no answer is scripted, so the choice comes
        // back empty and no message may appear.
        QTest::newRow("cancelled") << QByteArray("cancel") << QString();
        QTest::newRow("empty file") << QByteArray() << QString("il est vide.");
        // 4096 zero bytes make a file that announces no data set.
        QTest::newRow("no set announced") << QByteArray(4096, '\0') << QString("il ne contient aucun jeu de données.");
        // 131073 bytes is one byte beyond 131072.
        QTest::newRow("larger than the memory") << QByteArray(131073, '\xFF')
                                                << QString("il est plus grand que la mémoire de l'appareil.");
    }
    void openingACollectionSaysWhatHappened()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        GraphRig rig(true);
        MainHarness &h = rig.h;
        const QString file = rig.folder.filePath("not-a-collection.CH4");
        if (bytes != "cancel") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            h.dialogs.answerFile(file);
        }
        h.program->dataLogger().openCollection();
        // Whatever the outcome, no data logger window may be left behind.
        QVERIFY(!dataLoggerWindow(h));
        const QStringList messages = h.dialogs.messages();
        if (message.isEmpty()) {
            QVERIFY(messages.isEmpty());
            return;
        }
        QCOMPARE(messages.size(), 1);
        // The message names the file with native separators, then gives the reason on the next
        // line.
        QCOMPARE(messages[0], QString::fromUtf8("Le fichier %1 n'a pas pu être ouvert comme fichier collection :\n")
                                      .arg(QDir::toNativeSeparators(file))
                                  + message);
    }

    // The table-to-graph button: a new graph window captioned like the table, one point
    // per row, "OL" as the value never drawn.
    void tableToGraph()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        GraphRig rig(true);
        MainHarness &h = rig.h;
        TfrmList *list = createTableWindow(*h.main, "/data/mesures.txt");
        // The day-count X of the first row; each later row adds 2 s, which is 2 / 86400 of a day.
        const double t0 = toDayCount(kSetStart);
        for (int r = 0; r < 600; ++r) {
            const double t = t0 + r * 2.0 / 86400;
            // Decimal commas are written as French notation reads them. Row 5 of series 1 is "OL",
            // and the last column holds the row number, so the last row's value is 599.
            list->model().appendRow({QString::number(r + 1), dateText(t), timeText(t), "21,5",
                                     QString(r == 5 ? "OL" : "1,0"), "-2,5", QString::number(r)});
        }
        h.main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(list->parentWidget()));
        const int before = h.main->mdiArea()->subWindowList().size();
        h.find<QToolButton>("btnOutputToGraph")->click();

        QCOMPARE(h.main->mdiArea()->subWindowList().size(), before + 1);
        auto *g = qobject_cast<TfrmGraph *>(h.main->mdiArea()->subWindowList().last()->widget());
        QVERIFY(g);
        QCOMPARE(g->windowTitle(), "/data/mesures.txt");
        QCOMPARE(g->model().seriesCount(), 4);
        QCOMPARE(g->model().pointCount(), 600);
        // "OL" becomes 9999, the value the chart never draws; the next row reads 1,0 as 1.
        QCOMPARE(g->model().getY(1, 5), 9999.0f);
        QCOMPARE(g->model().getY(1, 6), 1.0f);
        QCOMPARE(g->model().getY(3, 599), 599.0f);
        // All series share the row's time, so series 2 of the last row lies 599 × 2 s after t0.
        QCOMPARE(g->model().getX(2, 599), t0 + 599 * 2.0 / 86400);
        QCOMPARE(g->model().getMinX(), t0);
        // The conversion leaves no progress window behind and shows no message.
        QVERIFY(scopes().isEmpty());
        QVERIFY(h.dialogs.messages().isEmpty());
    }

    // "Annuler" pressed while the rows are converted: the conversion stops, the new graph
    // window stays without the table's points and the progress goes.
    void tableToGraphCancelled()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        GraphRig rig(true);
        MainHarness &h = rig.h;
        TfrmList *list = createTableWindow(*h.main, "/data/mesures.txt");
        for (int r = 0; r < 600; ++r)
            list->model().appendRow({QString::number(r + 1), "14/03/2026", QStringLiteral("09:%1:00").arg(r / 60 + 10),
                                     "21,5", "1,0", "-2,5", "3,0"});
        h.main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(list->parentWidget()));
        bool pressed = false;
        // Runs as soon as the progress has been shown and lets events through.
        QTimer::singleShot(0, [&] {
            const auto all = scopes();
            if (all.size() == 1 && all[0]->bitBtn2()->isVisible()) {
                all[0]->bitBtn2()->click();
                pressed = true;
            }
        });
        h.find<QToolButton>("btnOutputToGraph")->click();
        QVERIFY(pressed);
        auto *g = qobject_cast<TfrmGraph *>(h.main->mdiArea()->subWindowList().last()->widget());
        QVERIFY(g);
        // The new window holds 600 points, but the last point is never filled: its X stays 0 and
        // its Y is not the table's 21,5.
        QCOMPARE(g->model().pointCount(), 600);
        QCOMPARE(g->model().getX(0, 599), 0.0);
        QVERIFY(g->model().getY(0, 599) != 21.5f);
        QVERIFY(scopes().isEmpty());
        QVERIFY(h.dialogs.messages().isEmpty());
    }

    void tableToGraphRefusals_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("newWindow");
        QTest::addColumn<QString>("message");
        // An empty first date is refused before any window is made.
        QTest::newRow("no first date") << "" << false << "Pas de données graphiques !";
        // An unreadable date is found after the window is made; the message quotes the date and
        // the time joined by a space.
        QTest::newRow("unreadable first date")
            << "3 novembre" << true << "'3 novembre 14:00:00' is not a valid date and time";
    }
    void tableToGraphRefusals()
    {
        QFETCH(QString, date);
        QFETCH(bool, newWindow);
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        GraphRig rig(true);
        MainHarness &h = rig.h;
        TfrmList *list = createTableWindow(*h.main, "t.txt");
        list->model().appendRow({"1", date, "14:00:00", "1", "2", "3", "4"});
        h.main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(list->parentWidget()));
        const int before = h.main->mdiArea()->subWindowList().size();
        h.find<QToolButton>("btnOutputToGraph")->click();
        QFETCH(QString, message);
        // The refusal is the only message shown.
        QCOMPARE(h.dialogs.messages(), QStringList{message});
        QCOMPARE(h.main->mdiArea()->subWindowList().size(), before + (newWindow ? 1 : 0));
        if (newWindow)
            QCOMPARE(h.main->mdiArea()->subWindowList().last()->widget()->windowTitle(), "t.txt");
        QVERIFY(scopes().isEmpty());
    }
};

// QTEST_MAIN builds a full application, which the widgets, cursors and MDI windows in these tests
// need.
QTEST_MAIN(TestLoggerWindows)
#include "test_loggerwindows.moc"
