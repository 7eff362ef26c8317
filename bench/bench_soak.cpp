// SPDX-License-Identifier: GPL-3.0-or-later
// A day of polling in virtual time: the whole program (main window, front panel, real-time
// window) on the simulated meter, with a real-time recording of the largest count running
// at one sample a second, the meter unplugged and plugged back every hour, and a download
// of the logger memory every six hours. Resident memory is read every virtual hour; the
// run fails when it grows by more than the recording's own samples can explain.
//
//   bench_soak [hours]      (24 by default)
//
// The recording takes 99 999 samples at 00:01, so a day (86 400 s, less the time spent
// unplugged and downloading) never fills it: it spans the whole run without a restart.
//
// Allowance. The chart holds the planned 99 999 points from the Run on (4 series × 8-byte
// time + 4-byte reading, written at once), so the samples themselves need no new memory;
// what grows with them is the chart's drawing index (a few bytes a point). From the
// reading after the first hour on (by then every window, the data logger window and its
// first download, and an unplug have been through once), growth may not pass
//   samples recorded since then × 48 bytes (what a chart point holds over the four series)
//   + 4 MiB (allocator and Qt's caches).
#include "graph/RealTimeController.h"
#include "chart/ChartControl.h"
#include "graph/TfrmGraph.h"
#include "graph/TfrmSetupRealTime.h"
#include "logger/DataLoggerController.h"
#include "support/MainHarness.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>

using namespace qx;

namespace {

constexpr qint64 kHourMs = 3600 * 1000;
constexpr qint64 kStepMs = 1000; // the user interface runs between seconds, as it would
constexpr qint64 kUnplugAtMs = 2 * 60 * 1000;   // into each hour
constexpr int kUnplugMs = 10 * 1000;
constexpr qint64 kDownloadAtMs = 60 * 1000;     // into every sixth hour, from the first
constexpr int kDownloadEveryHours = 6;
constexpr qint64 kBytesPerSample = 48;
constexpr qint64 kSlackBytes = 4ll * 1024 * 1024;

qint64 residentBytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            const QByteArray kb = line.mid(6).trimmed().split(' ').value(0);
            return kb.toLongLong() * 1024;
        }
    }
    return -1;
}

double mib(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

// Counts the paints of a widget and its children: the soak is only worth its name if the
// chart is drawn.
struct PaintCounter : QObject {
    QWidget *widget = nullptr;
    int paints = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && (w == widget || widget->isAncestorOf(w)))
                ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int hours = argc > 1 ? std::atoi(argv[1]) : 24;
    if (hours < 1) {
        std::fprintf(stderr, "usage: bench_soak [hours]\n");
        return 2;
    }

    QElapsedTimer wall;
    wall.start();
    test::MainHarness h;
    // The meter's call log belongs to the stand-in, not to the program: keep it short.
    h.sim.setLogCapacity(64);
    h.showAndConnect();
    h.advance(kPollIntervalConnectedMs);
    if (!h.main->session().connected()) {
        std::fprintf(stderr, "not connected at start\n");
        return 1;
    }

    RealTimeController &rt = h.program->realTime();
    h.dialogs.answerDialog([](QDialog &d) {
        auto &s = static_cast<TfrmSetupRealTime &>(d);
        s.countEdit()->setText("99999");
        s.minutesBox()->setCurrentIndex(0);
        s.secondsBox()->setCurrentIndex(1);
        return int(QDialog::Accepted);
    });
    h.find<QToolButton>("btnRun")->click();
    if (!rt.recording().running()) {
        std::fprintf(stderr, "the recording did not start\n");
        return 1;
    }

    PaintCounter chartPaints;
    chartPaints.widget = rt.window()->chart();
    app.installEventFilter(&chartPaints);

    std::printf("hour  samples  chart paints  VmRSS MiB  wall s\n");
    std::printf("%4d %8d %13d %10.1f %7.1f\n", 0, rt.recording().recordedCount(), 0, mib(residentBytes()),
                double(wall.elapsed()) / 1000.0);
    std::fflush(stdout);

    int failures = 0;
    int downloads = 0;
    qint64 baseline = -1;
    int baselineSamples = 0;
    std::vector<qint64> rss;
    for (int hour = 0; hour < hours; ++hour) {
        const qint64 hourStart = h.clock.tickMs();
        bool unplugged = false;
        bool downloaded = hour % kDownloadEveryHours != 0;
        while (h.clock.tickMs() - hourStart < kHourMs) {
            const qint64 into = h.clock.tickMs() - hourStart;
            if (!downloaded && into >= kDownloadAtMs) {
                downloaded = true;
                h.dialogs.clear();
                h.action("LoadData1")->trigger();
                ++downloads;
                if (!h.dialogs.shown().empty() || h.program->dataSets().dataSets().empty()) {
                    std::fprintf(stderr, "hour %d: the download failed: %s\n", hour,
                                 qPrintable(h.dialogs.texts().join(" | ")));
                    ++failures;
                }
                // The user goes back to watching the recording: the data logger window
                // opened over it.
                if (auto *sub = qobject_cast<QMdiSubWindow *>(rt.window()->parentWidget()))
                    h.main->mdiArea()->setActiveSubWindow(sub);
            }
            if (!unplugged && into >= kUnplugAtMs) {
                unplugged = true;
                h.sim.unplugFor(kUnplugMs);
            }
            h.advance(kStepMs);
        }
        if (!h.main->session().connected()) {
            std::fprintf(stderr, "hour %d: not connected at the end of the hour\n", hour);
            ++failures;
        }
        if (!rt.recording().running()) {
            std::fprintf(stderr, "hour %d: the recording stopped\n", hour);
            ++failures;
        }
        const qint64 now = residentBytes();
        rss.push_back(now);
        const int samples = rt.recording().recordedCount();
        std::printf("%4d %8d %13d %10.1f %7.1f\n", hour + 1, samples, chartPaints.paints, mib(now),
                    double(wall.elapsed()) / 1000.0);
        std::fflush(stdout);
        if (hour == 0) {
            baseline = now;
            baselineSamples = samples;
        }
    }

    const int samples = rt.recording().recordedCount();
    const qint64 allowance = qint64(samples - baselineSamples) * kBytesPerSample + kSlackBytes;
    const qint64 growth = rss.back() - baseline;
    std::printf("downloads %d, samples %d; RSS first hour %.1f MiB, middle (hour %d) %.1f MiB, last hour %.1f MiB; "
                "growth after the first hour %.2f MiB, allowed %.2f MiB; wall %.1f s\n",
                downloads, samples, mib(rss.front()), int(rss.size() + 1) / 2, mib(rss[(rss.size() - 1) / 2]),
                mib(rss.back()), mib(growth), mib(allowance), double(wall.elapsed()) / 1000.0);
    if (growth > allowance) {
        std::fprintf(stderr, "resident memory grew by %.2f MiB, more than the %.2f MiB the recording explains\n",
                     mib(growth), mib(allowance));
        ++failures;
    }
    h.main->close();
    return failures == 0 ? 0 : 1;
}
