// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataLoggerController.h"

#include "graph/GraphWindows.h"
#include "DataSetChart.h"
#include "DataSetGrid.h"
#include "TfrmList.h"
#include "TableToGraph.h"
#include "LoggerProgress.h"
#include "core/DayCount.h"
#include "meter/MeterSession.h"
#include "ui/Dialogs.h"
#include "ui/WindowContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QLabel>
#include <QTableWidget>
#include <algorithm>
#include <memory>
#include <vector>

namespace qx {

namespace {

// The data logger window's chart before any set is drawn: one series over the next 500 s.
constexpr int kEmptySeries = 1;
constexpr double kEmptyMaxY = 130;
constexpr double kEmptyMinY = 30;
constexpr double kEmptySpanDays = 500.0 / kSecondsPerDay;
constexpr int kEmptyPoints = 500;
// A data set, and a table turned into a graph.
constexpr int kSetSeries = 4;
constexpr double kSetMaxY = 100;
constexpr double kSetMinY = -20;
// Leaves room under the data logger window for the main window's status bar.
constexpr int kDataLoggerHeightMargin = 60;
// The table-to-graph loop asks whether to show its progress after this many rows.
constexpr int kRowsPerEventPass = 256;

// The close question of the data logger window.
const char *const kSaveQuestion = QT_TRANSLATE_NOOP("DataLoggerController", "Sauvegarder les données ?");

} // namespace

DataLoggerController::DataLoggerController(GraphWindows &graphs, DataSetStore &store, QObject *parent)
    : QObject(parent), m_graphs(graphs), m_context(graphs.context()), m_store(store), m_logger(m_context.session, store)
{
    setObjectName("DataLoggerController");
    m_logger.setDownloadObserver(this);
}

DataLoggerController::~DataLoggerController() { delete m_progress; }

void DataLoggerController::message(const QString &text) { m_context.dialogs.message(m_context.host.frameWindow(), text); }

void DataLoggerController::updateFolders()
{
    // The data folder is settled when the main window is first shown.
    m_logger.setDataFolder(m_context.folders.data);
    m_logger.setProgramFolder(m_context.folders.programFolder());
}

void DataLoggerController::loadData()
{
    updateFolders();
    const LoadStart start = m_logger.beginLoad();
    if (!start.started) {
        if (!start.message.isEmpty())
            message(start.message);
        return;
    }
    openDataLoggerWindow();
    const LoadResult result = m_logger.finishLoad();
    if (result.parsed) {
        m_collectionFile.clear(); // the sets come from the meter now
        showCollectionName();
        fillDataSetGrid();
    }
    if (result.showFirstSet)
        showDataSet(0);
    if (!result.message.isEmpty())
        message(result.message);
    m_logger.endLoad();
}

bool DataLoggerController::saveCollection()
{
    updateFolders();
    const QString folder = collectionBaseFolder(m_context.folders.data, m_context.folders.programFolder());
    const QString file = m_context.dialogs.saveFileName(m_context.host.frameWindow(), folder, collectionSaveFilter(),
                                                        collectionDefaultSuffix());
    if (file.isEmpty())
        return false;
    QString error;
    if (m_logger.saveCollection(file, &error)) {
        m_collectionFile = file;
        showCollectionName();
        return true;
    }
    message(loggerText::collectionNotSaved(QDir::toNativeSeparators(file), error));
    return false;
}

void DataLoggerController::openCollection()
{
    updateFolders();
    // An open window comes forward first; a new one is made only for sets to show, so a
    // cancelled choice or a refused file leaves no empty window behind.
    if (m_window)
        openDataLoggerWindow();
    const QString folder = collectionBaseFolder(m_context.folders.data, m_context.folders.programFolder());
    const QString file = m_context.dialogs.openFileName(m_context.host.frameWindow(), folder, collectionOpenFilter());
    if (file.isEmpty())
        return;
    openCollectionFile(file);
}

bool DataLoggerController::openCollectionFile(const QString &file)
{
    updateFolders();
    const OpenResult result = m_logger.openCollection(file);
    if (!result.parsed()) {
        message(loggerText::collectionNotOpened(QDir::toNativeSeparators(file), notOpenedReason(result)));
        return false;
    }
    rememberRecentFile(m_context.settings, file);
    m_collectionFile = file;
    openDataLoggerWindow();
    showCollectionName();
    fillDataSetGrid();
    if (result.status == OpenResult::FolderUnavailable)
        message(result.folder);
    else
        showDataSet(0);
    if (!result.workingCopyError.isEmpty())
        message(result.workingCopyError);
    return true;
}

QString DataLoggerController::notOpenedReason(const OpenResult &result)
{
    if (result.status == OpenResult::NotParsed)
        return result.parseCode == kParseTooManySets ? loggerText::collectionTooManySets() : loggerText::collectionNoSets();
    switch (result.read) {
    case CollectionRead::Empty: return loggerText::collectionEmpty();
    case CollectionRead::TooLarge: return loggerText::collectionTooLarge();
    default: return loggerText::collectionUnreadable();
    }
}

void DataLoggerController::showCollectionName()
{
    if (m_window)
        m_window->setCaption(kDataLoggerCaption,
                             m_collectionFile.isEmpty() ? QString()
                                                        : QStringLiteral(" - ") + QFileInfo(m_collectionFile).fileName());
}

void DataLoggerController::fillDataSetGrid()
{
    if (m_window)
        m_window->showDataSets(dataSetGridRows(m_store));
}

TfrmScope *DataLoggerController::progressWindow() const { return m_progress; }

bool DataLoggerController::graphCloseQuery(TfrmGraph &g)
{
    if (!m_logger.unsavedDataSets())
        return true;
    // A save that did not happen keeps the window and its mark.
    bool saved = false;
    if (!saveFirst(m_context.dialogs, &g, QCoreApplication::translate("DataLoggerController", kSaveQuestion),
                   [&] { return saved = m_context.files->saveWindow(&g); }))
        return false;
    if (saved)
        m_logger.setUnsavedDataSets(false);
    return true;
}

void DataLoggerController::openDataLoggerWindow()
{
    if (m_window) {
        restoreChild(m_window);
        return;
    }
    TfrmGraph *g = m_graphs.create(GraphKind::DataLogger, kDataLoggerCaption);
    m_window = g;
    g->setOwner(this);
    connect(g, &TfrmGraph::dataSetClicked, this, &DataLoggerController::showDataSet);
    // The downloaded sets go with the window that shows them.
    connect(g, &TfrmGraph::closed, this, [this] { m_logger.setUnsavedDataSets(false); });
    if (QMdiSubWindow *sub = childFrame(g)) {
        const QSize client = m_context.host.clientSize();
        sub->showNormal();
        sub->setGeometry(0, 0, client.width(), std::max(client.height() - kDataLoggerHeightMargin, 100));
    }
    const double now = toDayCount(m_context.session.clock().now());
    g->initChart(kEmptySeries, kEmptyMaxY, kEmptyMinY, now + kEmptySpanDays, now, kEmptyPoints);
    g->followSplitState();
    g->model().setAnnotationHotSpots(true);
}

void DataLoggerController::showDataSet(int n)
{
    TfrmGraph *g = m_window;
    const DataSetView v = dataSetView(m_store, n);
    if (!g || !v.valid)
        return;
    g->initChart(kSetSeries, kSetMaxY, kSetMinY, v.end, v.start, v.points);
    g->followSplitState();
    fillChartWithDataSet(m_store, n, g->model());
    g->fitShownData();
    g->showStatistics();
    g->showStartTime(v.startText);
    // An interval of more than 60 minutes has no item: the minutes box shows nothing.
    g->showInterval(v.intervalSeconds);
    g->showDataCount(v.dataNo);
    g->chart()->undoZoom();
    g->chart()->redraw();
}

void DataLoggerController::outputToGraph()
{
    QPointer<TfrmList> list = qobject_cast<TfrmList *>(m_context.host.activeChild());
    if (!list)
        return;
    const TableGraphPlan plan = planTableGraph(list->model());
    if (plan.status == TableGraphPlan::NoData) {
        message(tableText::noGraphData());
        return;
    }
    QPointer<TfrmGraph> g = m_graphs.create(GraphKind::Single, list->windowTitle());
    if (plan.status == TableGraphPlan::BadTime) {
        message(plan.error);
        return;
    }
    const int n = plan.points;
    g->initChart(kSetSeries, kSetMaxY, kSetMinY, plan.last, plan.first, n);
    g->followSplitState();

    // The rows go into arrays laid out as the chart keeps its points, which take them in
    // one go at the end; a row that cannot be read keeps what the chart had there.
    const ChartModel &chart = g->model();
    std::vector<double> x(chart.xData(), chart.xData() + std::size_t(n) * kTableSeries);
    std::vector<float> y(chart.yData(), chart.yData() + std::size_t(n) * kTableSeries);
    TableRowReader rows(list->model());
    std::unique_ptr<TfrmScope> progress(showGraphProgress(m_context.host.frameWindow(), n));
    QPointer<TfrmScope> scope = progress.get();
    StepProgress report([&](int done) {
        if (!scope)
            return false;
        scope->progress()->setValue(done);
        m_context.session.clock().processEvents();
        // The user may close either window meanwhile, or cancel.
        return list && g && scope && !scope->cancelled();
    });
    ProgressPacer pacer(&report);
    for (int r = 0; r < n; r += kRowsPerEventPass) {
        if (!pacer.proceed(r))
            return;
        convertTableRows(rows, r, std::min(n, r + kRowsPerEventPass), x.data(), y.data());
    }
    if (!report.step(n))
        return;
    g->model().setXArray(x.data(), x.size());
    g->model().setYArray(y.data(), y.size());
    progress.reset();
    restoreChild(g);
    g->fitShownData();
    g->showStatistics();
    g->chart()->reinitialize();
    g->chart()->redraw();
}

// --- download progress ------------------------------------------------------------

void DataLoggerController::busy(bool on) { m_busyCursor.set(on); }

void DataLoggerController::begin(int targetLength)
{
    delete m_progress;
    m_progress = showDownloadProgress(m_context.host.frameWindow(), targetLength);
}

bool DataLoggerController::step(int received)
{
    if (!m_progress)
        return true;
    m_progress->lblBytesReceived()->setText(QString::number(received));
    m_progress->progress()->setValue(received);
    return true;
}

void DataLoggerController::end()
{
    if (m_progress) {
        m_progress->close();
        delete m_progress;
    }
}

} // namespace qx
