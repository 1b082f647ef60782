// The watched descriptors and the request to quit.
#include "platform/user/input_sources.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace tolvex {
namespace {

struct Watch {
    int descriptor;
    DescriptorCallback callback;
    void* context;
    short events;
    bool ready;
};

struct Sources {
    std::vector<Watch> watches;
    bool quitRequested = false;
    bool keysFromCompositor = false;
};

// Never destroyed: a timer or descriptor kept in a static unwatches itself at exit, maybe
// after this would be gone.
Sources& TheSources() {
    static Sources& sources = *new Sources;
    return sources;
}

// The pointer goes into the vector: adding or removing a watch may leave it dangling, so use it at
// once.
Watch* Find(int descriptor) {
    for (Watch& watch : TheSources().watches)
        if (watch.descriptor == descriptor)
            return &watch;
    return nullptr;
}

} // namespace

// A watch that only changes its events keeps a readiness found meanwhile.
void WatchDescriptor(int descriptor, DescriptorCallback callback, void* context, short events) {
    if (descriptor < 0 || !callback)
        return;
    if (Watch* watch = Find(descriptor)) {
        // Another callback or context starts unready, so it is not run for input found on behalf
        // of the old one.
        bool same = watch->callback == callback && watch->context == context;
        *watch = Watch{descriptor, callback, context, events, same && watch->ready};
        return;
    }
    TheSources().watches.push_back(Watch{descriptor, callback, context, events, false});
}

void UnwatchDescriptor(int descriptor) {
    // A readiness not yet served goes with the watch, so its callback no longer runs.
    std::erase_if(TheSources().watches,
                  [descriptor](const Watch& watch) { return watch.descriptor == descriptor; });
}

void RequestQuit() {
    TheSources().quitRequested = true;
}

bool QuitRequested() {
    return TheSources().quitRequested;
}

// The result speaks for the watched descriptors only. If just the extra one has input, it is false
// and *extraReady is true.
bool PollDescriptors(int extra, int timeoutMs, bool* extraReady) {
    std::vector<pollfd> polled;
    for (const Watch& watch : TheSources().watches)
        polled.push_back(pollfd{watch.descriptor, watch.events, 0});
    if (extra >= 0)
        polled.push_back(pollfd{extra, POLLIN, 0});
    if (extraReady)
        *extraReady = false;
    // With nothing to wait on and no time limit, poll would block for ever.
    if (polled.empty() && timeoutMs < 0)
        return false;
    int count;
    // A signal ends poll early with EINTR; the wait is then taken up again instead of passing for
    // a timeout.
    do {
        count = poll(polled.data(), polled.size(), timeoutMs);
    } while (count < 0 && errno == EINTR);
    bool any = false;
    for (const pollfd& entry : polled) {
        // Hang-ups and errors show in revents without being asked for, so they too count as ready.
        if (count <= 0 || !entry.revents)
            continue;
        // The extra descriptor was added last, and the address tells its entry from a watch on the
        // same number. With 5 both watched and extra, the first entry marks the watch and the last
        // sets *extraReady.
        if (entry.fd == extra && &entry == &polled.back()) {
            if (extraReady)
                *extraReady = true;
        } else if (Watch* watch = Find(entry.fd)) {
            watch->ready = any = true;
        }
    }
    return any;
}

std::vector<int> WatchedDescriptors() {
    std::vector<int> descriptors;
    for (const Watch& watch : TheSources().watches)
        descriptors.push_back(watch.descriptor);
    return descriptors;
}

std::vector<WatchedEvents> WatchedDescriptorEvents() {
    std::vector<WatchedEvents> watched;
    for (const Watch& watch : TheSources().watches)
        watched.push_back(WatchedEvents{watch.descriptor, watch.events});
    return watched;
}

// A descriptor unwatched in the meantime is ignored.
void MarkDescriptorReady(int descriptor) {
    if (Watch* watch = Find(descriptor))
        watch->ready = true;
}

bool DescriptorsReady() {
    auto& watches = TheSources().watches;
    return std::any_of(watches.begin(), watches.end(), [](const Watch& w) { return w.ready; });
}

// A callback may watch or unwatch descriptors, so each ready one is looked up afresh.
void RunReadyDescriptors() {
    // The flags are cleared before any callback runs, so a readiness marked during a callback is
    // kept for the next call. With 4 and 7 ready, a callback of 4 that unwatches 7 keeps 7's from
    // running.
    std::vector<int> ready;
    for (Watch& watch : TheSources().watches) {
        if (watch.ready)
            ready.push_back(watch.descriptor);
        watch.ready = false;
    }
    for (int descriptor : ready)
        if (Watch* watch = Find(descriptor))
            watch->callback(descriptor, watch->context);
}

void SetSystemKeysFromCompositor(bool fromCompositor) {
    TheSources().keysFromCompositor = fromCompositor;
}

bool SystemKeysFromCompositor() {
    return TheSources().keysFromCompositor;
}

// Drops the watches and both flags but closes no descriptor, since those belong to the callers.
void ResetInputSourcesForTests() {
    TheSources() = Sources{};
}

} // namespace tolvex
