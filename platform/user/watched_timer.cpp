// Timers on timerfd, watched as any descriptor is.
#include "platform/user/watched_timer.h"
#include "platform/user/input_sources.h"

#include <algorithm>
#include <sys/timerfd.h>
#include <unistd.h>

namespace tolvex {

bool WatchedTimer::Open(Callback callback, void* context) {
    Close();
    descriptor_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    callback_ = callback;
    context_ = context;
    return descriptor_ >= 0;
}

void WatchedTimer::Close() {
    if (descriptor_ < 0)
        return;
    UnwatchDescriptor(descriptor_);
    close(descriptor_);
    descriptor_ = -1;
}

void WatchedTimer::Watch() {
    WatchDescriptor(descriptor_, OnExpired, this);
}

void WatchedTimer::Unwatch() {
    if (descriptor_ >= 0)
        UnwatchDescriptor(descriptor_);
}

void WatchedTimer::Set(int flags, time_t seconds, long nanoseconds) {
    itimerspec when{};
    when.it_value.tv_sec = seconds;
    when.it_value.tv_nsec = nanoseconds;
    timerfd_settime(descriptor_, flags, &when, nullptr);
}

// A time of zero would disarm the timer: the earliest is the next tick of the clock.
void WatchedTimer::ArmOnce(std::chrono::milliseconds after) {
    auto milliseconds = std::max<int64_t>(after.count(), 0);
    long nanoseconds = static_cast<long>(milliseconds % 1000 * 1'000'000);
    Set(0, static_cast<time_t>(milliseconds / 1000), milliseconds ? nanoseconds : 1);
}

void WatchedTimer::ArmAt(uint64_t monotonicMicroseconds) {
    uint64_t at = std::max<uint64_t>(monotonicMicroseconds, 1);
    Set(TFD_TIMER_ABSTIME, static_cast<time_t>(at / 1'000'000),
        static_cast<long>(at % 1'000'000 * 1000));
}

void WatchedTimer::Disarm() {
    Set(0, 0, 0);
}

// The callback comes last: it may destroy the timer.
void WatchedTimer::OnExpired(int descriptor, void* self) {
    uint64_t expirations;
    [[maybe_unused]] ssize_t ignored = read(descriptor, &expirations, sizeof expirations);
    auto* timer = static_cast<WatchedTimer*>(self);
    timer->callback_(timer->context_);
}

} // namespace tolvex
