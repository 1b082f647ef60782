// A click on the bar to the started program running (it notes the clock first thing:
// tolvex-stamp), on the X11 display of a private Xvfb: with startup notification and a
// scope for each program (a session bus of our own whose service manager, a peer of
// ours, answers StartTransientUnit as systemd does), against the same with both off (no
// bus, TOLVEX_LAUNCH_FEEDBACK=off).
#include "bench/bench_host.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <csignal>
#include <memory>
#include <systemd/sd-bus.h>
#include <thread>

namespace {

using bench::Host;
using bench::Now;
using bench::Spawn;

bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        if (std::filesystem::exists(path))
            return true;
        usleep(10 * 1000);
    }
    return false;
}

// Answers every call to the manager's object with a job, as systemd does.
int AnswerAsTheManager(sd_bus_message* call, void* calls, sd_bus_error*) {
    if (!sd_bus_message_is_method_call(call, nullptr, nullptr))
        return 0;
    ++*static_cast<std::atomic<int>*>(calls);
    return sd_bus_reply_method_return(call, "o", "/org/freedesktop/systemd1/job/1");
}

// A private Xvfb, a session bus and the manager on it, for the life of the program.
class Desktop {
  public:
    Desktop() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tolvex-bench-desktop-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        root_ = pattern;
        std::filesystem::create_directories(root_ + "/off");
        int number = 70 + getpid() % 200;
        display_ = ":" + std::to_string(number);
        xvfb_ =
            Spawn({"/usr/bin/Xvfb", display_, "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
        std::string socket = root_ + "/bus";
        address_ = "unix:path=" + socket;
        bus_ = Spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                      "--address=" + address_});
        ready_ = WaitForFile("/tmp/.X11-unix/X" + std::to_string(number)) && WaitForFile(socket) &&
                 StartManager();
    }
    ~Desktop() {
        stop_ = true;
        if (manager_.joinable())
            manager_.join();
        sd_bus_flush_close_unref(connection_);
        for (pid_t pid : {bus_, xvfb_}) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        std::filesystem::remove_all(root_);
    }
    bool Ready() const { return ready_; }
    const std::string& Display() const { return display_; }
    const std::string& Address() const { return address_; }
    const std::string& Root() const { return root_; }
    int Scopes() const { return scopes_; }

  private:
    bool StartManager() {
        if (sd_bus_new(&connection_) < 0 || sd_bus_set_address(connection_, address_.c_str()) < 0 ||
            sd_bus_set_bus_client(connection_, 1) < 0 || sd_bus_start(connection_) < 0 ||
            sd_bus_add_object(connection_, nullptr, "/org/freedesktop/systemd1", AnswerAsTheManager,
                              &scopes_) < 0 ||
            sd_bus_request_name(connection_, "org.freedesktop.systemd1", 0) < 0)
            return false;
        manager_ = std::thread([this] {
            while (!stop_) {
                while (sd_bus_process(connection_, nullptr) > 0) {
                }
                sd_bus_wait(connection_, 20'000);
            }
        });
        return true;
    }

    std::string root_, display_, address_;
    pid_t xvfb_ = -1, bus_ = -1;
    sd_bus* connection_ = nullptr;
    std::thread manager_;
    std::atomic<bool> stop_{false};
    std::atomic<int> scopes_{0};
    bool ready_ = false;
};

Desktop& TheDesktop() {
    static Desktop desktop;
    return desktop;
}

void MeasureClicks(benchmark::State& state, Host& host) {
    if (!TheDesktop().Ready() || !host.Ready()) {
        state.SkipWithError("Xvfb, dbus-daemon or the host did not start");
        return;
    }
    int scopesBefore = TheDesktop().Scopes();
    for (auto _ : state) {
        double start = Now();
        host.Click();
        state.SetIterationTime(host.NextStamp() - start);
    }
    state.counters["scopes"] = TheDesktop().Scopes() - scopesBefore;
}

Host& HostWithBoth() {
    static Host host("x11", {{"DISPLAY", TheDesktop().Display()},
                             {"DBUS_SESSION_BUS_ADDRESS", TheDesktop().Address()},
                             {"XDG_RUNTIME_DIR", TheDesktop().Root()},
                             {"TOLVEX_LAUNCH_FEEDBACK", ""}});
    return host;
}

// Its runtime folder holds no user bus.
Host& HostWithNeither() {
    static Host host("x11", {{"DISPLAY", TheDesktop().Display()},
                             {"DBUS_SESSION_BUS_ADDRESS", ""},
                             {"XDG_RUNTIME_DIR", TheDesktop().Root() + "/off"},
                             {"TOLVEX_LAUNCH_FEEDBACK", "off"}});
    return host;
}

void ClickWithStartupNotificationAndScopes(benchmark::State& state) {
    MeasureClicks(state, HostWithBoth());
}
BENCHMARK(ClickWithStartupNotificationAndScopes)->UseManualTime()->Unit(benchmark::kMicrosecond);

void ClickWithBothOff(benchmark::State& state) {
    MeasureClicks(state, HostWithNeither());
}
BENCHMARK(ClickWithBothOff)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Both hosts in turn in one loop, so that a change of the machine's load falls on both: the
// time is that of the click with both on; "off_us" that of the one with both off.
void ClickWithBothAgainstNeitherInOneLoop(benchmark::State& state) {
    Host& both = HostWithBoth();
    Host& neither = HostWithNeither();
    if (!TheDesktop().Ready() || !both.Ready() || !neither.Ready()) {
        state.SkipWithError("Xvfb, dbus-daemon or a host did not start");
        return;
    }
    double on = 0, off = 0;
    for (auto _ : state) {
        double start = Now();
        neither.Click();
        off += neither.NextStamp() - start;
        start = Now();
        both.Click();
        double took = both.NextStamp() - start;
        on += took;
        state.SetIterationTime(took);
    }
    state.counters["off_us"] = benchmark::Counter(off * 1e6 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(off > 0 ? on / off : 0);
}
BENCHMARK(ClickWithBothAgainstNeitherInOneLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
