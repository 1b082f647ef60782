// Hotkeys taken from a Wayland compositor that speaks the i3/sway IPC (found by SWAYSOCK):
// the compositor is asked to bind each hotkey and to report it; the report becomes a
// keystroke through the platform's hook chain, where the library's hook decides as it
// does for X11 keys.
#pragma once

#include <optional>
#include <string>

namespace tolvex {

// Binds the hotkeys of the table file and serves the compositor from the message loop,
// for the host that holds controlSocket; false with one line on standard error when the
// compositor cannot be reached, when there is no control socket, or when another host
// takes the hotkeys from that compositor already. The bindings are removed at exit.
bool StartSwayHotkeys(const std::string& socketPath, const std::string& controlSocket);
void SwayHotkeysChanged();
void StopSwayHotkeys();

// Hotkeys bound now; nullopt when the route is not in use (never started, or lost).
std::optional<int> SwayBoundHotkeys();

// For the X display, whose server went away: when it was the compositor's XWayland and
// the compositor has gone too (waiting a moment for it), says so in the compositor's
// line and returns true; true, saying nothing more, when the host already ends for that
// reason; else false, saying nothing.
bool ReportCompositorLostWithTheDisplay();

} // namespace tolvex
