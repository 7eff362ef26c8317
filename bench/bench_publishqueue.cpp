// SPDX-License-Identifier: GPL-3.0-or-later
// A meter's publish queue: one sample pushed, handed out and acknowledged while the broker
// keeps up (with the caller's sync every 25 samples, five seconds at 5 Hz, or none); the
// same for a backlog going out after an outage; and what the queue holds in memory with a
// week at 0.2 s (3 million samples of 200 bytes) pending, and how long opening it takes.
#include "ProcessMemory.h"
#include "publish/PublishQueue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace qx;

namespace {

// On the disk the build lives on, not in a memory file system.
QString queueFolder(const char *name)
{
    static QTemporaryDir dir(QDir::currentPath() + "/bench-publishqueue-XXXXXX");
    QDir(dir.filePath(name)).removeRecursively();
    return dir.filePath(name);
}

QByteArray payload(quint64 n)
{
    QByteArray p = R"({"time":"2026-12-13T18:30:00.200+01:00","sample":)" + QByteArray::number(n) +
                   R"(,"t1":21.5,"t2":22.0,"t3":180.25,"t4":-18.0,"status":["ok","ok","ok","open"],"unit":"C"})";
    p.append(QByteArray(std::max<qsizetype>(0, 200 - p.size()), ' '));
    return p;
}

// Bytes handed out by the allocator and not given back.
double heapKiB() { return double(mallinfo2().uordblks) / 1024.0; }

} // namespace

static void BM_PushNextAcknowledge(benchmark::State &state)
{
    PublishQueue queue;
    if (!queue.open(queueFolder("live"), 3'024'000))
        state.SkipWithError("no queue");
    const int syncEvery = int(state.range(0));
    quint64 n = 0;
    QueuedMessage m;
    for (auto _ : state) {
        ++n;
        queue.push(n, payload(n));
        queue.next(n - 1, m);
        queue.acknowledge(m.sequence);
        if (syncEvery > 0 && n % quint64(syncEvery) == 0)
            queue.sync();
    }
    state.counters["pending"] = double(queue.pending());
    queue.close();
}
BENCHMARK(BM_PushNextAcknowledge)->Arg(0)->Arg(25);

// 100 000 samples queued while the broker was away, then handed out and acknowledged.
static void BM_BacklogGoesOut(benchmark::State &state)
{
    PublishQueue queue;
    if (!queue.open(queueFolder("backlog"), 3'024'000))
        state.SkipWithError("no queue");
    quint64 pushed = 0, after = 0;
    QueuedMessage m;
    for (auto _ : state) {
        if (!queue.next(after, m)) {
            state.PauseTiming();
            for (int i = 0; i < 100'000; ++i, ++pushed)
                queue.push(pushed + 1, payload(pushed + 1));
            state.ResumeTiming();
            queue.next(after, m);
        }
        queue.acknowledge(m.sequence);
        after = m.sequence;
    }
    queue.close();
}
BENCHMARK(BM_BacklogGoesOut);

// A week at 0.2 s pending: resident memory added by the queue while it fills and once
// reopened, and the time the open takes to check it all.
static void BM_WeekPending(benchmark::State &state)
{
    const QString folder = queueFolder("week");
    constexpr quint64 kWeek = 3'024'000;
    for (auto _ : state) {
        double grown = 0, heapGrown = 0, reopenedGrowth = 0, reopenedHeap = 0, openSeconds = 0;
        {
            PublishQueue queue;
            if (!queue.open(folder, qint64(kWeek)))
                state.SkipWithError("no queue");
            // From the first sample on: what the queue holds, not what starting it took.
            queue.push(1, payload(1));
            const double before = statusMiB("VmRSS:"), heapBefore = heapKiB();
            for (quint64 n = 2; n <= kWeek; ++n)
                queue.push(n, payload(n));
            grown = statusMiB("VmRSS:") - before;
            heapGrown = heapKiB() - heapBefore;
            queue.close();
        }
        {
            const double before = statusMiB("VmRSS:"), heapBefore = heapKiB();
            resetPeak();
            PublishQueue queue;
            QElapsedTimer t;
            t.start();
            if (!queue.open(folder, qint64(kWeek)) || queue.pending() != qint64(kWeek))
                state.SkipWithError("not all pending");
            openSeconds = double(t.nsecsElapsed()) / 1e9;
            reopenedGrowth = statusMiB("VmHWM:") - before;
            reopenedHeap = heapKiB() - heapBefore;
            QueuedMessage m;
            queue.next(0, m);
        }
        state.counters["rss_growth_filling_MiB"] = grown;
        state.counters["heap_growth_filling_KiB"] = heapGrown;
        state.counters["peak_rss_growth_open_MiB"] = reopenedGrowth;
        state.counters["heap_held_reopened_KiB"] = reopenedHeap;
        state.counters["open_s"] = openSeconds;
    }
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_WeekPending)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
