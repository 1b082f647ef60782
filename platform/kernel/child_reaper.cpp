// Each child comes with a process descriptor (a pidfd), watched in one epoll set: when
// children end, SIGCHLD asks that set which ones, and each is reaped through its own
// descriptor. Nothing is swept over the children still running, however many they are,
// and no wait ever names a child that is not ours, so code that waits for its own keeps
// their statuses.
#include "platform/kernel/child_reaper.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvex {
namespace {

// The child runs on a stack of its own until its exec; stacks grow downward on Linux.
constexpr size_t kChildStackBytes = 64 * 1024;
constexpr int kEventsAtOnce = 64;

int g_ends = -1; // the epoll set of the children's descriptors
struct sigaction g_previous;
rlimit g_givenLimit;               // the descriptor limit the process started with
std::atomic<bool> g_raised{false}; // raised for our descriptors; children get the given one

// EPOLL_CTL_ADD for a new descriptor, EPOLL_CTL_MOD to watch one again.
void Watch(int descriptor, int operation) {
    epoll_event watch{};
    watch.events = EPOLLIN | EPOLLONESHOT;
    watch.data.u64 = static_cast<uint64_t>(descriptor);
    epoll_ctl(g_ends, operation, descriptor, &watch);
}

// Each descriptor is reported once (EPOLLONESHOT), so that two threads draining the set
// at once never close one twice. A round that reaps none ends the drain.
void ReapEnded() {
    epoll_event events[kEventsAtOnce];
    bool reaped = true;
    while (reaped) {
        reaped = false;
        int count = epoll_wait(g_ends, events, kEventsAtOnce, 0);
        for (int i = 0; i < count; ++i) {
            int descriptor = static_cast<int>(events[i].data.u64);
            siginfo_t info{};
            int waited = waitid(P_PIDFD, static_cast<id_t>(descriptor), &info, WEXITED | WNOHANG);
            if (waited == 0 && info.si_pid == 0) {
                Watch(descriptor, EPOLL_CTL_MOD); // not ended after all: watched again
                continue;
            }
            close(descriptor); // also leaves the set (another wait may have reaped it first)
            reaped = true;
        }
    }
}

void OnChildEnded(int signal, siginfo_t* info, void* context) {
    int saved = errno;
    ReapEnded();
    errno = saved;
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction)
            g_previous.sa_sigaction(signal, info, context);
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
    }
}

bool WatchEnds() {
    g_ends = epoll_create1(EPOLL_CLOEXEC);
    if (g_ends < 0)
        return false;
    getrlimit(RLIMIT_NOFILE, &g_givenLimit);
    struct sigaction current {};
    sigaction(SIGCHLD, nullptr, &current);
    // With SIGCHLD ignored the kernel reaps every child itself; the descriptors of ended
    // children are then closed at the next start.
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN)
        return true;
    struct sigaction action {};
    action.sa_sigaction = OnChildEnded;
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_NOCLDSTOP;
    sigemptyset(&action.sa_mask);
    g_previous = current;
    return sigaction(SIGCHLD, &action, nullptr) == 0;
}

// Our descriptors live above the range that select() can name, so that the program's
// own descriptors stay below it however many children run; the limit is raised for them
// once when it is too low.
int MovedAboveSelectRange(int descriptor) {
    int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, FD_SETSIZE);
    if (moved < 0 && !g_raised.exchange(true)) {
        rlimit raised = g_givenLimit;
        raised.rlim_cur = raised.rlim_max;
        setrlimit(RLIMIT_NOFILE, &raised);
        moved = fcntl(descriptor, F_DUPFD_CLOEXEC, FD_SETSIZE);
    }
    if (moved < 0)
        return descriptor; // every descriptor of the process is below it then
    close(descriptor);
    return moved;
}

class ChildStack {
  public:
    ChildStack()
        : base_(mmap(nullptr, kChildStackBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0)) {}
    ~ChildStack() {
        if (base_ != MAP_FAILED)
            munmap(base_, kChildStackBytes);
    }
    ChildStack(const ChildStack&) = delete;
    ChildStack& operator=(const ChildStack&) = delete;
    bool Had() const { return base_ != MAP_FAILED; }
    void* Top() const { return static_cast<char*>(base_) + kChildStackBytes; }

  private:
    void* base_;
};

struct Start {
    const char* program;
    char* const* argv;
    char* const* envp;
    const rlimit* limit; // the descriptor limit to give back, or null
    int error;           // set by the child when it could not run the program
};

// Runs in the parent's memory until the exec, while the parent waits: it changes nothing of
// the parent's but `error`, allocates nothing, and is not instrumented.
__attribute__((no_sanitize("address", "undefined"))) int RunChild(void* data) {
    Start* start = static_cast<Start*>(data);
    // Our descriptor table is shared until here; the child's own holds 0 to 2 alone, and is
    // made without copying ours, which holds a descriptor of every child running.
    if (close_range(3, ~0U, CLOSE_RANGE_UNSHARE) != 0) {
        if (unshare(CLONE_FILES) != 0) {
            start->error = errno;
            _exit(127);
        }
        closefrom(3);
    }
    // Every handler goes back to its default before any signal is let in, so none of the
    // parent's handlers ever runs here.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        sigaction(signal, &fallback, nullptr); // SIGKILL, SIGSTOP and the C library's own refuse
    int input = open("/dev/null", O_RDONLY);
    if (input < 0 || (input != 0 && (dup2(input, 0) != 0 || close(input) != 0))) {
        start->error = errno;
        _exit(127);
    }
    if (start->limit)
        setrlimit(RLIMIT_NOFILE, start->limit);
    setsid();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(start->program, start->argv, start->envp);
    start->error = errno;
    _exit(127);
}

// The child, sharing our memory and holding this thread until its exec as vfork does, with
// its process descriptor; 0 and the descriptor, else the errno.
int Clone(Start& start, pid_t* child, int* descriptor) {
    // One stack for every start (a fresh mapping each time costs more than the rest of the
    // start); the threads that start programs take turns with it.
    static ChildStack stack;
    static std::mutex turns;
    std::lock_guard<std::mutex> turn(turns);
    if (!stack.Had())
        return ENOMEM;
    pid_t pid =
        clone(RunChild, stack.Top(), CLONE_VM | CLONE_VFORK | CLONE_FILES | CLONE_PIDFD | SIGCHLD,
              &start, descriptor);
    if (pid < 0)
        return errno;
    if (start.error != 0) {
        siginfo_t ended;
        waitid(P_PIDFD, static_cast<id_t>(*descriptor), &ended, WEXITED);
        close(*descriptor);
        return start.error;
    }
    *child = pid;
    return 0;
}

} // namespace

int StartReapedChild(const char* program, char* const argv[], char* const envp[], pid_t* child) {
    static const bool watching = WatchEnds();
    if (!watching)
        return EAGAIN;
    Start start{program, argv, envp, g_raised ? &g_givenLimit : nullptr, 0};
    int saved = errno;
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    int descriptor = -1;
    int error = Clone(start, child, &descriptor);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (error == 0) {
        Watch(MovedAboveSelectRange(descriptor), EPOLL_CTL_ADD);
        // A child that ended before it was watched sent its SIGCHLD for nothing.
        ReapEnded();
    }
    errno = saved;
    return error;
}

} // namespace tolvex
