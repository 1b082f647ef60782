// Our children live in a fixed table that a SIGCHLD handler sweeps with waitpid on each
// of their ids only, so code that waits for its own children keeps their status.
#include "platform/kernel/child_reaper.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/wait.h>

namespace tolvex {
namespace {

constexpr int kSlots = 4096;
std::atomic<pid_t> g_children[kSlots];
struct sigaction g_previous;
std::atomic<bool> g_installed{false};

void SweepSlots() {
    int saved = errno;
    for (std::atomic<pid_t>& slot : g_children) {
        pid_t child = slot.load(std::memory_order_relaxed);
        if (child <= 0)
            continue;
        int status;
        pid_t got = waitpid(child, &status, WNOHANG);
        if (got == child || (got < 0 && errno == ECHILD))
            slot.compare_exchange_strong(child, 0);
    }
    errno = saved;
}

void OnChildEnded(int signal, siginfo_t* info, void* context) {
    SweepSlots();
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction)
            g_previous.sa_sigaction(signal, info, context);
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
    }
}

void InstallHandler() {
    if (g_installed.exchange(true))
        return;
    struct sigaction action {};
    action.sa_sigaction = OnChildEnded;
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_NOCLDSTOP;
    sigemptyset(&action.sa_mask);
    struct sigaction current {};
    sigaction(SIGCHLD, nullptr, &current);
    // With SIGCHLD ignored the kernel reaps every child itself: leave that as it is.
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN)
        return;
    g_previous = current;
    sigaction(SIGCHLD, &action, nullptr);
}

} // namespace

bool TrackChild(pid_t child) {
    InstallHandler();
    for (std::atomic<pid_t>& slot : g_children) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, child)) {
            // The child may have ended before it had a slot.
            SweepSlots();
            return true;
        }
    }
    return false;
}

void ReapChildren() {
    SweepSlots();
}

} // namespace tolvex
