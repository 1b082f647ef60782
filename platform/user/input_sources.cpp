// The watched descriptors.
#include "platform/user/input_sources.h"

#include <algorithm>

namespace tolvex {
namespace {

struct Watch {
    int descriptor;
    DescriptorCallback callback;
    void* context;
    bool ready;
};

std::vector<Watch>& Watches() {
    static std::vector<Watch> watches;
    return watches;
}

Watch* Find(int descriptor) {
    for (Watch& watch : Watches())
        if (watch.descriptor == descriptor)
            return &watch;
    return nullptr;
}

} // namespace

void WatchDescriptor(int descriptor, DescriptorCallback callback, void* context) {
    if (descriptor < 0 || !callback)
        return;
    if (Watch* watch = Find(descriptor)) {
        *watch = Watch{descriptor, callback, context, false};
        return;
    }
    Watches().push_back(Watch{descriptor, callback, context, false});
}

void UnwatchDescriptor(int descriptor) {
    std::erase_if(Watches(),
                  [descriptor](const Watch& watch) { return watch.descriptor == descriptor; });
}

std::vector<int> WatchedDescriptors() {
    std::vector<int> descriptors;
    for (const Watch& watch : Watches())
        descriptors.push_back(watch.descriptor);
    return descriptors;
}

void MarkDescriptorReady(int descriptor) {
    if (Watch* watch = Find(descriptor))
        watch->ready = true;
}

bool DescriptorsReady() {
    return std::any_of(Watches().begin(), Watches().end(), [](const Watch& w) { return w.ready; });
}

// A callback may watch or unwatch descriptors, so each ready one is looked up afresh.
void RunReadyDescriptors() {
    std::vector<int> ready;
    for (Watch& watch : Watches()) {
        if (watch.ready)
            ready.push_back(watch.descriptor);
        watch.ready = false;
    }
    for (int descriptor : ready)
        if (Watch* watch = Find(descriptor))
            watch->callback(descriptor, watch->context);
}

} // namespace tolvex
