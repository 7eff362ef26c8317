// SPDX-License-Identifier: GPL-3.0-or-later
// A full recording (99 999 samples of four channels) written as a workbook, beside
// openpyxl writing the same workbook (write-only mode, the same cells and formats) in the
// same run: time, peak resident memory, and how many times faster the program is.
#include "files/Workbook.h"
#include "chart/ChartModel.h"
#include "core/DayCount.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include "ProcessMemory.h"
#include "QtBenchmarkMain.h"

#include <benchmark/benchmark.h>

using namespace qx;

namespace {

constexpr int kSamples = 99'999;

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A day of a kiln test every second or so: four channels, one now and then over range.
const ChartModel &recording()
{
    static const ChartModel chart = [] {
        ChartModel m;
        m.setSeriesCount(4);
        m.setPointCount(kSamples);
        const double start = toDayCount(QDateTime(QDate(2026, 3, 14), QTime(9, 30, 0)));
        for (int p = 0; p < kSamples; ++p)
            for (int s = 0; s < 4; ++s) {
                m.setX(s, p, start + p * 2 / kSecondsPerDay);
                m.setY(s, p, p % 997 == s ? 9999.0f : float(20 + s * 100 + 50 * std::sin(p / 500.0 + s)));
            }
        return m;
    }();
    return chart;
}

double g_programSeconds = 0;

void BM_Workbook99999(benchmark::State &state)
{
    const ChartModel &chart = recording();
    WorkbookRecording r;
    r.sheet = "Recording";
    r.chart = &chart;
    r.unit = "C";
    r.thermocouple = "K";
    const double before = statusMiB("VmRSS:");
    resetPeak();
    QElapsedTimer timer;
    int runs = 0;
    timer.start();
    for (auto _ : state) {
        const WorkbookResult result =
            writeWorkbook(folder().filePath("program.xlsx"), {r}, WorkbookLabels::translated(), QLocale::c());
        if (!result.ok())
            state.SkipWithError(qPrintable(result.reason));
        ++runs;
    }
    g_programSeconds = timer.elapsed() / 1000.0 / std::max(runs, 1);
    state.counters["peak_MiB"] = statusMiB("VmHWM:");
    state.counters["peak_over_start_MiB"] = statusMiB("VmHWM:") - before;
    state.counters["file_KiB"] = QFile(folder().filePath("program.xlsx")).size() / 1024.0;
}
BENCHMARK(BM_Workbook99999)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same cells written by openpyxl, timed by itself (the interpreter's start left out).
const char *const kOpenpyxl = R"(
import datetime, math, sys, time
import openpyxl
from openpyxl.cell import WriteOnlyCell
from openpyxl.styles import Font
start = time.perf_counter()
book = openpyxl.Workbook(write_only=True)
sheet = book.create_sheet('Recording')
sheet.freeze_panes = 'A2'
sheet.column_dimensions['A'].width = 20
bold = Font(bold=True)
def heading(text):
    c = WriteOnlyCell(sheet, value=text); c.font = bold; return c
sheet.append([heading(t) for t in ['Date et heure', 'T1', 'T2', 'T3', 'T4', 'T1', 'T2', 'T3', 'T4']])
t0 = datetime.datetime(2026, 3, 14, 9, 30, 0)
for p in range(99999):
    row = [WriteOnlyCell(sheet, value=t0 + datetime.timedelta(seconds=2 * p))]
    row[0].number_format = 'd "MMM" yyyy hh:mm:ss'
    status = [None] * 4
    for s in range(4):
        if p % 997 == s:
            row.append(None); status[s] = 'OL'
        else:
            c = WriteOnlyCell(sheet, value=round(20 + s * 100 + 50 * math.sin(p / 500.0 + s), 1))
            c.number_format = '0.0'
            row.append(c)
    sheet.append(row + status)
facts = book.create_sheet('Informations')
facts.append(['Recording'])
book.save(sys.argv[1])
print(time.perf_counter() - start)
)";

void BM_OpenpyxlSameWorkbook(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess p;
        // Debian's interpreter, which has python3-openpyxl, whatever else is on the PATH.
        p.start("/usr/bin/python3", {"-c", kOpenpyxl, folder().filePath("openpyxl.xlsx")});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError(qPrintable("openpyxl (python3-openpyxl) did not run: " + p.readAllStandardError()));
            return;
        }
        const double seconds = p.readAllStandardOutput().trimmed().toDouble();
        state.SetIterationTime(seconds);
        if (g_programSeconds > 0)
            state.counters["times_the_program"] = seconds / g_programSeconds;
    }
}
BENCHMARK(BM_OpenpyxlSameWorkbook)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

QX_QT_BENCHMARK_MAIN(QCoreApplication)
