// The host with many programs of its own still running: a press (the click's script line to
// the started program running) and a `status` request with 0 and 5,000 sleepers alive, with
// the host's own processor time for each press and status, and the zombies left once 5,000
// launches of a sleeper have all ended.
#include "bench/bench_host.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <dirent.h>

namespace {

using bench::Host;
using bench::Now;

// Button 2 sleeps for good (the bench ends it), button 3 a while.
const std::string SLEEPERS = bench::ButtonLines(2, "Long", "sleep", "3600", 3) +
                             bench::ButtonLines(3, "Short", "sleep", "40", 3);

struct Child {
    pid_t pid;
    char state;       // R, S, Z...
    std::string name; // the program's name as the kernel keeps it
};

// A child that has just been reaped has no stat line: empty then.
std::string StatLine(pid_t pid) {
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return {};
    char text[512];
    ssize_t count = read(file, text, sizeof text);
    close(file);
    return count > 0 ? std::string(text, static_cast<size_t>(count)) : std::string();
}

// The children of every thread of the process, running or not yet reaped.
std::vector<Child> ChildrenOf(pid_t parent) {
    std::vector<Child> children;
    std::string tasks = "/proc/" + std::to_string(parent) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (!folder)
        return children;
    while (dirent* task = readdir(folder)) {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream list(tasks + "/" + task->d_name + "/children");
        for (pid_t pid; list >> pid;) {
            std::string text = StatLine(pid);
            size_t open = text.find('('), close = text.rfind(')');
            if (open == std::string::npos || close == std::string::npos || close + 2 >= text.size())
                continue;
            children.push_back({pid, text[close + 2], text.substr(open + 1, close - open - 1)});
        }
    }
    closedir(folder);
    return children;
}

int Count(pid_t parent, bool (*which)(const Child&)) {
    int count = 0;
    for (const Child& child : ChildrenOf(parent))
        count += which(child) ? 1 : 0;
    return count;
}

bool RunningSleeper(const Child& child) {
    return child.state != 'Z' && child.name == "sleep";
}

bool Zombie(const Child& child) {
    return child.state == 'Z';
}

// The processor time the process's main thread has had, in seconds (where the host
// handles a press).
double ProcessorSeconds(pid_t process) {
    std::ifstream schedstat("/proc/" + std::to_string(process) + "/schedstat");
    double nanoseconds = 0;
    schedstat >> nanoseconds;
    return nanoseconds * 1e-9;
}

// Waits up to `seconds` for the count to reach `wanted`; the count last seen.
int WaitForCount(pid_t parent, bool (*which)(const Child&), int wanted, double seconds) {
    double end = Now() + seconds;
    int count;
    while ((count = Count(parent, which)) != wanted && Now() < end)
        usleep(100 * 1000);
    return count;
}

// The sleepers are the host's children in sessions of their own: each is ended by its id.
void EndSleepers(pid_t parent) {
    for (const Child& child : ChildrenOf(parent))
        if (RunningSleeper(child))
            kill(child.pid, SIGKILL);
}

void PressAndStatus(benchmark::State& state) {
    const int alive = static_cast<int>(state.range(0));
    Host host("headless", {}, SLEEPERS);
    if (!ReadyOrSkipped(host, state))
        return;
    for (int i = 0; i < alive; ++i)
        host.Click(2);
    if (WaitForCount(host.Pid(), RunningSleeper, alive, 120) != alive) {
        EndSleepers(host.Pid());
        state.SkipWithError("the sleepers did not all start");
        return;
    }
    double statusSeconds = 0;
    double processor = ProcessorSeconds(host.Pid());
    for (auto _ : state) {
        double start = Now();
        host.Click(1);
        state.SetIterationTime(host.NextStamp() - start);
        start = Now();
        if (!host.Ask("status"))
            state.SkipWithError("status had no reply");
        statusSeconds += Now() - start;
    }
    // The host's own work for a press and a status, apart from the machine's load.
    state.counters["host_cpu_us"] = benchmark::Counter(
        (ProcessorSeconds(host.Pid()) - processor) * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["status_ms"] =
        benchmark::Counter(statusSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["alive"] = Count(host.Pid(), RunningSleeper);
    EndSleepers(host.Pid());
}
BENCHMARK(PressAndStatus)
    ->Arg(0)
    ->Arg(5000)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The most sleepers seen alive at once while they start, until all `wanted` are.
int PeakWhileStarting(pid_t parent, int wanted, double seconds) {
    double end = Now() + seconds;
    int peak = 0;
    while (peak < wanted && Now() < end) {
        peak = std::max(peak, Count(parent, RunningSleeper));
        usleep(100 * 1000);
    }
    return peak;
}

// The sleepers outlive the launches, so that all 5,000 are alive at once.
void ZombiesAfterLaunches(benchmark::State& state) {
    const int launches = static_cast<int>(state.range(0));
    Host host("headless", {}, SLEEPERS);
    if (!ReadyOrSkipped(host, state))
        return;
    for (auto _ : state) {
        double start = Now();
        for (int i = 0; i < launches; ++i)
            host.Click(3);
        state.counters["peak_alive"] = PeakWhileStarting(host.Pid(), launches, 60);
        state.counters["launch_s"] = Now() - start;
        WaitForCount(host.Pid(), RunningSleeper, 0, 120);
        // The last ends are seen by the host's next turn of its loop.
        host.Ask("status");
        usleep(500 * 1000);
        state.counters["zombies"] = Count(host.Pid(), Zombie);
    }
}
BENCHMARK(ZombiesAfterLaunches)->Arg(5000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
