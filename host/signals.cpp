// SIGHUP, SIGTERM and SIGINT through a pipe that the message loop watches, so that their
// work runs where a request's would, and nothing of ours runs inside a signal handler.
// Whatever the host waits on when told to end (a settings lock that another writer holds,
// a file system that does not answer), it has ended within a second: the first SIGTERM or
// SIGINT also starts a timer whose signal ends the process from its handler.
#include "host/host.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/messages.h"
#include "platform/kernel/profile.h"
#include "platform/user/input_sources.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace host {
namespace {

int g_signalPipe[2] = {-1, -1};

// Time enough for a quit and its flush, short of a second.
constexpr long kEndingGraceNs = 800'000'000;
timer_t g_endingTimer;
bool g_haveEndingTimer = false;
volatile sig_atomic_t g_ending = 0;

void StartEndingTimer() {
    if (g_ending || !g_haveEndingTimer)
        return;
    g_ending = 1;
    itimerspec once{};
    once.it_value.tv_nsec = kEndingGraceNs;
    timer_settime(g_endingTimer, 0, &once, nullptr);
}

void Caught(int signal) {
    int saved = errno;
    unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] ssize_t ignored = write(g_signalPipe[1], &number, 1);
    if (signal != SIGHUP)
        StartEndingTimer();
    errno = saved;
}

// Inside a signal handler: only write and _exit, and digits made by hand, into a line
// that a long program name cannot overrun.
struct Line {
    char text[256];
    size_t used = 0;
    void Append(const char* part) {
        for (; *part && used < sizeof text - 1; ++part)
            text[used++] = *part;
    }
    void AppendNumber(size_t number) {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = char('0' + number % 10);
            number /= 10;
        } while (number > 0);
        while (count > 0 && used < sizeof text - 1)
            text[used++] = digits[--count];
    }
};

void EndNow(int) {
    size_t unsaved = tolvex::UnsavedChangesNow();
    Line line;
    line.Append(tolvex::ProgramName().c_str()); // set at start: nothing is made here
    line.Append(": not ended 0.8 s after the signal to end; ending now");
    if (unsaved > 0) {
        line.Append(", ");
        line.AppendNumber(unsaved);
        line.Append(unsaved == 1 ? " change not saved" : " changes not saved");
    }
    line.text[line.used++] = '\n';
    [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, line.text, line.used);
    _exit(unsaved > 0 ? tolvex::kUnsavedChangesStatus : 0);
}

void PrepareEndingTimer() {
    struct sigaction action {};
    action.sa_handler = EndNow;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGALRM;
    g_haveEndingTimer = timer_create(CLOCK_MONOTONIC, &event, &g_endingTimer) == 0;
}

void Reload() {
    std::string reply = AnswerRequest({"reload", {}, {}});
    std::optional<control::Reply> parsed = control::ParseReply(reply);
    if (parsed && !parsed->ok && !parsed->items.empty()) {
        tolvex::Warn("SIGHUP: %s", parsed->items[0].c_str());
    }
}

void OnSignals(int descriptor, void*) {
    unsigned char numbers[64];
    ssize_t count = read(descriptor, numbers, sizeof numbers);
    for (ssize_t i = 0; i < count; ++i) {
        if (numbers[i] == SIGHUP) {
            Reload();
        } else {
            tolvex::RequestQuit();
        }
    }
}

} // namespace

void WatchSignals() {
    if (pipe2(g_signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        tolvex::Warn("no pipe for signals: %s", std::strerror(errno));
        return;
    }
    PrepareEndingTimer();
    struct sigaction action {};
    action.sa_handler = Caught;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGHUP, SIGTERM, SIGINT}) {
        sigaction(signal, &action, nullptr);
    }
    tolvex::WatchDescriptor(g_signalPipe[0], OnSignals, nullptr);
}

} // namespace host
