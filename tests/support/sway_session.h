// A real headless sway with XWayland for one test: started as an unprivileged user when
// the test runs as root (sway refuses root), with its own runtime folder. Clients of the
// test (the host, foot, wtype, swaymsg) reach it through Environment().
#pragma once

#include "tests/support/host_process.h"

#include <memory>
#include <string>
#include <vector>

class SwaySession {
  public:
    SwaySession() = default;
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;
    ~SwaySession();

    // The programs a session needs that this machine lacks, one line; empty when none.
    static std::string MissingPrograms();

    // Starts sway with the configuration text (XWayland is enabled before it) and waits
    // for its IPC socket and XWayland; false with the reason. The variables of extra stand
    // in sway's environment, and so in every program it runs, over its own (PATH...).
    bool Start(const std::string& config, std::string* why, const Environment& extra = {});
    void Stop();
    // Ends sway with the signal, as a crash would, and waits for it to be gone.
    void Kill(int signal);

    // SWAYSOCK, WAYLAND_DISPLAY, XDG_RUNTIME_DIR and DISPLAY (XWayland) of the session.
    const Environment& Clients() const { return environment_; }
    // The runtime folder, which the compositor's own user may write.
    const std::string& RuntimeDirectory() const { return runtime_; }
    // Its configuration file, which Start wrote and "reload" reads again.
    std::string ConfigFile() const { return runtime_ + "/config"; }

    // Runs swaymsg with the arguments; its standard output.
    std::string Message(const std::vector<std::string>& arguments) const;
    // Whether a window whose app_id or title is name is in the tree.
    bool HasWindow(const std::string& name) const;
    // The app_id (Wayland) or title (X) of the window that has the focus; empty for none.
    std::string FocusedWindow() const;
    // Gives the focus to the window with that app_id or title and waits until it has it.
    bool Focus(const std::string& name) const;
    // Sends keys with wtype, after the pause a new virtual keyboard needs.
    bool Type(const std::vector<std::string>& arguments) const;

  private:
    bool WaitForSocket(std::string* why);
    bool StartXWayland(std::string* why);
    std::string Log() const;

    std::unique_ptr<HostProcess> sway_;
    std::string runtime_;
    Environment environment_;
};
