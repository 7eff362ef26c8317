// SPDX-License-Identifier: GPL-3.0-or-later
// One connected poll tick of the program with publishing off, and with a reading
// published at every tick (the shortest interval) while the broker is away, so each one
// is numbered, made into its state and queued.
#include "QtBenchmarkMain.h"
#include "meter/MeterSession.h"
#include "publish/LivePublishing.h"
#include "sim/SimulatedMeter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace qx;

static void BM_PollTickPublishing(benchmark::State &state)
{
    VirtualClock clock;
    SimulatedMeter sim(clock);
    MeterSession session(sim, clock);
    QTemporaryDir data;
    LivePublishing publishing(session);
    MqttSettings s;
    s.on = state.range(0) != 0;
    s.broker = QStringLiteral("mqtt://127.0.0.1:1"); // nobody listens: every reading is queued
    s.intervalMs = kMinMqttIntervalMs;
    publishing.apply(s, data.path());
    session.tick();
    session.tick();
    if (!session.connected() || (s.on && !publishing.publisher()))
        state.SkipWithError("not connected or not publishing");
    for (auto _ : state) {
        clock.sleepBlocking(kPollIntervalConnectedMs);
        session.tick();
        state.PauseTiming();
        sim.clearLog();
        state.ResumeTiming();
    }
    if (publishing.publisher())
        state.counters["queued"] = double(publishing.publisher()->waiting());
}
BENCHMARK(BM_PollTickPublishing)->Arg(0)->Arg(1);

QX_QT_BENCHMARK_MAIN(QCoreApplication)
