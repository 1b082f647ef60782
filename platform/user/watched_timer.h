// A timer the message loop watches, for time-outs of the host's own: its callback runs from
// the message loop between messages once the time is up, the expiry already read so that
// the loop does not call it again. Made and watched in two steps, so that each owner keeps
// its descriptors in the order it watches them; unwatched and closed when it goes.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

namespace tolvex {

class WatchedTimer {
  public:
    using Callback = void (*)(void* context);

    WatchedTimer() = default;
    ~WatchedTimer() { Close(); }
    WatchedTimer(const WatchedTimer&) = delete;
    WatchedTimer& operator=(const WatchedTimer&) = delete;

    // Makes the timer, disarmed and not yet watched; false, errno saying why, without one.
    // The callback may destroy the timer.
    bool Open(Callback callback, void* context);
    bool IsOpen() const { return descriptor_ >= 0; }
    void Close();

    // While unwatched the time still runs; the callback waits until it is watched again.
    void Watch();
    void Unwatch();

    // Once, after the time or at a time of the monotonic clock (sd-bus gives its time-outs
    // so); arming again replaces the time.
    void ArmOnce(std::chrono::milliseconds after);
    void ArmAt(uint64_t monotonicMicroseconds);
    void Disarm();

  private:
    static void OnExpired(int descriptor, void* self);
    void Set(int flags, time_t seconds, long nanoseconds);

    int descriptor_ = -1;
    Callback callback_ = nullptr;
    void* context_ = nullptr;
};

} // namespace tolvex
