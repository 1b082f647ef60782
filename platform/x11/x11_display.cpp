// The desktop display: FLTK windows that mirror the window table, and keystrokes of
// the whole X display for the platform's keyboard hooks.
#include "platform/compositor/sway_hotkeys.h"
#include "platform/kernel/desktop_settings.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/messages.h"
#include "platform/user/display.h"
#include "platform/user/input_sources.h"
#include "platform/x11/coverage.h"
#include "platform/x11/descriptor_watch.h"
#include "platform/x11/drop_target.h"
#include "platform/x11/inbox.h"
#include "platform/x11/keys.h"
#include "platform/x11/mirror.h"
#include "platform/x11/monitor_changes.h"
#include "platform/x11/scaling.h"
#include "platform/x11/startup_notification.h"
#include "platform/x11/toolkit_options.h"
#include "platform/x11/window_identity.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <unistd.h>

namespace tolvex::x11 {

namespace {

int EnvNumber(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : 0;
}

bool EnvFlag(const char* name) {
    return EnvNumber(name) != 0;
}

// A server that has only just started (a desktop session coming up, a fresh Xvfb) may
// turn the first connections away: it is given two seconds, or the milliseconds of
// TOLVEX_X11_CONNECT_MS. Without a display name there is none to wait for.
std::chrono::milliseconds ConnectWait() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return std::chrono::milliseconds(0);
    const char* setting = std::getenv("TOLVEX_X11_CONNECT_MS");
    if (!setting || !*setting)
        return std::chrono::milliseconds(2000);
    return std::chrono::milliseconds(std::max(0, EnvNumber("TOLVEX_X11_CONNECT_MS")));
}

// The server went away: nothing can be shown any more. Settings are flushed on the way
// out; a compositor that took its XWayland down with it is named instead.
int OnDisplayLost(::Display*) {
    // What runs on the way out may touch the display again: then the process just ends.
    static bool ending = false;
    if (ending)
        _exit(2);
    ending = true;
    if (!tolvex::ReportCompositorLostWithTheDisplay()) {
        const char* name = std::getenv("DISPLAY");
        tolvex::Warn("lost the X display %s; the host ends", name ? name : "");
    }
    tolvex::PlatformExit(2);
}

class X11Display : public tolvex::Display {
  public:
    explicit X11Display(InputSource* script) : script_(script) {}

    static ::Display* Connect() {
        const auto until = std::chrono::steady_clock::now() + ConnectWait();
        for (;;) {
            if (::Display* display = XOpenDisplay(nullptr))
                return display;
            if (std::chrono::steady_clock::now() >= until)
                return nullptr;
            usleep(50 * 1000);
        }
    }

    bool Open() {
        ::Display* display = Connect();
        if (!display) {
            const char* name = std::getenv("DISPLAY");
            Warn("cannot open the X display %s", name ? name : "(unset)");
            return false;
        }
        UseDefaultToolkitOptions();
        fl_open_display(display);
        XSetIOErrorHandler(OnDisplayLost);
        NameWindowClass();
        SetCurrentScale(ScaleOfDisplay(display));
        Fl::scrollbar_size(int(Fl::scrollbar_size() * CurrentScale()));
        if (!keys_.Start(display))
            return false;
        coverage_.changed = [this] { UpdateGrab(); };
        coverage_.Start();
        monitors_.changed = [this] { mirror_.MonitorsChanged(); };
        monitors_.Start(display);
        drops_.Start(display);
        mirror_.publish = EnvFlag("TOLVEX_X11_PUBLISH");
        checkLayout_ = EnvFlag("TOLVEX_X11_CHECK_LAYOUT");
        stepMs_ = EnvNumber("TOLVEX_X11_STEP_MS");
        if (!LaunchFeedbackOff())
            startupNotification_.Start(DisplayString(display));
        return true;
    }

    void WindowCreated(HWND window) override {
        mirror_.Created(window);
        UpdateGrab();
    }
    void WindowChanged(HWND window) override {
        mirror_.Changed(window);
        UpdateGrab();
    }
    void WindowDestroyed(HWND window) override {
        mirror_.Destroyed(window);
        UpdateGrab();
    }
    void KeepHidden(HWND window) override { mirror_.KeepHidden(window); }
    void Beep(UINT) override {
        XBell(fl_display, 0);
        XFlush(fl_display);
    }
    int ServerConnection() const override { return ConnectionNumber(fl_display); }
    void DesktopSettingsChanged() override {
        ApplyDesktopSettings();
        XFlush(fl_display);
    }

    InputEvent NextInput() override {
        if (script_)
            return NextScripted();
        Settle();
        watch_.Sync();
        while (TheInbox().Empty() && !DescriptorsReady()) {
            Fl::wait(1e20);
            Settle();
            watch_.Sync();
        }
        if (TheInbox().Empty())
            return InputOfKind(InputEvent::Kind::Ready);
        return TheInbox().Pop();
    }

  private:
    // The capture dialog takes every key of the display only while it is shown and nothing
    // covers it: a window raised over it, or the dialog minimised, gets the keyboard back.
    void UpdateGrab() {
        Window capture = mirror_.ShownWindowOf("PROGHOT");
        keys_.SetGrab(capture != None && coverage_.Uncovered(capture));
    }

    // Everything the platform changed is drawn and published before input is awaited.
    void Settle() {
        ApplyDesktopSettings();
        mirror_.RefreshExtras();
        mirror_.ShowPending();
        UpdateGrab();
        mirror_.PublishChanged();
        if (checkLayout_)
            ReportClippedTexts();
        Fl::flush();
    }

    // A script drives the windows on its own; the screen shows each step, and what a
    // person does meanwhile is ignored.
    InputEvent NextScripted() {
        if (scriptEnded_)
            return InputEvent{};
        Settle();
        Fl::check();
        if (stepMs_ > 0)
            WaitProcessing(stepMs_);
        TheInbox().Clear();
        InputEvent event = NextScriptInput(*script_);
        if (event.kind == InputEvent::Kind::End)
            scriptEnded_ = true;
        return event;
    }

    void WaitProcessing(int milliseconds) {
        using Clock = std::chrono::steady_clock;
        auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
        for (auto now = Clock::now(); now < until; now = Clock::now()) {
            Fl::wait(std::chrono::duration<double>(until - now).count());
            Settle();
        }
    }

    // Read again before each wait, so that a change made with tolvex-ini is taken at the
    // next input, as the library's own settings are.
    void ApplyDesktopSettings() {
        bool above = ReadAlwaysOnTop();
        if (above != above_)
            mirror_.SetBarAbove(above_ = above);
    }

    void ReportClippedTexts() {
        for (const std::string& line : mirror_.ClippedTexts())
            if (reported_.insert(line).second)
                Warn("clipped text: %s", line.c_str());
    }

    std::unique_ptr<InputSource> script_;
    bool scriptEnded_ = false;
    Mirror mirror_;
    KeySource keys_;
    Coverage coverage_;
    MonitorChanges monitors_;
    DropTarget drops_;
    DescriptorWatch watch_;
    StartupNotification startupNotification_;
    bool checkLayout_ = false;
    bool above_ = false;
    int stepMs_ = 0;
    std::set<std::string> reported_;
};

} // namespace

} // namespace tolvex::x11

extern "C" __attribute__((visibility("default"))) tolvex::Display*
tolvex_create_x11_display(tolvex::InputSource* script) {
    auto display = std::make_unique<tolvex::x11::X11Display>(script);
    if (!display->Open())
        return nullptr;
    return display.release();
}
