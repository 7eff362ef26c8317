// SPDX-License-Identifier: GPL-3.0-or-later
// The single-recording files: a million-line comma file opened into a table window, those
// rows turned into a chart, a 100 000-point graph saved as a tab file, the open and the
// graph through the program's own commands into shown windows, and a 10 000-row table
// printed to PDF. Where Debian's pandas is installed, it does the same jobs in the same run
// and each case prints pandas' time over ours.
#include "files/TablePrinter.h"
#include "files/TextSave.h"
#include "files/TextTableReader.h"
#include "chart/ChartModel.h"
#include "logger/TableToGraph.h"
#include "logger/TfrmList.h"
#include "logger/TfrmOpenSave.h"
#include "core/DayCount.h"
#include "graph/TfrmGraph.h"
#include "support/MainHarness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <limits>
#include <malloc.h>
#include <unistd.h>
#include "ProcessMemory.h"
#include "QtBenchmarkMain.h"

#include <benchmark/benchmark.h>

using namespace qx;

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A million lines as the table save writes them under a comma decimal separator: a
// recording of one sample a second from 14/03/2026 00:00:00, about eleven and a half days.
QString millionLineCsv()
{
    static const QString path = [] {
        const QString p = folder().filePath("million.csv");
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        QByteArray chunk;
        const auto twoDigits = [&](int n) {
            chunk += char('0' + n / 10);
            chunk += char('0' + n % 10);
        };
        for (int r = 0; r < 1'000'000; ++r) {
            const int second = r % 86400;
            twoDigits(14 + r / 86400);
            chunk += "/03/2026,";
            twoDigits(second / 3600);
            chunk += ':';
            twoDigits(second / 60 % 60);
            chunk += ':';
            twoDigits(second % 60);
            chunk += ",\"21,5\",OL,\"-3,2\",\"100,0\",\r\n";
            if (chunk.size() > (1 << 20)) {
                f.write(chunk);
                chunk.clear();
            }
        }
        f.write(chunk);
        return p;
    }();
    return path;
}

ChartModel graphOf(int points)
{
    ChartModel m;
    m.setSeriesCount(4);
    m.setPointCount(points);
    const double start = toDayCount(QDateTime(QDate(2026, 3, 14), QTime(9, 30, 0)));
    for (int p = 0; p < points; ++p)
        for (int s = 0; s < 4; ++s) {
            m.setX(s, p, start + p * 2 / 86400.0);
            m.setY(s, p, float(20 + 5 * std::sin(p / 3000.0 + s)));
        }
    return m;
}

// Seconds pandas takes for `job` (the best of three), or 0 when Debian's python3-pandas
// is not there. The script gets the file as its argument.
double pandasSeconds(const char *job, const QString &file)
{
    static const QString prelude = QStringLiteral(
        "import sys, time\n"
        "import pandas as pd\n"
        "f = sys.argv[1]\n"
        "def best(job):\n"
        "    times = []\n"
        "    for _ in range(3):\n"
        "        t = time.perf_counter(); job(); times.append(time.perf_counter() - t)\n"
        "    print(min(times))\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), prelude + QString::fromUtf8(job), file});
    if (!python.waitForFinished(600000) || python.exitCode() != 0)
        return 0;
    return python.readAllStandardOutput().trimmed().toDouble();
}

// read_csv of the million lines with the decimal comma.
const char *const kPandasRead = "best(lambda: pd.read_csv(f, header=None, decimal=','))\n";
// Date and time of those rows as one date-time each, with the format.
const char *const kPandasDates =
    "df = pd.read_csv(f, header=None, decimal=',', dtype={0: str, 1: str})\n"
    "best(lambda: pd.to_datetime(df[0] + ' ' + df[1], format='%d/%m/%Y %H:%M:%S'))\n";
// 100 000 rows of a date-time two seconds apart and four readings, as text with the date
// and time formats and one decimal.
const char *const kPandasSave =
    "import numpy as np\n"
    "n = 100000\n"
    "p = np.arange(n)\n"
    "df = pd.DataFrame({'t': pd.Timestamp('2026-03-14 09:30:00') + pd.to_timedelta(p * 2, unit='s')})\n"
    "for s in range(4): df['T%d' % s] = (20 + 5 * np.sin(p / 3000.0 + s)).astype(np.float32)\n"
    "best(lambda: df.to_csv(f, sep='\\t', header=False, index=False, date_format='%m/%d/%Y %I:%M:%S %p', "
    "float_format='%.1f', lineterminator='\\r\\n'))\n";

// The fastest round of a benchmark, next to pandas doing the same job.
void comparePandas(benchmark::State &state, double bestSeconds, const char *job, const QString &file)
{
    state.counters["best_ms"] = bestSeconds * 1000;
    const double pandas = pandasSeconds(job, file);
    if (pandas > 0) {
        state.counters["pandas_ms"] = pandas * 1000;
        state.counters["pandas_ratio"] = pandas / bestSeconds;
    }
}

// The rows of the million-line file, read once.
const TableModel &millionRows()
{
    static TableModel *table = [] {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        auto *t = new TableModel;
        TextTableOpen open(millionLineCsv());
        open.open();
        open.begin(*t);
        open.run();
        return t;
    }();
    return *table;
}

} // namespace

