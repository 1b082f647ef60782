// A press from outside against a click on the bar: the time from `tolvex-ctl press 1 1`
// (or the click reaching the host) to the started program running, which notes the clock
// first thing (tolvex-stamp). One headless host serves both; the client's own start,
// without a host to talk to, and that of /bin/true are measured beside them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const std::string BIN = TOLVEX_BIN_DIR;

double Now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

pid_t Spawn(std::vector<std::string> argv, int input = -1) {
    std::vector<char*> args;
    for (std::string& word : argv)
        args.push_back(word.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A headless host whose button 1 of panel 1 runs tolvex-stamp, its script on a pipe.
class Host {
  public:
    Host() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tolvex-bench-press-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        root_ = pattern;
        // The stamps come through a pipe that this side holds open, so that waiting for one
        // takes no processor time from the host.
        std::string stamps = root_ + "/stamps";
        socket_ = root_ + "/control";
        if (mkfifo(stamps.c_str(), 0600) != 0 || (stamps_ = open(stamps.c_str(), O_RDWR)) < 0)
            std::abort();
        std::ofstream(root_ + "/Tolvex.ini")
            << "[butsys]\nusenum=2\n[user1]\npanel=Bench\nbutton1=Stamp\ncmd1=" << BIN
            << "/tolvex-stamp\narg1=" << stamps << "\nsarg1=3\n[user2]\npanel=Two\n";
        std::string table(7202, '\0');
        table[0] = 2;
        std::ofstream(root_ + "/tl.tl", std::ios::binary) << table;
        setenv("TOLVEX_WINDIR", root_.c_str(), 1);
        setenv("TOLVEX_DISPLAY", "headless", 1);
        setenv("TOLVEX_SOCKET", socket_.c_str(), 1);
        unsetenv("TOLVEX_EXEC_LOG");
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            std::abort();
        pid_ = Spawn({BIN + "/tolvex-host", "--script", "-"}, ends[0]);
        close(ends[0]);
        script_ = ends[1];
        for (int i = 0; i < 500 && !std::filesystem::exists(socket_); ++i)
            usleep(10 * 1000);
    }
    ~Host() {
        close(script_);
        close(stamps_);
        waitpid(pid_, nullptr, 0);
        std::filesystem::remove_all(root_);
    }
    bool Ready() const { return pid_ > 0 && std::filesystem::exists(socket_); }

    void Click() const {
        const char line[] = "click PANBAR 1540\n";
        if (write(script_, line, sizeof line - 1) < 0)
            std::abort();
    }

    // Waits for the next stamp and hands back the time it noted.
    double NextStamp() const {
        std::string line;
        char c;
        while (read(stamps_, &c, 1) == 1 && c != '\n')
            line += c;
        return std::atof(line.c_str());
    }

  private:
    std::string root_, socket_;
    int stamps_ = -1;
    pid_t pid_ = -1;
    int script_ = -1;
};

// The one host of both measurements, or null (the benchmark then says why).
Host* ReadyHost(benchmark::State& state) {
    static Host host;
    if (!host.Ready()) {
        state.SkipWithError("the host did not start");
        return nullptr;
    }
    return &host;
}

void PressFromTolvexCtl(benchmark::State& state) {
    Host* host = ReadyHost(state);
    for (auto _ : state) {
        double start = Now();
        pid_t client = Spawn({BIN + "/tolvex-ctl", "press", "1", "1"});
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
