// A real headless KWin with the desktop portal for one test: a session bus of its own,
// kwin_wayland on a virtual output (as an unprivileged user when the test runs as root,
// from a copy without the file capability a container refuses), optionally XWayland,
// then xdg-desktop-portal-kde and xdg-desktop-portal as a Plasma session starts them.
// Clients of the test reach it through Clients(); keys are typed through KWin's fake
// input protocol.
#pragma once

#include "tests/support/host_process.h"
#include "tests/support/private_session_bus.h"

#include <memory>
#include <string>
#include <vector>

class KWinSession {
  public:
    KWinSession() = default;
    KWinSession(const KWinSession&) = delete;
    KWinSession& operator=(const KWinSession&) = delete;
    ~KWinSession();

    // The programs a session needs that this machine lacks, one line; empty when none.
    static std::string MissingPrograms();

    // Starts the bus, KWin (with XWayland when asked) and the portals, and waits for each
    // to be there; false with the reason.
    bool Start(bool xwayland, std::string* why);
    void Stop();

    // WAYLAND_DISPLAY, XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS, XDG_SESSION_TYPE,
    // XDG_CURRENT_DESKTOP, DISPLAY (XWayland) of the session, and SWAYSOCK empty.
    const Environment& Clients() const { return environment_; }

    // Types the steps of tolvex-kwin-keys ("press f9", "down ctrl", "hold f9 2000"...).
    bool Keys(const std::vector<std::string>& steps) const;

    // The names of the global shortcut components KWin holds, and the shortcuts of one
    // that are active now (bound and listened for).
    std::vector<std::string> ShortcutComponents() const;
    std::vector<std::string> ActiveShortcuts(const std::string& component) const;

    // The portal's front end ends at once, as a crash would.
    void KillPortal();

    // What KWin and the portals said, for a failure's report.
    std::string Log() const;

  private:
    bool StartBus(std::string* why);
    bool StartKWin(bool xwayland, std::string* why);
    bool StartPortal(const std::string& serviceName, const std::string& log, std::string* why,
                     std::unique_ptr<HostProcess>* process);
    bool NameHasOwner(const std::string& name) const;

    std::string runtime_; // the compositor's runtime folder
    std::string own_;     // the test's own folder: logs, the portals' home, the copies
    std::string address_;
    std::string keys_; // the copy of tolvex-kwin-keys
    PrivateSessionBus bus_;
    std::unique_ptr<HostProcess> kwin_, backend_, portal_;
    Environment environment_;
};