// Opening as the window does: a table window, its model filled in steps of 20 ms with
// its views told once at the end. Memory: what the filled window holds, and the peak
// while filling, over what was resident before.
static void BM_OpenMillionLineCsv(benchmark::State &state)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const QString path = millionLineCsv();
    double heldMiB = 0, peakMiB = 0, processPeakMiB = 0;
    int rows = 0;
    double best = std::numeric_limits<double>::max();
    for (auto _ : state) {
        state.PauseTiming();
        auto *list = new TfrmList;
        list->resize(520, 400);
        list->show();
        QApplication::processEvents();
        malloc_trim(0); // what the last round freed is not counted again
        const double before = statusMiB("VmRSS:");
        resetPeak();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();

        TextTableOpen open(path);
        open.open();
        open.begin(list->model());
        StepProgress events([](int) {
            QApplication::processEvents();
            return true;
        });
        open.run(&events);
        QApplication::processEvents();

        state.PauseTiming();
        best = std::min(best, clock.nsecsElapsed() / 1e9);
        rows = list->model().rowCount();
        heldMiB = statusMiB("VmRSS:") - before;
        processPeakMiB = statusMiB("VmHWM:");
        peakMiB = processPeakMiB - before;
        delete list;
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["held_MiB"] = heldMiB;
    state.counters["peak_MiB"] = peakMiB;
    state.counters["process_peak_MiB"] = processPeakMiB; // the window, Qt and the table
    comparePandas(state, best, kPandasRead, path);
}
BENCHMARK(BM_OpenMillionLineCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

// Those rows planned and converted into a chart model as the table-to-graph command does:
// read into arrays laid out as the chart keeps its points, then taken in one go.
static void BM_TableToGraphMillionRows(benchmark::State &state)
{
    const TableModel &table = millionRows();
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    double best = std::numeric_limits<double>::max();
    int points = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const TableGraphPlan plan = planTableGraph(table);
        ChartModel chart;
        chart.setSeriesCount(kTableSeries);
        chart.setPointCount(plan.points);
        std::vector<double> x(chart.xData(), chart.xData() + std::size_t(plan.points) * kTableSeries);
        std::vector<float> y(chart.yData(), chart.yData() + std::size_t(plan.points) * kTableSeries);
        TableRowReader rows(table);
        convertTableRows(rows, 0, plan.points, x.data(), y.data());
        chart.setXArray(x.data(), x.size());
        chart.setYArray(y.data(), y.size());
        benchmark::DoNotOptimize(chart.getY(3, plan.points - 1));
        best = std::min(best, clock.nsecsElapsed() / 1e9);
        points = chart.pointCount();
    }
    state.counters["points"] = points;
    comparePandas(state, best, kPandasDates, millionLineCsv());
}
BENCHMARK(BM_TableToGraphMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_SaveGraphText100k(benchmark::State &state)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const ChartModel chart = graphOf(100'000);
    const QString path = folder().filePath("graph.txt");
    double best = std::numeric_limits<double>::max();
    double bestSynced = best;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const TextSaveResult r = writeGraphText(chart, path, '\t', {1, chart.pointCount()});
        benchmark::DoNotOptimize(r.lines);
        best = std::min(best, clock.nsecsElapsed() / 1e9);
        // The same save with the file flushed to the disk, as a writer that syncs before
        // it commits would add.
        QFile written(path);
        if (written.open(QIODevice::ReadOnly))
            ::fsync(written.handle());
        bestSynced = std::min(bestSynced, clock.nsecsElapsed() / 1e9);
    }
    state.counters["synced_ms"] = bestSynced * 1000;
    comparePandas(state, best, kPandasSave, folder().filePath("pandas.txt"));
}
BENCHMARK(BM_SaveGraphText100k)->Unit(benchmark::kMillisecond);

