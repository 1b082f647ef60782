// A press from outside against a click on the bar: the time from `tolvex-ctl press 1 1`
// (or the click reaching the host) to the started program running, which notes the clock
// first thing (tolvex-stamp). One headless host serves both; the client's own start,
// without a host to talk to, and that of /bin/true are measured beside them.
#include "bench/bench_host.h"

#include <benchmark/benchmark.h>

namespace {

using bench::BIN;
using bench::Host;
using bench::Now;
using bench::Spawn;

// The one host of both measurements, or null (the benchmark then says why).
Host* ReadyHost(benchmark::State& state) {
    static Host host;
    return ReadyOrSkipped(host, state) ? &host : nullptr;
}

void PressFromTolvexCtl(benchmark::State& state) {
    Host* host = ReadyHost(state);
    for (auto _ : state) {
        double start = Now();
        pid_t client = Spawn({BIN + "/tolvex-ctl", "--socket", host->Socket(), "press", "1", "1"});
        double stamp = host->NextStamp();
        state.SetIterationTime(stamp - start);
        waitpid(client, nullptr, 0);
    }
}
BENCHMARK(PressFromTolvexCtl)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The click enters the host where a person's click does: as input of its display.
void ClickOnTheBar(benchmark::State& state) {
    Host* host = ReadyHost(state);
    for (auto _ : state) {
        double start = Now();
        host->Click();
        state.SetIterationTime(host->NextStamp() - start);
    }
}
BENCHMARK(ClickOnTheBar)->UseManualTime()->Unit(benchmark::kMicrosecond);

// tolvex-ctl started and ended without a host to talk to (bad usage ends it at once).
void TolvexCtlStartAlone(benchmark::State& state) {
    for (auto _ : state) {
        double start = Now();
        pid_t client = Spawn({BIN + "/tolvex-ctl", "press"});
        waitpid(client, nullptr, 0);
        state.SetIterationTime(Now() - start);
    }
}
BENCHMARK(TolvexCtlStartAlone)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The floor of any program start on this machine.
void TrueStartAlone(benchmark::State& state) {
    for (auto _ : state) {
        double start = Now();
        pid_t child = Spawn({"/bin/true"});
        waitpid(child, nullptr, 0);
        state.SetIterationTime(Now() - start);
    }
}
BENCHMARK(TrueStartAlone)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
