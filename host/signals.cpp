// SIGHUP, SIGTERM and SIGINT through a pipe that the message loop watches, so that their
// work runs where a request's would, and nothing of ours runs inside a signal handler.
#include "host/host.h"
#include "platform/kernel/messages.h"
#include "platform/user/input_sources.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace host {
namespace {

int g_signalPipe[2] = {-1, -1};

void Caught(int signal) {
    int saved = errno;
    unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] ssize_t ignored = write(g_signalPipe[1], &number, 1);
    errno = saved;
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
