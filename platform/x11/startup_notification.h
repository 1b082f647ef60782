// Startup notification for the programs the bar starts: each start sends "new:" with the
// program's name and icon and hands the child DESKTOP_STARTUP_ID, so that the window
// manager shows it coming and gives its window the focus; the sequence ends when the
// program's first window maps, when it ends without one, or after a time-out.
#pragma once

#include "platform/kernel/program_start.h"
#include "platform/user/watched_timer.h"

#include <X11/Xlib.h>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct SnDisplay;
struct SnLauncherContext;

namespace tolvex::x11 {

class StartupNotification : public StartWatcher {
  public:
    StartupNotification() = default;
    ~StartupNotification() override;
    StartupNotification(const StartupNotification&) = delete;
    StartupNotification& operator=(const StartupNotification&) = delete;

    // Its own connection to the display, watched by the message loop; false without one.
    bool Start(const char* displayName);

    void Preparing(ProgramStart& start) override;
    void Finished(const ProgramStart& start) override;

  private:
    using Clock = std::chrono::steady_clock;
    struct Sequence {
        SnLauncherContext* context;
        std::string id, name;
        pid_t pid;
        Clock::time_point deadline;
    };

    static void OnEvents(int descriptor, void* self);
    static void OnTimer(void* self);
    void Follow(Window window);
    void Mapped(Window window);
    bool Matches(Window window, const Sequence& sequence);
    void End(size_t index);
    void EndOverdue();
    void ArmTimer();
    Time ServerTime();
    std::string TextProperty(Window window, Atom property);

    struct Calibration {
        Clock::time_point at;
        Time serverTime;
    };
    std::optional<Calibration> calibrated_;
    ::Display* x_ = nullptr;
    SnDisplay* sn_ = nullptr;
    Window clock_ = 0; // an unmapped window of ours, whose property changes give the time
    WatchedTimer timer_;
    SnLauncherContext* preparing_ = nullptr;
    std::vector<Sequence> pending_;
};

} // namespace tolvex::x11
