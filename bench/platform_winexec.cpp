// Cost of starting a program with WinExec, against a bare posix_spawn of the same program.
#include "platform/win16.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

// Times WinExec and posix_spawnp starting the same small program, so that the difference shows
// what WinExec adds to a plain spawn.
extern char** environ;

namespace {

void BM_WinExecOfTrue(benchmark::State& state) {
    for (auto _ : state)
        if (WinExec("true c:\\tmp \"two words\"", SW_SHOWNORMAL) < 32)
            state.SkipWithError("WinExec failed");
}
BENCHMARK(BM_WinExecOfTrue)->Unit(benchmark::kMicrosecond);

void BM_PosixSpawnOfTrue(benchmark::State& state) {
    char* argv[] = {const_cast<char*>("true"), nullptr};
    for (auto _ : state) {
        pid_t child;
        if (posix_spawnp(&child, "true", nullptr, nullptr, argv, environ) != 0)
            state.SkipWithError("posix_spawnp failed");
        // The child is reaped with the clock stopped, so its run time stays out of the figure and
        // no zombies pile up over the iterations.
        state.PauseTiming();
        waitpid(child, nullptr, 0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PosixSpawnOfTrue)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