namespace {

// The program on the simulated meter, its main window shown at a usual size.
test::MainHarness &program()
{
    static test::MainHarness *h = [] {
        auto *made = new test::MainHarness;
        made->main->resize(1280, 960);
        made->showAndConnect();
        return made;
    }();
    return *h;
}

// "&Ouvrir" asked for the million-line file, as a single recording.
QWidget *openThroughCommand(test::MainHarness &h)
{
    h.dialogs.answerDialog([](QDialog &) { return int(TfrmOpenSave::SingleSet); });
    h.dialogs.answerFile(millionLineCsv());
    h.action("Open1")->trigger();
    return h.main->mdiArea()->subWindowList().isEmpty() ? nullptr : h.main->mdiArea()->subWindowList().last()->widget();
}

// Until the window has been painted once.
void firstPaint(QWidget *window)
{
    QApplication::processEvents();
    window->repaint();
}

void closeWindow(QWidget *window)
{
    if (window && window->parentWidget())
        window->parentWidget()->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    malloc_trim(0);
}

} // namespace

// The open end to end: the command with the dialogs answered, the reading behind its
// progress window, the table window shown and painted.
static void BM_OpenMillionLineCsvInWindow(benchmark::State &state)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    test::MainHarness &h = program();
    millionLineCsv();
    int rows = 0;
    for (auto _ : state) {
        QWidget *window = openThroughCommand(h);
        auto *list = qobject_cast<TfrmList *>(window);
        if (!list) {
            state.SkipWithError("no table window");
            return;
        }
        firstPaint(list);
        state.PauseTiming();
        rows = list->model().rowCount();
        closeWindow(list);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_OpenMillionLineCsvInWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

// Table to graph end to end: the button on the opened table window, the conversion behind
// its progress window, the graph window shown and painted.
static void BM_TableToGraphMillionRowsInWindow(benchmark::State &state)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    test::MainHarness &h = program();
    auto *list = qobject_cast<TfrmList *>(openThroughCommand(h));
    if (!list) {
        state.SkipWithError("no table window");
        return;
    }
    int points = 0;
    for (auto _ : state) {
        h.main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(list->parentWidget()));
        h.find<QToolButton>("btnOutputToGraph")->click();
        auto *g = qobject_cast<TfrmGraph *>(h.main->mdiArea()->subWindowList().last()->widget());
        if (!g) {
            state.SkipWithError("no graph window");
            return;
        }
        firstPaint(g);
        state.PauseTiming();
        points = g->model().pointCount();
        closeWindow(g);
        state.ResumeTiming();
    }
    closeWindow(list);
    state.counters["points"] = points;
}
BENCHMARK(BM_TableToGraphMillionRowsInWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_PrintTable10kToPdf(benchmark::State &state)
{
    TableModel table;
    for (int r = 0; r < 10'000; ++r)
        table.appendRow({QString::number(r + 1), "14/03/2026", "09:30:00", "21,5", "OL", "-3,2", "100,0"});
    const QString path = folder().filePath("table.pdf");
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        benchmark::DoNotOptimize(printTable(table, printer));
    }
}
BENCHMARK(BM_PrintTable10kToPdf)->Unit(benchmark::kMillisecond);

QX_QT_BENCHMARK_MAIN(QApplication)
