/*
 * Mirrors the platform's watched descriptors into FLTK by comparing the current set with the one
 * handed over last and touching only the differences.
 */
#include "platform/x11/descriptor_watch.h"
#include "platform/user/input_sources.h"

#include <FL/Fl.H>

namespace tolvex::x11 {
namespace {

void Ready(int descriptor, void*) {
    MarkDescriptorReady(descriptor);
}

int FltkEvents(short events) {
    return (events & POLLIN ? FL_READ : 0) | (events & POLLOUT ? FL_WRITE : 0);
}

} // namespace

DescriptorWatch::~DescriptorWatch() {
    for (const auto& [descriptor, events] : handed_)
        Fl::remove_fd(descriptor);
}

// A descriptor whose events changed is handed again.
void DescriptorWatch::Sync() {
    std::map<int, short> now;
    for (const WatchedEvents& watched : WatchedDescriptorEvents())
        now[watched.descriptor] = watched.events;
    // Removals come first, because remove_fd drops a descriptor for all its events and would undo
    // an addition made before it. Descriptor 5 going from POLLIN to POLLIN | POLLOUT is removed
    // here and added below.
    for (const auto& [descriptor, events] : handed_) {
        auto kept = now.find(descriptor);
        if (kept == now.end() || kept->second != events)
            Fl::remove_fd(descriptor);
    }
    for (const auto& [descriptor, events] : now) {
        auto before = handed_.find(descriptor);
        if (before == handed_.end() || before->second != events)
            Fl::add_fd(descriptor, FltkEvents(events), Ready);
    }
    handed_ = std::move(now);
}

} // namespace tolvex::x11
