// A real headless sway with XWayland for one test: started as an unprivileged user when
// the test runs as root (sway refuses root), with its own runtime folder. Clients of the
// test (the host, foot, wtype, swaymsg) reach it through Environment().
#pragma once

#include <map>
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
    // for its IPC socket and XWayland; false with the reason.
    bool Start(const std::string& config, std::string* why);
    void Stop();

    // SWAYSOCK, WAYLAND_DISPLAY, XDG_RUNTIME_DIR and DISPLAY (XWayland) of the session.
    const std::map<std::string, std::string>& Environment() const { return environment_; }
    // The runtime folder, which the compositor's own user may write.
    const std::string& RuntimeDirectory() const { return runtime_; }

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

    int pid_ = 0;
    std::string runtime_;
    std::map<std::string, std::string> environment_;
};

// Runs argv (a full path or a program on PATH) with these variables added to the
// environment; its standard output, and its status in *status when given.
std::string RunWith(const std::vector<std::string>& argv,
                    const std::map<std::string, std::string>& environment, int* status = nullptr);
std::string FindProgram(const std::string& name);
// Starts argv in the background with these variables added, standard output and error
// appended to log, standard input from input (-1: /dev/null); 0 when it cannot start.
int StartWith(std::vector<std::string> argv, const std::map<std::string, std::string>& environment,
              const std::string& log, int input = -1);
