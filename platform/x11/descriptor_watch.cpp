#include "platform/x11/descriptor_watch.h"
#include "platform/user/input_sources.h"

#include <FL/Fl.H>

namespace tolvex::x11 {
namespace {

void Readable(int descriptor, void*) {
    MarkDescriptorReady(descriptor);
}

} // namespace

DescriptorWatch::~DescriptorWatch() {
    for (int descriptor : handed_)
        Fl::remove_fd(descriptor);
}

void DescriptorWatch::Sync() {
    std::vector<int> watched = WatchedDescriptors();
    std::set<int> now(watched.begin(), watched.end());
    for (int descriptor : handed_)
        if (!now.count(descriptor))
            Fl::remove_fd(descriptor);
    for (int descriptor : now)
        if (!handed_.count(descriptor))
            Fl::add_fd(descriptor, FL_READ, Readable);
    handed_ = std::move(now);
}

} // namespace tolvex::x11
