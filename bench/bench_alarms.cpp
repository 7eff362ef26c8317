// SPDX-License-Identifier: GPL-3.0-or-later
// One alarm rule per live reading: the limit, rate and state rules over a stream of readings
// that crosses their limits now and then. The time reported is per reading for all the
// rules; "per rule" divides it by their number.
#include "alarms/AlarmRules.h"

#include <benchmark/benchmark.h>

using namespace qx;

static std::vector<AlarmRule> rules(int n)
{
    const char *texts[] = {"T1>180 for 5s hyst 2", "T2<-5 hyst 1", "T1 rise>5/min", "T4 fall>5/min for 3s", "T3 ---- for 10s",
                           "T4 OL for 2s"};
    std::vector<AlarmRule> out;
    for (int i = 0; i < n; ++i)
        out.push_back(*parseAlarmRule(texts[i % 6]));
    return out;
}

static void BM_AlarmRulesPerReading(benchmark::State &state)
{
    const int n = int(state.range(0));
    AlarmEvaluator e;
    e.setRules(rules(n));
    AlarmReading r;
    qint64 i = 0;
    for (auto _ : state) {
        r.tickMs = i * 200;
        r.channelStatus = i % 900 < 20 ? 0x44 : 0;
        r.celsius = {float(170 + (i % 400) / 10.0), float((i % 300) / 10.0 - 10), 20, float(60 - (i % 1000) / 5.0)};
        benchmark::DoNotOptimize(e.evaluate(r).size());
        ++i;
    }
    // Seconds per rule and reading ("20n": 20 ns).
    state.counters["per_rule"] =
        benchmark::Counter(double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AlarmRulesPerReading)->Arg(1)->Arg(6)->Arg(24);

BENCHMARK_MAIN();
