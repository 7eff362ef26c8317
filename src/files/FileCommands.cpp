// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileCommands.h"

#include "graph/ChartSettingsDialog.h"
#include "graph/GraphWindows.h"
#include "ChartPicture.h"
#include "FileTexts.h"
#include "FileTypes.h"
#include "chart/ChartFile.h"
#include "core/SafeFile.h"
#include "SaveRange.h"
#include "TablePrinter.h"
#include "TextTableReader.h"
#include "Workbook.h"
#include "logger/TableToGraph.h"
#include "graph/TfrmGraph.h"
#include "logger/DataLoggerController.h"
#include "logger/TfrmList.h"
#include "logger/TfrmOpenSave.h"
#include "ui/TfrmScope.h"
#include "meter/MeterSession.h"
#include "ui/Dialogs.h"
#include "ui/WindowHost.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <memory>

namespace qx {

namespace {

// An opened graph window: as high as the client area less this.
constexpr int kOpenedGraphHeightMargin = 40;

} // namespace

FileCommands::FileCommands(GraphWindows &graphs, DataLoggerController &dataLogger, QObject *parent)
    : QObject(parent), m_graphs(graphs), m_context(graphs.context()), m_dataLogger(dataLogger)
{
    // The object name lets this object be found by name among its parent's children.
    setObjectName("FileCommands");
}

QString FileCommands::startFolder() const
{
    // An empty data folder falls back to the program folder, for every file dialog these commands
    // open.
    return m_context.folders.data.isEmpty() ? m_context.folders.programFolder() : m_context.folders.data;
}

void FileCommands::save() { saveWindow(m_context.host.activeChild()); }

bool FileCommands::saveWindow(QWidget *window)
{
    // The static_casts below rely on windowKindOf: each cast is made only for the kinds that name
    // that window class.
    switch (windowKindOf(window)) {
    case WindowKind::Table:
        return saveTableAs(*static_cast<TfrmList *>(window));
    case WindowKind::DataLoggerGraph:
        // The data logger window first asks whether to save every data set or only the one shown;
        // a cancelled or other answer saves nothing.
        switch (askOpenSave(m_context.dialogs, TfrmOpenSave::Use::Save, window)) {
        case TfrmOpenSave::Sets:
            return m_dataLogger.saveCollection();
        case TfrmOpenSave::SingleSet:
            return static_cast<TfrmGraph *>(window)->saveChart();
        default:
            return false;
        }
    case WindowKind::RealTimeGraph:
    case WindowKind::Graph:
        return static_cast<TfrmGraph *>(window)->saveChart();
    default:
        return false;
    }
}

RecordingFiles::Saved FileCommands::saveGraphAs(QWidget *window, ChartModel &chart)
{
    const QString name = m_context.dialogs.saveFileName(window, startFolder(), graphFileTypes(), graphDefaultSuffix());
    if (name.isEmpty())
        return Saved::Nothing;
    // The kind comes from the extension of the name the dialog returned, so a typed ".csv" gives
    // comma text whatever filter was chosen; the kind is asked for again below to pick the
    // separator.
    switch (graphSaveKind(name)) {
    case GraphSaveKind::GraphFile: {
        QString error;
        if (storeChartFile(chart, name, &error))
            return Saved::Whole;
        // A graph file that could not be stored shows its error and counts as nothing saved.
        m_context.dialogs.message(window, error);
        return Saved::Nothing;
    }
    case GraphSaveKind::TabText:
    case GraphSaveKind::CommaText: {
        // A ".csv" name gives commas also while the comma is the decimal separator.
        const QChar separator = graphSaveKind(name) == GraphSaveKind::TabText ? QChar('\t') : QChar(',');
        bool whole = false;
        const bool saved = saveText(window, chart.pointCount(), [&](const LineRange &range, Progress *progress) {
            // Every sample when the range starts at the first and no sample follows its end.
            whole = range.from <= 1 && (range.to >= chart.pointCount() || chart.getX(0, range.to) == 0);
            return writeGraphText(chart, name, separator, range, progress);
        });
        // A refused range, a cancel or a failed write all give Nothing, whatever `whole` holds.
        return !saved ? Saved::Nothing : whole ? Saved::Whole : Saved::Part;
    }
    default:
        return Saved::Nothing; // another extension: nothing written, nothing said
    }
}

bool FileCommands::saveTableAs(TfrmList &list)
{
    const QString name = m_context.dialogs.saveFileName(&list, startFolder(), tableFileTypes(), tableDefaultSuffix());
    if (name.isEmpty())
        return false;
    const TableModel &table = list.model();
    // This count is the top of the range dialog, which starts at 1..rowCount.
    const int last = table.rowCount(); // the grid's rows below its heading
    const QChar separator = tableSaveSeparator(name);
    return saveText(&list, last, [&](const LineRange &range, Progress *progress) {
        return writeTableText(table, name, separator, range, progress);
    });
}

bool FileCommands::saveText(QWidget *parent, int n,
                            const std::function<TextSaveResult(const LineRange &, Progress *)> &write)
{
    // The range dialog lives in this block, so it is gone before the progress window opens.
    LineRange range;
    {
        TfrmScope ask(m_context.host.frameWindow());
        ask.setWindowTitle(filesText::rangeCaption());
        // The bounds start as the whole file, 1 to n.
        ask.edtSelFrom()->setText(QStringLiteral("1"));
        ask.edtSelTo()->setText(QString::number(n));
        for (QWidget *w : {static_cast<QWidget *>(ask.groupBox()), static_cast<QWidget *>(ask.bitBtn1()),
                           static_cast<QWidget *>(ask.bitBtn2())})
            w->show();
        if (m_context.dialogs.execDialog(ask) != QDialog::Accepted)
            return false;
        // resolveRange gets the "all" button's state and both typed bounds, with n as the last
        // line; a bound that is not an integer makes the choice invalid and nothing is written.
        const RangeChoice choice =
            resolveRange(ask.radAll()->isChecked(), ask.edtSelFrom()->text(), ask.edtSelTo()->text(), n);
        if (!choice.valid) {
            m_context.dialogs.message(parent, filesText::notAnInteger());
            return false;
        }
        range = choice.range;
    }
    // The progress window is owned here and destroyed as soon as the write returns, whether it
    // finished, failed or was cancelled.
    std::unique_ptr<TfrmScope> progress(new TfrmScope(m_context.host.frameWindow()));
    progress->setWindowTitle(filesText::saveProgressCaption());
    progress->sText1()->setText(filesText::saveProgressText());
    // The bar runs from 0 to the range's line count; the callback sets done + 1, so with 50 lines
    // the step numbered 49 fills it.
    progress->progress()->setRange(0, range.count());
    progress->progress()->setValue(0);
    for (QWidget *w : {static_cast<QWidget *>(progress->progress()), static_cast<QWidget *>(progress->sText1()),
                       static_cast<QWidget *>(progress->bitBtn2())})
        w->show();
    progress->showProgress();
    // The QPointer becomes null if the progress window is deleted while events are processed
    // during the write.
    QPointer<TfrmScope> scope = progress.get();
    StepProgress report([&](int done) {
        scope->progress()->setValue(done + 1);
        // Processing events lets the bar repaint and the cancel button work during the write;
        // returning false tells the writer to stop.
        m_context.session.clock().processEvents();
        return scope && !scope->cancelled();
    });
    const TextSaveResult result = write(range, &report);
    progress.reset();
    // Only Failed shows the writer's error; any status other than Saved makes this return false.
    if (result.status == TextSaveResult::Failed)
        m_context.dialogs.message(parent, result.error);
    return result.status == TextSaveResult::Saved;
}

void FileCommands::openRecent(const QString &fileName)
{
    // A file gone since is said once and leaves the list.
    if (!QFileInfo::exists(fileName)) {
        // The name leaves the recent list before the message, so the list is already updated
        // whatever the message leads to.
        forgetRecentFile(m_context.settings, fileName);
        m_context.dialogs.message(m_context.host.frameWindow(), filesText::recentFileGone(QDir::toNativeSeparators(fileName)));
        return;
    }
    // A ".ch4" name, in any case, goes to the data logger as a collection; every other name goes
    // to the single-recording open, which makes no window for an extension it does not know.
    if (QFileInfo(fileName).suffix().compare(QLatin1String("ch4"), Qt::CaseInsensitive) == 0)
        m_dataLogger.openCollectionFile(fileName);
    else
        openSingleRecording(fileName);
}

void FileCommands::open()
{
    // The user picks between the data logger's sets and a single recording; any other answer opens
    // nothing.
    switch (askOpenSave(m_context.dialogs, TfrmOpenSave::Use::Open, m_context.host.frameWindow())) {
    case TfrmOpenSave::Sets:
        m_dataLogger.openCollection();
        break;
    case TfrmOpenSave::SingleSet:
        openSingleRecording();
        break;
    default:
        break;
    }
}

QWidget *FileCommands::openSingleRecording()
{
    const QString name = m_context.dialogs.openFileName(m_context.host.frameWindow(), startFolder(), graphFileTypes());
    // An empty name means the dialog was cancelled.
    if (name.isEmpty())
        return nullptr;
    return openSingleRecording(name);
}

bool FileCommands::openFile(const QString &name)
{
    // Same ".ch4" test as openRecent, but an extension openKind does not know gives false here
    // instead of doing nothing.
    if (QFileInfo(name).suffix().compare(QLatin1String("ch4"), Qt::CaseInsensitive) == 0) {
        m_dataLogger.openCollectionFile(name);
        return true;
    }
    if (openKind(name) == OpenKind::None)
        return false;
    openSingleRecording(name);
    return true;
}

QWidget *FileCommands::openSingleRecording(const QString &name)
{
    QWidget *frame = m_context.host.frameWindow();
    switch (openKind(name)) {
    case OpenKind::GraphFile: {
        // Read and checked before any window exists: a file that cannot be used makes none.
        ChartModel chart;
        QString error;
        if (!loadChartFile(chart, name, &error)) {
            m_context.dialogs.message(frame, error);
            return nullptr;
        }
        // The window is made only after the file was read without error.
        TfrmGraph *g = m_graphs.create(GraphKind::Single, name);
        // The chart read goes into the window as it is; the view takes it in anew below.
        g->model() = std::move(chart);
        if (QMdiSubWindow *sub = childFrame(g)) {
            const QSize client = m_context.host.clientSize();
            // The window spans the frame's width and the client height less 40, never below 100: a
            // client 700 high gives 660, one 120 high gives 100.
            sub->setGeometry(0, 0, frame->width(), std::max(client.height() - kOpenedGraphHeightMargin, 100));
        }
        // The chart view's undoZoom, reinitialize and redraw come after every model change here,
        // so the first drawing shows them all.
        g->fitShownData();
        g->showStatistics();
        g->followOpenedSplitState();
        g->model().setDataLabels(0);
        g->model().setAnnotationHotSpots(true);
        g->chart()->undoZoom();
        g->chart()->reinitialize();
        g->chart()->redraw();
        // Only a file that opened goes into the recent list.
        rememberRecentFile(m_context.settings, name);
        return g;
    }
    case OpenKind::TextTable: {
        TextTableOpen reading(name);
        // The file is opened before any window is made, so a failure leaves no empty table window.
        if (!reading.open()) {
            // A pipe, a device or a file that cannot be opened: the user is told why.
            m_context.dialogs.message(frame, reading.error());
            return nullptr;
        }
        // The QPointer follows the table window, which the user may close while the rows are being
        // read.
        QPointer<TfrmList> list = createTableWindow(m_context.host, name);
        // begin ties the reading to the new window's model before run fills it.
        reading.begin(list->model());
        std::unique_ptr<TfrmScope> progress(new TfrmScope(frame));
        progress->setWindowTitle(filesText::openProgressCaption());
        progress->sText1()->setText(QStringLiteral("0"));
        progress->sText1()->show();
        progress->bitBtn2()->show();
        progress->showProgress();
        QPointer<TfrmScope> scope = progress.get();
        StepProgress report([&](int rows) {
            // Reading stops as soon as the progress window or the table window is gone, or the
            // cancel button was pressed.
            if (!scope || !list)
                return false;
            scope->sText1()->setText(QString::number(rows));
            m_context.session.clock().processEvents();
            return scope && list && !scope->cancelled();
        });
        reading.run(&report);
        progress.reset();
        // A table window closed during the read gives null, with no message and no recent entry.
        if (!list)
            return nullptr;
        // The grid is repainted once after the whole read, as the rows went into the model without
        // a repaint.
        list->grid()->viewport()->update();
        const QString message = reading.message();
        // A non-empty message tells, for example, the line where reading stopped, though the rows
        // read before it stay in the window.
        if (!message.isEmpty())
            m_context.dialogs.message(frame, message);
        rememberRecentFile(m_context.settings, name);
        return list;
    }
    default:
        return nullptr;
    }
}

void FileCommands::print()
{
    QWidget *window = m_context.host.activeChild();
    switch (windowKindOf(window)) {
    case WindowKind::Table: {
        QPrinter &printer = m_context.printer.printer();
        // A cancelled print dialog prints nothing.
        if (!m_context.dialogs.print(window, printer))
            return;
        printTable(static_cast<TfrmList *>(window)->model(), printer);
        break;
    }
    case WindowKind::RealTimeGraph:
    case WindowKind::DataLoggerGraph:
    case WindowKind::Graph:
        printGraph(*static_cast<TfrmGraph *>(window));
        break;
    default:
        break;
    }
}

void FileCommands::printPreview()
{
    QWidget *window = m_context.host.activeChild();
    QPrinter &printer = m_context.printer.printer();
    switch (windowKindOf(window)) {
    case WindowKind::Table: {
        // The preview may draw its pages again after the table window has closed; the QPointer
        // then makes it draw nothing.
        const QPointer<TfrmList> list = static_cast<TfrmList *>(window);
        m_context.dialogs.printPreview(window, printer, [list](QPrinter &p) {
            if (list)
                printTable(list->model(), p);
        });
        break;
    }
    case WindowKind::RealTimeGraph:
    case WindowKind::DataLoggerGraph:
    case WindowKind::Graph:
        static_cast<TfrmGraph *>(window)->chart()->printPreview(m_context.dialogs, printer);
        break;
    default:
        break;
    }
}

bool FileCommands::exportPicture()
{
    QWidget *window = m_context.host.activeChild();
    switch (windowKindOf(window)) {
    case WindowKind::RealTimeGraph:
    case WindowKind::DataLoggerGraph:
    case WindowKind::Graph:
        break;
    default:
        return false;
    }
    // The QPointer catches the graph window closing while the file dialog runs.
    const QPointer<TfrmGraph> graph = static_cast<TfrmGraph *>(window);
    const Dialogs::SaveChoice choice =
        m_context.dialogs.saveFileChoice(window, startFolder(), pictureFileTypes(), pictureDefaultSuffix());
    if (choice.name.isEmpty() || !graph)
        return false;
    // pictureFile may add an extension taken from the chosen filter, so the file written can
    // differ from the name typed.
    const PictureFile picture = pictureFile(choice.name, choice.type);
    // The picture goes into a SafeFile, which keeps it only after commit() succeeds; cancel()
    // drops it.
    SafeFile file(picture.name);
    if (!file.open(QIODevice::WriteOnly)) {
        m_context.dialogs.message(graph, file.message());
        return false;
    }
    const bool drawn = writeChartPicture(*graph->chart(), picture.kind, file, graph->windowTitle());
    // A failed drawing with no disk error is reported here, the error text read before cancel(); a
    // disk failure falls through to commit(), which reports the disk's message.
    if (!drawn && !file.failed()) {
        // The picture could not be made: nothing the disk said.
        const QString reason = file.errorString();
        file.cancel();
        m_context.dialogs.message(graph, filesText::cannotWrite(picture.name, reason));
        return false;
    }
    if (!file.commit()) {
        m_context.dialogs.message(graph, file.message());
        return false;
    }
    return true;
}

bool FileCommands::exportWorkbook()
{
    QWidget *window = m_context.host.activeChild();
    // The recordings, as charts: the window's own, or made for the export.
    std::vector<ChartModel> made;
    std::vector<WorkbookRecording> recordings;
    const auto windowChart = [&](TfrmGraph &graph) {
        WorkbookRecording r;
        r.sheet = QFileInfo(graph.windowTitle()).fileName();
        r.chart = &graph.model();
        recordings.push_back(r);
    };
    switch (windowKindOf(window)) {
    case WindowKind::Table: {
        // One chart is made from the table's rows; a table without data, or one that cannot be a
        // chart, writes nothing.
        made.resize(1);
        const TableGraphPlan plan = fillChartWithTable(static_cast<TfrmList *>(window)->model(), made[0]);
        if (plan.status != TableGraphPlan::Ready) {
            m_context.dialogs.message(window, plan.status == TableGraphPlan::NoData ? tableText::noGraphData() : plan.error);
            return false;
        }
        WorkbookRecording r;
        r.sheet = QFileInfo(window->windowTitle()).fileName();
        r.chart = &made[0];
        recordings.push_back(r);
        break;
    }
    case WindowKind::DataLoggerGraph:
        // The download's every data set, or the one the window shows.
        switch (askOpenSave(m_context.dialogs, TfrmOpenSave::Use::Save, window)) {
        case TfrmOpenSave::Sets: {
            const DataSetStore &store = m_dataLogger.store();
            // The vector is sized for every data set before the loop, so the pointers taken inside
            // it stay valid.
            made.resize(std::size_t(store.count()));
            for (int n = 0; n < store.count(); ++n)
                recordings.push_back(dataSetRecording(store, n, made[std::size_t(n)], filesText::dataSetSheet(n + 1)));
            break;
        }
        case TfrmOpenSave::SingleSet:
            windowChart(*static_cast<TfrmGraph *>(window));
            break;
        default:
            return false;
        }
        break;
    case WindowKind::RealTimeGraph:
    case WindowKind::Graph:
        windowChart(*static_cast<TfrmGraph *>(window));
        break;
    default:
        return false;
    }
    // For example, a download with no data set gives no recording and no file dialog.
    if (recordings.empty())
        return false;
    const QPointer<QWidget> parent = window;
    const QString name = m_context.dialogs.saveFileName(window, startFolder(), workbookFileTypes(), workbookDefaultSuffix());
    // The window may have gone while the dialog was open, and its chart with it.
    if (name.isEmpty() || !parent)
        return false;
    // The default QLocale is passed for the workbook's texts, with the translated labels.
    const WorkbookResult result = writeWorkbook(name, recordings, WorkbookLabels::translated(), QLocale());
    if (!result.ok()) {
        // The message tells whether the file could not be created or could not be written, with
        // the reason from the writer.
        m_context.dialogs.message(parent, result.status == WorkbookResult::CannotCreate
                                              ? filesText::cannotCreate(name, result.reason)
                                              : filesText::cannotWrite(name, result.reason));
        return false;
    }
    return true;
}

bool FileCommands::printGraph(TfrmGraph &graph)
{
    // The chart's settings without the pages that change its data, then its print dialog
    // whatever the settings dialog's answer. The pages come back before the chart may be
    // kept as the template, so charts made from it offer them all.
    // Without the axis page nothing would be left to set: no empty dialog then, and no
    // question about a template that did not change.
    ChartOptions &o = graph.model().options();
    if (o.allowAxisPage) {
        o.allowFontPage = o.allowPage1 = o.allowPage2 = o.allowSubsetsPage = false;
        const bool accepted = customizeChart(*graph.chart(), m_context.dialogs);
        o.allowFontPage = o.allowPage1 = o.allowPage2 = o.allowSubsetsPage = true;
        if (accepted)
            graph.offerAsTemplate();
    }
    // The print dialog opens whatever the settings dialog answered, and the method always returns
    // true.
    graph.chart()->printDialog(m_context.dialogs, m_context.printer.printer());
    return true;
}

} // namespace qx
